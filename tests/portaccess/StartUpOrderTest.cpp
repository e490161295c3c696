// The order of the start-up step's system calls, seen from a seccomp supervisor: the port grant,
// then the drop of every privilege, the process made non-dumpable and every exec refused, and
// only after that, unprivileged, the search for the port's device file. The supervisor answers the
// grant itself and refuses every open and ioctl, so the child neither gains a port nor reaches a
// device: nothing here touches hardware.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "StartupPrivileges.h"

namespace {

constexpr std::uint16_t kLpt1Data = 888;

// Every system call the supervisor watches, as it names them in the recorded order.
std::string CallName(const seccomp_data& call) {
    switch (call.nr) {
        case SYS_ioperm:
            return "ioperm";
        case SYS_capset:
            return "capset";
        case SYS_prctl:
            return call.args[0] == PR_CAP_AMBIENT        ? "prctl(PR_CAP_AMBIENT)"
                   : call.args[0] == PR_SET_NO_NEW_PRIVS ? "prctl(PR_SET_NO_NEW_PRIVS)"
                   : call.args[0] == PR_SET_DUMPABLE     ? "prctl(PR_SET_DUMPABLE)"
                                                         : "prctl";
        case SYS_seccomp:
            return "seccomp";
        case SYS_openat:
            return "openat";
        case SYS_ioctl:
            return "ioctl";
    }
    return "?";
}

// Installs a filter that hands each watched call to the supervisor; the supervisor's end.
int WatchStartUpCalls() {
    sock_filter watch[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_ioperm, 6, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_capset, 5, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_prctl, 4, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_seccomp, 3, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat, 2, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_ioctl, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF),
    };
    const sock_fprog program = {static_cast<unsigned short>(std::size(watch)), watch};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return -1;
    return static_cast<int>(
        syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &program));
}

// One byte of data with room for one descriptor, as both ends of the channel use it.
struct DescriptorMessage {
    char byte = 0;
    iovec data{&byte, 1};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))]{};
    msghdr message{};

    DescriptorMessage() {
        message.msg_iov = &data;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
    }
    DescriptorMessage(const DescriptorMessage&) = delete;
    DescriptorMessage& operator=(const DescriptorMessage&) = delete;
};

void SendDescriptor(int socket, int descriptor) {
    DescriptorMessage sent;
    cmsghdr* header = CMSG_FIRSTHDR(&sent.message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(header), &descriptor, sizeof(int));
    sendmsg(socket, &sent.message, 0);
}

int ReceiveDescriptor(int socket) {
    DescriptorMessage received;
    if (recvmsg(socket, &received.message, 0) != 1) return -1;
    const cmsghdr* header = CMSG_FIRSTHDR(&received.message);
    if (header == nullptr || header->cmsg_type != SCM_RIGHTS) return -1;
    int descriptor = -1;
    std::memcpy(&descriptor, CMSG_DATA(header), sizeof(int));
    return descriptor;
}

struct StartUpSeen {
    std::vector<std::string> calls;
    int exitStatus = -1;  // the child's: the route, or 100 + errno where it could not start
};

// Runs the start-up step, for a program that `programLink` leads to, in a child under a
// supervisor that answers ioperm with `iopermError` (0: granted), lets capset, prctl and seccomp
// run, and refuses every open and ioctl.
StartUpSeen SuperviseStartUp(const std::string& programLink, int iopermError) {
    StartUpSeen seen;
    int channel[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, channel) != 0) return seen;
    const pid_t child = fork();
    if (child == 0) {
        const int listener = WatchStartUpCalls();
        if (listener < 0) _exit(100 + errno);
        SendDescriptor(channel[1], listener);
        _exit(static_cast<int>(portaccess::StartUpPortAccess(kLpt1Data, programLink.c_str())));
    }
    close(channel[1]);
    const int listener = ReceiveDescriptor(channel[0]);
    close(channel[0]);
    while (listener >= 0) {
        pollfd ready{listener, POLLIN, 0};
        // The child gone, or two minutes without a call of its, which only a hang takes.
        if (poll(&ready, 1, 120'000) <= 0 || (ready.revents & POLLIN) == 0) break;
        seccomp_notif call{};
        if (ioctl(listener, SECCOMP_IOCTL_NOTIF_RECV, &call) != 0) continue;
        seen.calls.push_back(CallName(call.data));
        seccomp_notif_resp answer{};
        answer.id = call.id;
        if (call.data.nr == SYS_ioperm) {
            answer.error = -iopermError;
        } else if (call.data.nr == SYS_openat || call.data.nr == SYS_ioctl) {
            answer.error = -EACCES;
        } else {
            answer.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
        }
        ioctl(listener, SECCOMP_IOCTL_NOTIF_SEND, &answer);
    }
    if (listener >= 0) close(listener);
    int status = 0;
    waitpid(child, &status, 0);
    seen.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return seen;
}

std::string Listed(const std::vector<std::string>& calls) {
    std::string listed;
    for (const std::string& call : calls) listed += call + " ";
    return listed;
}

// A symbolic link to where a program would be, made in a folder of its own.
class ProgramLink {
public:
    explicit ProgramLink(const std::string& program) {
        if (mkdtemp(folder_.data()) == nullptr) return;
        link_ = folder_ + "/program";
        if (symlink(program.c_str(), link_.c_str()) != 0) link_.clear();
    }
    ~ProgramLink() {
        if (!link_.empty()) unlink(link_.c_str());
        rmdir(folder_.c_str());
    }
    ProgramLink(const ProgramLink&) = delete;
    ProgramLink& operator=(const ProgramLink&) = delete;
    const std::string& Path() const { return link_; }

private:
    std::string folder_ = "/tmp/lpt1io-link-XXXXXX";
    std::string link_;
};

TEST(StartUpOrder, GrantThenDropThenTheDeviceFileOnlyWithoutAGrant) {
    const std::vector<std::string> drop = {"capset", "prctl(PR_CAP_AMBIENT)",
                                           "prctl(PR_SET_NO_NEW_PRIVS)", "prctl(PR_SET_DUMPABLE)",
                                           "seccomp"};
    const auto after = [](std::vector<std::string> first, const std::vector<std::string>& then) {
        first.insert(first.end(), then.begin(), then.end());
        return first;
    };
    // The installed program's place, whose folders are root's alone; and a copy in /tmp, which
    // every user may write to. Neither needs to exist: only the folders are looked at.
    const ProgramLink installed("/usr/bin/lpt1io");
    const ProgramLink inTmp("/tmp/lpt1io");
    ASSERT_FALSE(installed.Path().empty());
    ASSERT_FALSE(inTmp.Path().empty());
    const struct {
        const char* name;
        const ProgramLink& program;
        int iopermError;
        std::vector<std::string> expectedCalls;
        portaccess::PortRoute expectedRoute;
    } cases[] = {
        {"granted: nothing after the drop", installed, 0, after({"ioperm"}, drop),
         portaccess::PortRoute::Direct},
        // The supervisor refuses the device list, as a machine without a parallel port would.
        {"refused: the device list is looked up unprivileged", installed, EPERM,
         after(after({"ioperm"}, drop), {"openat"}), portaccess::PortRoute::None},
        {"in a folder others may write to: no grant is asked for", inTmp, 0,
         after(drop, {"openat"}), portaccess::PortRoute::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const StartUpSeen seen = SuperviseStartUp(c.program.Path(), c.iopermError);
        EXPECT_EQ(Listed(seen.calls), Listed(c.expectedCalls));
        EXPECT_EQ(seen.exitStatus, static_cast<int>(c.expectedRoute));
    }
}

}  // namespace
