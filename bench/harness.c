/* What the benchmark needs around the programs it times, kept out of the
   timed runs' own work. Built with the programs, in their link mode;
   bench/run.sh runs the static build's.

   harness layout
       prints the sizes of layout.h as lines NAME=VALUE, for the script to
       build its inputs from.

   harness input FILE PROGRAM [ARGUMENT...]
       runs PROGRAM with FILE as its standard input (hyperfine starts every
       command with /dev/null there and no shell in between): opens FILE,
       moves it to descriptor 0 and replaces itself with PROGRAM.

   harness send-when-bound FILE
       returns at once and leaves a process behind that waits until a socket
       holds UDP port 8007 on 127.0.0.1, sends it FILE's bytes as one
       datagram and ends: the sender a receiver under test needs. It looks at
       the port every 10 microseconds or so and gives up after a million looks,
       some seconds or more, as each look takes what the system takes.

   harness capture FILE PROGRAM [ARGUMENT...]
       holds UDP port 8007 on 127.0.0.1, runs PROGRAM with the harness's own
       standard streams, and once it has ended writes the first datagram it
       sent to the port into FILE: what a sender under test sends. Ends with
       PROGRAM's status, or 1 when no datagram came (only then does it wait,
       up to 30 seconds, for one that the system has not delivered yet). */
#define _GNU_SOURCE
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "layout.h"

static char datagram[1 << 16];

/* Whether a line of /proc/net/udp, the table of this network's UDP sockets,
   has 127.0.0.1 port 8007 as its local address (the column after the
   line's number and colon). */
static int PortBound(void)
{
    static char table[1 << 16];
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
    return strstr(table, ": 0100007F:1F47 ") != NULL;
}

static int SendWhenBound(const char *path)
{
    const struct timespec pause = {.tv_sec = 0, .tv_nsec = 10000};
    struct sockaddr_in port = {.sin_family = AF_INET, .sin_port = htons(8007)};
    ssize_t length = 0, count;
    int file, s, tries;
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
    for (tries = 0; !PortBound(); tries++) {
        if (tries == 1000000) {
            return 1;
        }
        nanosleep(&pause, NULL);
    }
    port.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    s = socket(AF_INET, SOCK_DGRAM, 0);
    return s < 0 || sendto(s, datagram, (size_t)length, 0, (struct sockaddr *)&port, sizeof port) != length;
}

static int Capture(const char *path, char **command)
{
    struct sockaddr_in port = {.sin_family = AF_INET, .sin_port = htons(8007)};
    struct pollfd ready;
    ssize_t length;
    pid_t child;
    int s, status, file;
    port.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0 || bind(s, (struct sockaddr *)&port, sizeof port) != 0) {
        perror("harness capture: port 8007");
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
        fprintf(stderr, "harness capture: %s sent no datagram to port 8007\n", command[0]);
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
    if (argc == 3 && strcmp(argv[1], "send-when-bound") == 0) {
        return SendWhenBound(argv[2]);
    }
    if (argc >= 4 && strcmp(argv[1], "capture") == 0) {
        return Capture(argv[2], argv + 3);
    }
    if (argc == 2 && strcmp(argv[1], "layout") == 0) {
        printf("RECORD_SIZE=%d\nNAME_OFFSET=%d\nNAME_WIDTH=%d\nAGE_OFFSET=%d\nAGE_WIDTH=%d\n"
               "ADDRESS_OFFSET=%d\nADDRESS_WIDTH=%d\nLONGEST_TEXT=%d\n",
               RECORD_SIZE, NAME_OFFSET, NAME_WIDTH, AGE_OFFSET, AGE_WIDTH, ADDRESS_OFFSET, ADDRESS_WIDTH, LONGEST_TEXT);
        return 0;
    }
    fprintf(stderr, "usage: harness input FILE PROGRAM [ARGUMENT...] | harness send-when-bound FILE |\n"
                    "       harness capture FILE PROGRAM [ARGUMENT...] | harness layout\n");
    return 2;
}
