#include "network.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "descriptor.h"

namespace harness {

namespace {

Network network = Network::Host;

std::string Reason(const char* call)
{
    return std::string(call) + ": " + std::strerror(errno);
}

// Brings the loopback interface of this process's namespace up; the reason
// when that fails. A new namespace starts with it down.
std::string StartLoopbackInterface()
{
    const Descriptor control(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!control.valid()) {
        return Reason("socket");
    }
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", sizeof request.ifr_name - 1);
    if (ioctl(control.get(), SIOCGIFFLAGS, &request) != 0) {
        return Reason("SIOCGIFFLAGS lo");
    }
    request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
    if (ioctl(control.get(), SIOCSIFFLAGS, &request) != 0) {
        return Reason("SIOCSIFFLAGS lo");
    }
    return "";
}

bool WriteProcFile(const char* path, const std::string& text)
{
    std::ofstream file(path);
    file << text;
    file.flush();
    return file.good();
}

// Brings up the loopback interface of the namespace just entered.
void StartLoopback()
{
    const std::string failed = StartLoopbackInterface();
    if (!failed.empty()) {
        ADD_FAILURE() << "the loopback interface of the tests' network namespace stays down: " << failed;
    }
}

// A new network namespace: as root directly; as a plain user inside a new
// user namespace, where this process keeps its own user and group ids and
// gains the right to configure the new network. The reason when neither
// works (no namespaces in this kernel, or none for a plain user, or none
// inside a chroot).
std::string EnterOwnNamespace()
{
    if (unshare(CLONE_NEWNET) == 0) {
        StartLoopback();
        return "";
    }
    const std::string asRoot = Reason("unshare(CLONE_NEWNET)");
    const uid_t user = getuid();
    const gid_t group = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) {
        return asRoot + "; " + Reason("unshare(CLONE_NEWUSER | CLONE_NEWNET)");
    }
    // Until the maps are written, files created here would have no owner.
    if (!WriteProcFile("/proc/self/setgroups", "deny") ||
        !WriteProcFile("/proc/self/uid_map", std::to_string(user) + " " + std::to_string(user) + " 1") ||
        !WriteProcFile("/proc/self/gid_map", std::to_string(group) + " " + std::to_string(group) + " 1")) {
        ADD_FAILURE() << "in a new user namespace, the user and group maps could not be written";
    }
    StartLoopback();
    return "";
}

// Joins the namespace that a file holds (one bound there by unshare --net=).
std::string JoinNamespace(const std::string& file)
{
    const Descriptor held(open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!held.valid()) {
        return Reason("open");
    }
    if (setns(held.get(), CLONE_NEWNET) != 0) {
        return Reason("setns");
    }
    StartLoopback();
    return "";
}

}  // namespace

Network TestNetwork()
{
    return network;
}

std::string EnterTestNetwork(const std::string& sharedNamespace, bool namespaceRequired)
{
    if (!sharedNamespace.empty()) {
        // The suite's Wine server runs in this namespace when the fixture
        // that started it could make one (as root); else on the host.
        if (access(sharedNamespace.c_str(), F_OK) != 0) {
            return "the tests use the host's loopback: the Wine server runs there (" + sharedNamespace +
                   " does not exist; only root makes it)";
        }
        const std::string failed = JoinNamespace(sharedNamespace);
        if (!failed.empty()) {
            ADD_FAILURE() << "cannot join the Wine server's network namespace " << sharedNamespace << ": " << failed;
            return "";
        }
        network = Network::SharedNamespace;
        return "";
    }
    const std::string failed = EnterOwnNamespace();
    if (failed.empty()) {
        network = Network::OwnNamespace;
        return "";
    }
    if (namespaceRequired) {
        ADD_FAILURE() << "this build runs the tests that use the message port at the same time, each in a network "
                         "namespace of its own, but this system gives none ("
                      << failed << "): configure the build again here, and they share the port in turn";
        return "";
    }
    return "the tests use the host's loopback: this system gives them no network namespace (" + failed + ")";
}

}  // namespace harness
