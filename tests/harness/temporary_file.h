// The files that a test makes, or that a program it started writes: each in
// the test process's own folder, which a watchdog removes once the process
// has ended, however it ended (a signal, SIGKILL included, or a failed
// assertion); and each file removed on every way out of the scope holding
// it before that, an ASSERT's early return and a failed test included.
#pragma once

#include <cstdio>
#include <string>

namespace harness {

// The folder of this test process's files in the tests' temporary folder
// (TMPDIR), ending in '/': made on the first call, or before the first
// program starts (ChildProcess), by its watchdog, a process of a session of
// its own, which no signal to the test's process group reaches. The call
// also puts a marker of this process in its environment, which every
// program it starts inherits. The watchdog waits for the end of a pipe
// whose other end this process alone holds; then it kills each process
// left that carries the marker (a program that a terminal's hangup does not
// end, a program's own child) and removes the folder and all in it, trying
// again while something still writes there: once the folder is gone,
// nothing can be written into it.
const std::string& TestFolder();

class TemporaryFile {
public:
    explicit TemporaryFile(const std::string& name) : path_(TestFolder() + name) {}
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() { std::remove(path_.c_str()); }

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace harness
