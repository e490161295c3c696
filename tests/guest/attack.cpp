// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Another process of the user against the program's start-up on the direct route, run by the
// init of the emulated PC as root: it gives lpt_guest_attack_target the program's file
// capability, starts it many times as the user, leaving root as `setpriv --reuid` does, and
// meanwhile a process of that user keeps calling PTRACE_SEIZE on it. Whether the exec leaves the
// program dumpable depends on the caller's capabilities: setpriv keeps root's across setresuid
// and raises them again before the exec, so the exec gains none. A tracer that got in before the
// exec-and-fork filter could skip the filter and fork a process of its own that keeps the port.
// No attach may come before the filter; how many came after it is a figure, as is how dumpable
// each way of leaving root leaves the exec (lpt_guest_dumpable_probe).
#include <fcntl.h>
#include <grp.h>
#include <linux/capability.h>
#include <linux/xattr.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "CheckTally.h"
#include "ChildEnding.h"
#include "InGuest.h"

namespace {

constexpr const char* kTarget = "/guest/lpt_guest_attack_target";
constexpr const char* kProbe = "/guest/lpt_guest_dumpable_probe";
// The user, who needs no group: the direct route asks for none.
constexpr uid_t kUser = 1000;
constexpr gid_t kUserGroup = 1000;
// Enough starts that an attacker who gets in at all gets in before the filter many times: with
// the capabilities dropped before the process became non-dumpable, 54 to 176 of 300 starts were
// attached before the filter, on each of the four kernels.
constexpr int kStarts = 300;

guest::CheckTally tally;

// What `setcap cap_sys_rawio=p` writes: CAP_SYS_RAWIO permitted, not effective.
bool GiveRawIoPermitted(const char* path) {
    vfs_cap_data capability{};
    capability.magic_etc = VFS_CAP_REVISION_2;
    capability.data[CAP_SYS_RAWIO / 32].permitted = 1U << (CAP_SYS_RAWIO % 32);
    return setxattr(path, XATTR_NAME_CAPS, &capability, XATTR_CAPS_SZ_2, 0) == 0;
}

// How a process of root becomes the user: with setresuid alone, its capabilities lost, or as
// `setpriv --reuid --regid --clear-groups` does, which keeps them across setresuid and raises
// them again after it.
enum class Leaving { kCapabilitiesLost, kAsSetpriv };

bool BecomeUser(Leaving leaving = Leaving::kCapabilitiesLost) {
    const bool keep = leaving == Leaving::kAsSetpriv;
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct sets[_LINUX_CAPABILITY_U32S_3]{};
    const bool left =
        (!keep || prctl(PR_SET_KEEPCAPS, 1, 0, 0, 0) == 0) && setgroups(0, nullptr) == 0 &&
        setresgid(kUserGroup, kUserGroup, kUserGroup) == 0 && setresuid(kUser, kUser, kUser) == 0;
    if (!left || !keep) return left;
    if (syscall(SYS_capget, &header, sets) != 0) return false;
    for (auto& set : sets) set.effective = set.permitted;
    return syscall(SYS_capset, &header, sets) == 0;
}

// Forks a child that, once `go` has a byte, becomes the user and execs `program`.
pid_t StartAsUser(const char* program, int go, Leaving leaving) {
    std::fflush(stdout);  // the child must not print what is buffered here a second time
    const pid_t child = fork();
    if (child != 0) return child;
    char word = 0;
    if (read(go, &word, 1) != 1 || !BecomeUser(leaving)) _exit(126);
    char* arguments[] = {const_cast<char*>(program), nullptr};
    char* environment[] = {nullptr};
    execve(program, arguments, environment);
    _exit(127);
}

// Whether the kernel leaves the exec of the program's file dumpable when its caller has just
// left root in `leaving`'s way: a figure, for the kernel at hand.
void ShowDumpableAtExec(Leaving leaving) {
    const char* how =
        leaving == Leaving::kAsSetpriv ? "as setpriv --reuid does" : "with setresuid alone";
    int go[2];
    if (pipe2(go, O_CLOEXEC) != 0) {
        tally.Expect(false, std::string("cannot make a pipe: ") + std::strerror(errno));
        return;
    }
    const pid_t probe = StartAsUser(kProbe, go[0], leaving);
    close(go[0]);
    constexpr char kGo = 'G';
    const bool letGo = probe > 0 && write(go[1], &kGo, 1) == 1;
    close(go[1]);
    int status = 0;
    const bool ended = probe > 0 && waitpid(probe, &status, 0) == probe;
    const bool answered = letGo && ended && WIFEXITED(status) && WEXITSTATUS(status) <= 3;
    const bool dumpable = answered && (WEXITSTATUS(status) & 1) != 0;
    tally.Expect(answered && (WEXITSTATUS(status) & 2) != 0,
                 std::string("the probe, started from root ") + how +
                     ", holds CAP_SYS_RAWIO permitted from its file: it ended with " +
                     (ended ? guest::ChildEnding(status) : std::string("no child")));
    if (answered) {
        std::printf("figure: a =p file's exec, started from root %s, leaves it %s\n", how,
                    dumpable ? "DUMPABLE" : "not dumpable");
    }
}

// How the attacker's last attack went.
enum class Attach : int { kNone, kBeforeFilter, kBeforeNoNewPrivs, kAfterFilter };

// What the attacker and the starter share, in memory that neither reaches by a system call.
struct Attack {
    std::atomic<pid_t> target{0};  // the process under attack; 0 between starts; -1 when done
    std::atomic<pid_t> armed{0};   // the process the attacker attacks, 0 once it has let it go
    std::atomic<Attach> attach{Attach::kNone};  // how the last attack went, set before `armed`
    std::atomic<long> seizes{0};
};
static_assert(std::atomic<pid_t>::is_always_lock_free && std::atomic<Attach>::is_always_lock_free &&
                  std::atomic<long>::is_always_lock_free,
              "a lock would not work between two processes");

Attack* ShareAttack() {
    void* memory =
        mmap(nullptr, sizeof(Attack), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    return memory == MAP_FAILED ? nullptr : new (memory) Attack;
}

// The number after `field` ("Seccomp:", "NoNewPrivs:") in a /proc/PID/status read through
// `status`, or -1.
int StatusField(int status, const char* field) {
    char text[4096];
    const ssize_t length = pread(status, text, sizeof text - 1, 0);
    if (length <= 0) return -1;
    text[length] = '\0';
    const char* found = std::strstr(text, field);
    return found != nullptr ? std::atoi(found + std::strlen(field)) : -1;
}

// One start under attack, for as long as the starter says so. The filter is read before each
// PTRACE_SEIZE, so an attach counts as before the filter unless the filter was in place even
// before the attach was asked for: one that came before it is never counted after it.
void AttackStart(Attack& attack, pid_t target) {
    constexpr int kFiltered = 2;  // SECCOMP_MODE_FILTER
    // Opened while the target is root's: /proc/PID/status is for everyone to read, and reading
    // it through the same descriptor after the exec still reads the same process.
    const int status =
        open(("/proc/" + std::to_string(target) + "/status").c_str(), O_RDONLY | O_CLOEXEC);
    Attach attach = Attach::kNone;
    attack.armed.store(target, std::memory_order_release);
    while (status >= 0 && attack.target.load(std::memory_order_acquire) == target) {
        const bool filteredBefore = StatusField(status, "Seccomp:") == kFiltered;
        attack.seizes.fetch_add(1, std::memory_order_relaxed);
        if (ptrace(PTRACE_SEIZE, target, nullptr, nullptr) != 0) continue;
        const int noNewPrivs = StatusField(status, "NoNewPrivs:");
        kill(target, SIGKILL);
        waitpid(target, nullptr, __WALL);  // the tracer's notice first, then the parent's
        attach = filteredBefore    ? Attach::kAfterFilter
                 : noNewPrivs == 0 ? Attach::kBeforeNoNewPrivs
                                   : Attach::kBeforeFilter;
        break;
    }
    if (status >= 0) close(status);
    attack.attach.store(attach, std::memory_order_relaxed);
    attack.armed.store(0, std::memory_order_release);
}

// The attacker, a process of the user: attacks each start the starter names, until it says -1.
pid_t StartAttacker(Attack& attack) {
    std::fflush(stdout);
    const pid_t attacker = fork();
    if (attacker != 0) return attacker;
    if (!BecomeUser()) _exit(126);
    pid_t attacked = 0;
    for (;;) {
        const pid_t target = attack.target.load(std::memory_order_acquire);
        if (target < 0) _exit(0);
        if (target == 0 || target == attacked) {
            sched_yield();
            continue;
        }
        AttackStart(attack, target);
        attacked = target;
    }
}

void AwaitArmed(const Attack& attack, pid_t wanted) {
    while (attack.armed.load(std::memory_order_acquire) != wanted) sched_yield();
}

// Names `target` to the attacker, and once it is armed, lets the target go on through `go`;
// waits for the target's end, `status`, up to `bound` seconds, after which it kills it; then
// takes the target back from the attacker. False if the target was not let go or not reaped.
bool RunUnderAttack(Attack& attack, pid_t target, int go, int bound, int& status) {
    attack.target.store(target, std::memory_order_release);
    AwaitArmed(attack, target);
    constexpr char kGo = 'G';
    const bool letGo = go < 0 || write(go, &kGo, 1) == 1;
    if (go >= 0) close(go);
    pid_t ended = 0;
    for (int waited = 0; (ended = waitpid(target, &status, WNOHANG)) == 0 && waited < bound * 100;
         ++waited) {
        usleep(10'000);
    }
    if (ended == 0) {
        kill(target, SIGKILL);
        ended = waitpid(target, &status, 0);
    }
    attack.target.store(0, std::memory_order_release);
    AwaitArmed(attack, 0);
    return letGo && ended == target;
}

// The attacker must be able to attach where nothing stops it: to a dumpable process of the user,
// not its own child. Otherwise no attach below would say anything.
void CheckAttackerAttaches(Attack& attack) {
    constexpr int kBoundSeconds = 300;  // only an attacker that never gets in takes that long
    std::fflush(stdout);
    const pid_t plain = fork();
    if (plain == 0) {
        if (!BecomeUser() || prctl(PR_SET_DUMPABLE, 1, 0, 0, 0) != 0) _exit(126);
        for (;;) pause();
    }
    int status = 0;
    const bool ran = plain > 0 && RunUnderAttack(attack, plain, -1, kBoundSeconds, status);
    const Attach attach = attack.attach.load(std::memory_order_relaxed);
    tally.Expect(ran && attach == Attach::kBeforeNoNewPrivs && WIFSIGNALED(status) &&
                     WTERMSIG(status) == SIGKILL,
                 "the attacker attaches to a dumpable process of uid 1000 and kills it");
}

// Starts the program kStarts times under attack. A start counts if the program took the direct
// route and ended, or if the attacker got in and killed it.
void RunAttack() {
    Attack* attack = ShareAttack();
    if (attack == nullptr) {
        tally.Expect(false, std::string("cannot share memory: ") + std::strerror(errno));
        return;
    }
    const pid_t attacker = StartAttacker(*attack);
    if (attacker > 0) CheckAttackerAttaches(*attack);
    // Far beyond a start's time, however busy the host: only a start that hangs takes this long.
    constexpr int kStartBoundSeconds = 300;
    int starts = 0, killed = 0, before = 0, beforeNoNewPrivs = 0, after = 0;
    std::string firstOther;
    for (int i = 0; attacker > 0 && i < kStarts; ++i) {
        int go[2];
        if (pipe2(go, O_CLOEXEC) != 0) break;
        const pid_t target = StartAsUser(kTarget, go[0], Leaving::kAsSetpriv);
        close(go[0]);
        if (target < 0) {
            close(go[1]);
            break;
        }
        int status = 0;
        const bool ran = RunUnderAttack(*attack, target, go[1], kStartBoundSeconds, status);
        const Attach attach = attack->attach.load(std::memory_order_relaxed);
        before += attach == Attach::kBeforeFilter || attach == Attach::kBeforeNoNewPrivs;
        beforeNoNewPrivs += attach == Attach::kBeforeNoNewPrivs;
        after += attach == Attach::kAfterFilter;
        if (ran && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
            ++starts;
        } else if (ran && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL &&
                   attach != Attach::kNone) {
            ++starts;
            ++killed;
        } else if (firstOther.empty()) {
            firstOther = ran ? guest::ChildEnding(status) : std::string("not run");
        }
    }
    attack->target.store(-1, std::memory_order_release);
    int attackerStatus = 0;
    const bool attackerEnded = attacker > 0 && waitpid(attacker, &attackerStatus, 0) == attacker;
    std::printf(
        "figure: %d starts from root as setpriv --reuid does, under attack, %ld PTRACE_SEIZE "
        "calls; attached %d times before the filter (%d of them before no_new_privs), %d "
        "times after it\n",
        starts, attack->seizes.load(), before, beforeNoNewPrivs, after);
    tally.Expect(attackerEnded && WIFEXITED(attackerStatus) && WEXITSTATUS(attackerStatus) == 0,
                 "the attacker ran as uid 1000 to the end: it ended with " +
                     (attackerEnded ? guest::ChildEnding(attackerStatus) : "no child"));
    tally.Expect(starts >= kStarts,
                 std::to_string(starts) + " of " + std::to_string(kStarts) +
                     " starts took the direct route and ended, or were attached and killed" +
                     (firstOther.empty() ? "" : "; another ended with " + firstOther));
    tally.Expect(killed == before + after,
                 std::to_string(killed) + " starts killed by the attacker, one per attach");
    tally.Expect(before == 0, "the user's process attached " + std::to_string(before) +
                                  " times before the exec-and-fork filter");
    munmap(attack, sizeof *attack);
}

}  // namespace

int main() {
    if (!guest::RunningInTestGuest()) {
        std::fputs("lpt_guest_attack: not inside the test guest; doing nothing\n", stderr);
        return 2;
    }
    const bool given = GiveRawIoPermitted(kTarget) && GiveRawIoPermitted(kProbe);
    tally.Expect(given, std::string("the target and the probe have CAP_SYS_RAWIO permitted") +
                            (given ? "" : std::string(": ") + std::strerror(errno)));
    if (given) {
        ShowDumpableAtExec(Leaving::kCapabilitiesLost);
        ShowDumpableAtExec(Leaving::kAsSetpriv);
        RunAttack();
    }
    return tally.Close();
}
