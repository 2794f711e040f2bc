// The commands of the programs under test, as the build lists them in
// tested_programs.list beside the test program: one line per word, the
// program's name, a space, and the word, so that no word is ever split.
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

}  // namespace harness
