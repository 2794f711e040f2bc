// The answers to --help and --version.
#include <cstring>
#include <string>

#include "dropcatch_version.h"
#include "socket_frame.h"

void AnswerOption(int argc, char* argv[], const char* summary, const std::string& details)
{
    // With no first argument, argv[1] is null or absent, and strcmp may not be given it.
    if (argc < 2) {
        return;
    }
    const std::string name = ProgramName();
    // Only an exact match in first place counts: "--HELP", or "--help" as second argument, returns
    // to the caller.
    if (std::strcmp(argv[1], "--help") == 0) {
        PrintLine("Usage: " + name + " [--help | --version]");
        PrintLine(summary);
        PrintLine("It uses UDP port " + std::to_string(MESSAGE_PORT) + " on " + DottedAddress() + ".");
        PrintLine(details);
        PrintLine("Any other argument is ignored.");
        EndAnswerAndExit();
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        PrintLine(name + " (dropcatch) " + DROPCATCH_VERSION);
        PrintLine("Licence: MIT");
        EndAnswerAndExit();
    }
}
