/*
 * Puts a Windows program and the substitute ws2_32.dll side by side in a fresh folder and rewrites
 * the program's command to run from there. The constructor returns at the first step that fails
 * and fills the launch only after the last one. The folder's name is stored as soon as the folder
 * exists, so the destructor also cleans up after a later step has failed.
 */
#include "sockets_stand_in.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <gtest/gtest.h>

#include "temporary_file.h"
#include "tested_programs.h"

namespace harness {

namespace {

constexpr std::string_view OVERRIDES = "WINEDLLOVERRIDES=";

}  // namespace

FailingSocketsCall::FailingSocketsCall(const Command& program, const std::string& call)
{
    const std::string standIn = SocketsStandIn();
    if (program.empty() || standIn.empty()) {
        ADD_FAILURE() << "the tested build has no stand-in ws2_32.dll to run its programs over: build it again";
        return;
    }
    std::string pattern = TestFolder() + "stand-in-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "mkdtemp(" << pattern << "): " << std::strerror(errno);
        return;
    }
    folder = pattern;
    const std::filesystem::path tested = program.back();
    const std::filesystem::path copy = std::filesystem::path(folder) / tested.filename();
    std::error_code error;
    if (!std::filesystem::copy_file(tested, copy, error) ||
        !std::filesystem::copy_file(standIn, std::filesystem::path(folder) / "ws2_32.dll", error)) {
        ADD_FAILURE() << "cannot copy " << tested << " and " << standIn << " into " << folder << ": "
                      << error.message();
        return;
    }
    Command command = program;
    command.back() = copy.string();
    // The search leaves out the last word, which is the program's path and not a setting of the
    // launcher. A word WINEDLLOVERRIDES=mscoree=d becomes WINEDLLOVERRIDES=mscoree=d;ws2_32=n, so
    // the overrides already there stay in force.
    const auto overrides = std::find_if(command.begin(), command.end() - 1, [](const std::string& word) {
        return word.starts_with(OVERRIDES);
    });
    if (overrides == command.end() - 1) {
        ADD_FAILURE() << "the launcher of " << tested << " sets no " << OVERRIDES << " to join";
        return;
    }
    *overrides += ";ws2_32=n";
    launch.command = command;
    launch.environment = {"DROPCATCH_FAILING_CALL=" + call};
}

FailingSocketsCall::~FailingSocketsCall()
{
    std::error_code error;
    // An empty name means that no folder was made, so there is nothing to remove.
    if (!folder.empty() && std::filesystem::remove_all(folder, error) == static_cast<std::uintmax_t>(-1)) {
        ADD_FAILURE() << "cannot remove " << folder << ": " << error.message();
    }
}

}  // namespace harness
