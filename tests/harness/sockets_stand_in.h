// The Windows programs run over the stand-in of Windows' sockets library
// that the tested Windows build made (tests/stand_ins/ws2_32.cpp), which
// fails the one call that a test names: their failure paths, reached by the
// programs as they are shipped.
#pragma once

#include <string>

#include "child_process.h"

namespace harness {

// A copy of a Windows program in a folder of its own, in the test process's
// (TestFolder), beside a copy of the stand-in ws2_32.dll, and the launch that
// runs it there, failing the named call (DROPCATCH_FAILING_CALL). Wine loads
// a DLL from the program's folder first, and takes the stand-in in place of
// its own library when its overrides say ws2_32=n; with n alone, never n,b, a
// stand-in that is missing fails the run instead of leaving the real library
// in its place. Wine's launcher sets WINEDLLOVERRIDES itself, over any
// inherited value, so the override joins that word of the command. The
// program's bytes are those of the tested file. The folder is removed with
// the object. When any step fails, the test fails and the launch has no
// command.
struct FailingSocketsCall {
    std::string folder;
    Launch launch;

    FailingSocketsCall(const Command& program, const std::string& call);
    FailingSocketsCall(const FailingSocketsCall&) = delete;
    FailingSocketsCall& operator=(const FailingSocketsCall&) = delete;
    ~FailingSocketsCall();
};

}  // namespace harness
