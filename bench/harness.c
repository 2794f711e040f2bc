/* What the benchmark needs around the programs it times, kept out of the
   timed runs' own work. Built with the programs, in their link mode;
   bench/run.sh runs the static build's.

   harness layout
       prints the sizes of layout.h and the message port as lines
       NAME=VALUE, for the script to build its inputs from.

   harness input FILE PROGRAM [ARGUMENT...]
       runs PROGRAM with FILE as its standard input (hyperfine starts every
       command with /dev/null there and no shell in between): opens FILE,
       moves it to descriptor 0 and replaces itself with PROGRAM.

   harness send-when-bound FILE REPORT
       returns at once and leaves a process behind that waits until a socket
       holds the message port on 127.0.0.1, sends it FILE's bytes as one
       datagram and ends: the sender a receiver under test needs. It looks at
       the port every 10 microseconds or so; when no socket holds it within
       SEND_WHEN_BOUND_SECONDS, or the send fails, it adds a line that says
       so, naming the port, to the file REPORT and ends.

   harness capture FILE PROGRAM [ARGUMENT...]
       holds the message port on 127.0.0.1, runs PROGRAM with the harness's own
       standard streams, and once it has ended writes the first datagram it
       sent to the port into FILE: what a sender under test sends. Ends with
       PROGRAM's status, or 1 when no datagram came (only then does it wait,
       up to 30 seconds, for one that the system has not delivered yet).

   The message port is BENCH_MESSAGE_PORT, which the build reads from the
   programs' own constants. */
#define _GNU_SOURCE
#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "layout.h"

/* How long the sender that send-when-bound leaves waits for a receiver. */
#define SEND_WHEN_BOUND_SECONDS 20

static char datagram[1 << 16];

/* Whether a line of /proc/net/udp, the table of this network's UDP sockets,
   has 127.0.0.1 on the message port as its local address (the column after
   the line's number and colon, the port in four upper-case hex digits). */
static int PortBound(void)
{
    static char table[1 << 16];
    char local[sizeof ": 0100007F:FFFF "];
    size_t have = 0;
    ssize_t count;
    const int file = open("/proc/net/udp", O_RDONLY);
    if (file < 0) {
        return 0;
    }
    while (have < sizeof table - 1 && (count = read(file, table + have, sizeof table - 1 - have)) > 0) {
        have += (size_t)count;
    }
    close(file);
    table[have] = '\0';
    snprintf(local, sizeof local, ": 0100007F:%04X ", (unsigned)BENCH_MESSAGE_PORT);
    return strstr(table, local) != NULL;
}

/* Adds one line to the file at path, for the script to read. */
static void Report(const char *path, const char *format, ...)
{
    char line[256];
    va_list arguments;
    int length, file;
    va_start(arguments, format);
    length = vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    if (length > 0 && (file = open(path, O_WRONLY | O_APPEND | O_CREAT, 0644)) >= 0) {
        if (write(file, line, (size_t)length < sizeof line ? (size_t)length : sizeof line - 1) < 0) {
            /* Nobody is left to tell. */
        }
        close(file);
    }
}

/* Seconds on a clock that no change of the date moves. */
static double Now(void)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (double)now.tv_sec + (double)now.tv_nsec / 1e9;
}

