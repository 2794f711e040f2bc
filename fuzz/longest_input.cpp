// The longest input of every fuzz target, unless its caller gives one with
// -max_len: the largest datagram, the longest entry that carddrop takes.
// Inputs then reach past every limit that lies below it (the field widths
// and their cut notes, the age behind its blanks, the receivers' buffers),
// while none can hold a longer line, the one limit that ends the run,
// through exit, which the end-to-end tests cover.
#include <cstring>
#include <string>
#include <vector>

#include "exchange_constants.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    for (int at = 1; at < *argc; ++at) {
        if (std::strncmp((*argv)[at], "-max_len=", 9) == 0) {
            return 0;
        }
    }
    // libFuzzer reads its flags from the arguments as this leaves them: the
    // flag goes right after the program's name, ahead of any
    // -ignore_remaining_args.
    static std::string flag = "-max_len=" + std::to_string(LARGEST_DATAGRAM);
    static std::vector<char*> arguments;
    arguments.assign(*argv, *argv + *argc);
    arguments.insert(arguments.begin() + 1, flag.data());
    arguments.push_back(nullptr);
    *argc += 1;
    *argv = arguments.data();
    return 0;
}
