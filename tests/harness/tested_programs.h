// The commands of the programs under test and of the tools the tests run,
// as the build names them (generated/tested_programs_list.h, written by
// tests/CMakeLists.txt).
#pragma once

#include <string>
#include <string_view>

#include "child_process.h"

namespace harness {

// The command that runs the named program (textdrop, ..., and the test
// builds textdrop_nostart, ...); empty when the build has no such program.
const Command& TestedProgram(std::string_view name);

// The file that holds the network namespace of the suite run's Wine server,
// for tests of Windows programs; empty for any other build.
std::string SharedNetworkNamespace();

// The stand-in of Windows' sockets library, ws2_32.dll, that a tested
// Windows build made (tests/stand_ins/ws2_32.cpp); empty for any other build.
std::string SocketsStandIn();

// The launcher that a tested Windows build made, which sets a console's
// output code page alone (tests/launchers/output_code_page.cpp); empty for
// any other build.
std::string OutputCodePageLauncher();

// The command that runs tmux; empty where the build found none.
const Command& TmuxCommand();

}  // namespace harness
