#include "tested_programs.h"

#include <filesystem>
#include <fstream>
#include <map>

#include <gtest/gtest.h>

namespace harness {

namespace {

using Listing = std::map<std::string, Command, std::less<>>;

std::filesystem::path ListingPath()
{
    std::error_code unreadable;
    return std::filesystem::read_symlink("/proc/self/exe", unreadable).parent_path() / "tested_programs.list";
}

// The list, or nothing for a test program that has none (the unit tests).
Listing ReadListing()
{
    std::ifstream lines(ListingPath());
    Listing listing;
    for (std::string line; std::getline(lines, line);) {
        const auto space = line.find(' ');
        if (space != std::string::npos) {
            listing[line.substr(0, space)].push_back(line.substr(space + 1));
        }
    }
    return listing;
}

const Command& Listed(std::string_view name)
{
    static const Listing listing = ReadListing();
    static const Command none;
    const auto found = listing.find(name);
    return found == listing.end() ? none : found->second;
}

}  // namespace

const Command& TestedProgram(std::string_view name)
{
    const Command& command = Listed(name);
    if (command.empty() && Listed("textdrop").empty()) {
        ADD_FAILURE() << "no list of the tested programs at " << ListingPath();
    }
    return command;
}

std::string SharedNetworkNamespace()
{
    const Command& file = Listed("shared-network");
    return file.empty() ? "" : file[0];
}

}  // namespace harness
