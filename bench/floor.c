/* The floor of the benchmark: the system calls that the console conventions
   and one exchange require, and nothing else. One write for each line or
   prompt that must show at once, the reads of standard input for the
   entries and the closing pause, and socket, bind, sendto or recv, close.
   Built by the programs' own build, with its flags and in its link mode.
   Run as "floor MODE", MODE one
   of textdrop, carddrop, textcatch, cardcatch, with the same standard input
   as the program. Its port is BENCH_MESSAGE_PORT, which the build reads from
   the programs' own constants; its texts hold it as the compiler writes it
   in, so that nothing is formatted at run time. */
#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include "layout.h"

#define TEXT_OF(value) #value
#define TEXT_OF_VALUE(value) TEXT_OF(value)
#define PORT_TEXT TEXT_OF_VALUE(BENCH_MESSAGE_PORT)

static char input[1 << 17];
static size_t have, taken;

/* Writes the whole text to standard output; output that cannot be written
   ends the run with status 1, as it does in the programs. */
static void Say(const char *text)
{
    size_t left = strlen(text);
    while (left > 0) {
        const ssize_t written = write(1, text, left);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            exit(1);
        }
        text += written;
        left -= (size_t)written;
    }
}

/* The next line of standard input, read a buffer at a time; NULL at its end. */
static char *Line(void)
{
    for (;;) {
        char *end = memchr(input + taken, '\n', have - taken), *start = input + taken;
        ssize_t count;
        if (end != NULL) {
            *end = '\0';
            taken = (size_t)(end - input) + 1;
            return start;
        }
        if (have == sizeof input || (count = read(0, input + have, sizeof input - have)) <= 0) {
            return NULL;
        }
        have += (size_t)count;
    }
}

int main(int argc, char **argv)
{
    const int sender = argc > 1 && strstr(argv[1], "drop") != NULL, record = argc > 1 && argv[1][0] == 'c';
    struct sockaddr_in port = {.sin_family = AF_INET, .sin_port = htons(BENCH_MESSAGE_PORT)};
    /* shown holds one line it writes: the longest label, with the longest
       text or a field, which is never longer than the record. */
    char image[RECORD_SIZE] = {0}, text[LONGEST_TEXT + 1], shown[sizeof "Message received:   \n" + LONGEST_TEXT + RECORD_SIZE];
    int s;
    port.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    Say(sender ? "Local Inter-Process Communication (sender side)\n" : "Local Inter-Process Communication (receiver side)\n");
    Say(sender ? "This program waits for the user to type a message, and\n" : "This program waits for a message to arrive on port " PORT_TEXT " (decimal).\n");
    Say(sender ? "then sends it to port " PORT_TEXT " on the local computer.\n" : "The message is displayed and then the process exits when a key is pressed.\n");
    Say(&"--------------------------------------------------------------------------\n"[sender ? 20 : 0]);
    if (sender) {
        const char *line = "";
        if (record) {
            const char *entry;
            int32_t age;
            Say("Type a  message to send\n");
            Say("\n");
            Say("Customer name:\t\t");
            if ((entry = Line()) != NULL) strncpy(image + NAME_OFFSET, entry, NAME_WIDTH - 1);
            Say("Customer address:\t");
            if ((entry = Line()) != NULL) strncpy(image + ADDRESS_OFFSET, entry, ADDRESS_WIDTH - 1);
            Say("Customer age:\t\t");
            age = (entry = Line()) != NULL ? (int32_t)strtol(entry, NULL, 10) : 0;
            memcpy(image + AGE_OFFSET, &age, AGE_WIDTH);
            Say("\n");
        } else {
            Say("Type a  message to send ...   ");
            line = Line();
        }
        s = socket(AF_INET, SOCK_DGRAM, 0);
        sendto(s, record ? image : line, record ? sizeof image : strlen(line ? line : ""), 0, (struct sockaddr *)&port, sizeof port);
        Say("Message sent\n");
    } else {
        Say("Waiting for message ...   ");
        s = socket(AF_INET, SOCK_DGRAM, 0);
        bind(s, (struct sockaddr *)&port, sizeof port);
        if (record) {
            int32_t age;
            recv(s, image, sizeof image, 0);
            memcpy(&age, image + AGE_OFFSET, AGE_WIDTH);
            Say("Message received\n");
            Say("\n");
            snprintf(shown, sizeof shown, "Customer name:\t\t%.*s\n", NAME_WIDTH, image + NAME_OFFSET);
            Say(shown);
            snprintf(shown, sizeof shown, "Customer address:\t%.*s\n", ADDRESS_WIDTH, image + ADDRESS_OFFSET);
            Say(shown);
            snprintf(shown, sizeof shown, "Customer age:\t\t%d\n", (int)age);
            Say(shown);
            Say("\n");
        } else {
            /* At most LONGEST_TEXT bytes and their terminator, as textcatch takes them. */
            const ssize_t length = recv(s, text, sizeof text - 1, 0);
            text[length > 0 ? length : 0] = '\0';
            snprintf(shown, sizeof shown, "Message received:   %s\n", text);
            Say(shown);
        }
    }
    close(s);
    Say("Socket closed\n");
    Say("\n");
    Say("(press a key to continue)\n");
    Line();
    return 0;
}