static int SendWhenBound(const char *path, const char *report)
{
    const struct timespec pause = {.tv_sec = 0, .tv_nsec = 10000};
    struct sockaddr_in port = {.sin_family = AF_INET, .sin_port = htons(BENCH_MESSAGE_PORT)};
    ssize_t length = 0, count;
    double deadline;
    int file, s;
    if ((file = open(path, O_RDONLY)) < 0) {
        perror(path);
        return 1;
    }
    while (length < (ssize_t)sizeof datagram && (count = read(file, datagram + length, sizeof datagram - (size_t)length)) > 0) {
        length += count;
    }
    close(file);
    if (fork() != 0) {
        return 0;
    }
    /* The process left behind holds none of the caller's streams, so that
       nobody waits for their end. */
    file = open("/dev/null", O_RDWR);
    dup2(file, 0);
    dup2(file, 1);
    dup2(file, 2);
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    deadline = Now() + SEND_WHEN_BOUND_SECONDS;
    while (!PortBound()) {
        if (Now() >= deadline) {
            Report(report, "harness send-when-bound: no receiver bound UDP port %d on 127.0.0.1 within %d s\n",
                   BENCH_MESSAGE_PORT, SEND_WHEN_BOUND_SECONDS);
            return 1;
        }
        nanosleep(&pause, NULL);
    }
    port.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    s = socket(AF_INET, SOCK_DGRAM, 0);
    if (s < 0 || sendto(s, datagram, (size_t)length, 0, (struct sockaddr *)&port, sizeof port) != length) {
        Report(report, "harness send-when-bound: the datagram to UDP port %d on 127.0.0.1 could not be sent: %s\n",
               BENCH_MESSAGE_PORT, strerror(errno));
        return 1;
    }
    return 0;
}

static int Capture(const char *path, char **command)
{
    struct sockaddr_in port = {.sin_family = AF_INET, .sin_port = htons(BENCH_MESSAGE_PORT)};
    struct pollfd ready;
    ssize_t length;
    pid_t child;
    int s, status, file;
    port.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0 || bind(s, (struct sockaddr *)&port, sizeof port) != 0) {
        fprintf(stderr, "harness capture: UDP port %d on 127.0.0.1: %s\n", BENCH_MESSAGE_PORT, strerror(errno));
        return 1;
    }
    if ((child = fork()) == 0) {
        execvp(command[0], command);
        perror(command[0]);
        _exit(127);
    }
    if (child < 0 || waitpid(child, &status, 0) != child) {
        perror("harness capture");
        return 1;
    }
    ready.fd = s;
    ready.events = POLLIN;
    if (poll(&ready, 1, 30000) != 1 || (length = recv(s, datagram, sizeof datagram, MSG_DONTWAIT)) < 0) {
        fprintf(stderr, "harness capture: no datagram came to UDP port %d within 30 s from:", BENCH_MESSAGE_PORT);
        for (; *command != NULL; command++) {
            fprintf(stderr, " %s", *command);
        }
        fprintf(stderr, "\n");
        return 1;
    }
    if ((file = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644)) < 0 || write(file, datagram, (size_t)length) != length ||
        close(file) != 0) {
        perror(path);
        return 1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int main(int argc, char **argv)
{
    if (argc >= 4 && strcmp(argv[1], "input") == 0) {
        const int file = open(argv[2], O_RDONLY);
        if (file < 0 || dup2(file, 0) < 0) {
            perror(argv[2]);
            return 127;
        }
        if (file != 0) {
            close(file);
        }
        execvp(argv[3], argv + 3);
        perror(argv[3]);
        return 127;
    }
    if (argc == 4 && strcmp(argv[1], "send-when-bound") == 0) {
        return SendWhenBound(argv[2], argv[3]);
    }
    if (argc >= 4 && strcmp(argv[1], "capture") == 0) {
        return Capture(argv[2], argv + 3);
    }
    if (argc == 2 && strcmp(argv[1], "layout") == 0) {
        printf("RECORD_SIZE=%d\nNAME_OFFSET=%d\nNAME_WIDTH=%d\nAGE_OFFSET=%d\nAGE_WIDTH=%d\n"
               "ADDRESS_OFFSET=%d\nADDRESS_WIDTH=%d\nLONGEST_TEXT=%d\nMESSAGE_PORT=%d\n",
               RECORD_SIZE, NAME_OFFSET, NAME_WIDTH, AGE_OFFSET, AGE_WIDTH, ADDRESS_OFFSET, ADDRESS_WIDTH, LONGEST_TEXT,
               BENCH_MESSAGE_PORT);
        return 0;
    }
    fprintf(stderr, "usage: harness input FILE PROGRAM [ARGUMENT...] | harness send-when-bound FILE REPORT |\n"
                    "       harness capture FILE PROGRAM [ARGUMENT...] | harness layout\n");
    return 2;
}
