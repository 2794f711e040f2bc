/*
 * Passes the commands and paths that the build wrote into a generated list on to the tests.
 */
#include "tested_programs.h"

#include <gtest/gtest.h>

#include "tested_programs_list.h"

namespace harness {

const Command& TestedProgram(std::string_view name)
{
    static const Command none;
    const auto found = listed::Programs().find(name);
    if (found == listed::Programs().end()) {
        // A name missing from a list with entries returns the empty command without a failure, so
        // the caller must check for it.
        if (listed::Programs().empty()) {
            ADD_FAILURE() << "this build names no programs to test";
        }
        return none;
    }
    return found->second;
}

std::string SharedNetworkNamespace()
{
    return listed::SHARED_NETWORK;
}

std::string SocketsStandIn()
{
    return listed::SOCKETS_STAND_IN;
}

std::string OutputCodePageLauncher()
{
    return listed::OUTPUT_CODE_PAGE;
}

const Command& TmuxCommand()
{
    // An empty string becomes a command of no words, not of one empty word, so empty() works.
    static const Command tmux = *listed::TMUX == '\0' ? Command{} : Command{listed::TMUX};
    return tmux;
}

}  // namespace harness
