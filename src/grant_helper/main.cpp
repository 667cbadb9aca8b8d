#include "GrantRule.h"

#include "RfToolGrant.h"

#include <cerrno>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// The privileged step of the tool's Grant access action, run as root through pkexec (or sudo):
// writes the udev rule for one pair of board ids into /etc/udev/rules.d and makes udev apply
// it to the boards plugged in. It takes exactly two ids of four hexadecimal digits and nothing
// else: no option, path or text reaches it, and it reads no environment variable.

namespace {

constexpr char RULES_FOLDER[] = "/etc/udev/rules.d";

int usage()
{
    std::fputs("usage: " RFTOOL_GRANT_HELPER " VENDOR PRODUCT\n"
               "Lets users open the RF test boards with these USB ids (four hexadecimal\n"
               "digits each): the user at the local seat, and the members of the group\n"
               "plugdev in any session. Writes /etc/udev/rules.d/"
               "70-vorlin-rftool-VENDOR-PRODUCT.rules\n"
               "and reloads udev. Must run as root.\n",
               stderr);
    return 2;
}

std::string udevadm()
{
    for (const char *path :
         {"/usr/bin/udevadm", "/bin/udevadm", "/usr/sbin/udevadm", "/sbin/udevadm"}) {
        if (::access(path, X_OK) == 0) {
            return path;
        }
    }
    return std::string();
}

// Runs udevadm with these arguments and a fixed environment; true when it exits with 0.
bool runUdevadm(const std::string &program, std::initializer_list<const char *> arguments)
{
    std::string name = "udevadm";
    std::vector<char *> argv{name.data()};
    std::vector<std::string> copies(arguments.begin(), arguments.end());
    for (std::string &argument : copies) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    std::string path = "PATH=/usr/sbin:/usr/bin:/sbin:/bin";
    char *environment[] = {path.data(), nullptr};
    pid_t child = 0;
    if (::posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), environment) != 0) {
        return false;
    }
    int status = 0;
    pid_t ended = 0;
    do {
        ended = ::waitpid(child, &status, 0);
    } while (ended < 0 && errno == EINTR);
    return ended == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        return usage();
    }
    const std::optional<GrantRule> rule = GrantRule::fromIds(argv[1], argv[2]);
    if (!rule) {
        std::fprintf(stderr,
                     RFTOOL_GRANT_HELPER ": the ids must be four hexadecimal digits each\n");
        return usage();
    }
    if (::geteuid() != 0) {
        std::fputs(RFTOOL_GRANT_HELPER ": must run as root (through pkexec or sudo)\n", stderr);
        return 1;
    }
    ::umask(022);
    std::string error;
    if (!rule->writeInto(RULES_FOLDER, error)) {
        std::fprintf(stderr, RFTOOL_GRANT_HELPER ": %s\n", error.c_str());
        return 1;
    }
    std::printf("Wrote %s/%s for the boards %s:%s.\n", RULES_FOLDER, rule->fileName().c_str(),
                rule->vendor().c_str(), rule->product().c_str());
    const std::string program = udevadm();
    if (program.empty() || !runUdevadm(program, {"control", "--reload"}) ||
        !runUdevadm(program, {"trigger", "--subsystem-match=hidraw", "--settle"})) {
        // A root without a running udev (a container, a chroot): the rule waits for udev.
        std::puts("udev is not running here: the rule applies when udev starts.");
        return 0;
    }
    std::puts("udev applied it to the boards plugged in.");
    return 0;
}
