// A file in the tests' temporary folder that a test makes, or that a program
// it started writes: removed on every way out of the scope holding it, an
// ASSERT's early return and a failed test included.
#pragma once

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

namespace harness {

class TemporaryFile {
public:
    explicit TemporaryFile(const std::string& name) : path_(::testing::TempDir() + name) {}
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() { std::remove(path_.c_str()); }

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace harness
