// The real port code against QEMU's LPT1, whose data register latches what is written to it,
// run by the init of the emulated PC that the guest test boots. Each action that may touch the
// port is marked on the console, which the host rebuilds from QEMU's trace of the UART, so that
// it can count the port accesses each action made.
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <QFile>
#include <QPushButton>
#include <QString>
#include <QTest>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "CheckTally.h"
#include "ErrorBoxes.h"
#include "Exception.h"
#include "InGuest.h"
#include "NoPortAccess.h"
#include "PortAccess.h"
#include "StartupPrivileges.h"
#include "TApplication.h"
#include "Unit1.h"

namespace {

constexpr std::uint16_t kLpt1Data = 888;
constexpr std::uint16_t kLpt1Control = 0x37A;

// What the host must find in the trace for the action that follows a mark. A new kind of mark
// is one more name here and one more entry in the table of check_trace.awk.
enum class TraceMark { OneWrite, OneRead, NoAccess, End };

constexpr const char* MarkName(TraceMark mark) {
    switch (mark) {
        case TraceMark::OneWrite:
            return "W";
        case TraceMark::OneRead:
            return "R";
        case TraceMark::NoAccess:
            return "N";
        case TraceMark::End:
            return "End";
    }
    return "?";
}

guest::CheckTally tally;
int markedActions = 0;

// Prints the mark line on the console, stdout, and returns only once the UART has sent it:
// write() leaves the text in the tty's buffer, from which the UART's interrupts take it later,
// and a mark that went out after the action would land on the wrong side of its accesses.
void Mark(TraceMark mark) {
    std::printf("trace mark: %s\n", MarkName(mark));
    std::fflush(stdout);
    if (tcdrain(STDOUT_FILENO) != 0) {
        tally.Expect(false, std::string("cannot drain the console after trace mark ") +
                                MarkName(mark) + ": " + std::strerror(errno));
    }
}

// Runs `action` after marking what it must do to the port.
void Marked(TraceMark expected, const std::function<void()>& action) {
    Mark(expected);
    ++markedActions;
    action();
}

std::string Hex(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%02x", value);
    return text;
}

QByteArray CapabilityLine(const char* set) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return {};
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(set)) return line.simplified();
    }
    return {};
}

constexpr std::uint64_t kCapSysRawio = 1ULL << 17;

std::uint64_t EffectiveCapabilities() {
    return CapabilityLine("CapEff:").mid(8).toULongLong(nullptr, 16);
}

void CheckStartUp() {
    tally.Expect((EffectiveCapabilities() & kCapSysRawio) != 0,
                 "the guest program starts with CAP_SYS_RAWIO");
    tally.Expect(platform::StartUpPortAccess(kLpt1Data) == platform::PortRoute::Direct,
                 "start-up takes the direct route");
    tally.Expect(HoldsNoCapability(), "start-up leaves no capability in any set");
    tally.Expect(!platform::RequestPortAccess(kLpt1Control),
                 "after start-up the control register is refused");
}

void CheckRoundTrips() {
    const struct {
        std::int16_t written;
        int readBack;
    } cases[] = {{0x01, 0x01}, {0x02, 0x02}, {0x04, 0x04}, {0x08, 0x08}, {0x10, 0x10},
                 {0x20, 0x20}, {0x40, 0x40}, {0x80, 0x80}, {0x00, 0x00}, {0xFF, 0xFF},
                 {0xA5, 0xA5}, {256, 0x00},  {-1, 0xFF},   {300, 0x2C}};
    // Each expected value differs from the one before, so a write that went nowhere shows.
    for (const auto& c : cases) {
        int read = -1;
        Marked(TraceMark::OneWrite, [&] { TForm1::WritePortByte(kLpt1Data, c.written); });
        Marked(TraceMark::OneRead, [&] { read = TForm1::ReadPortByte(kLpt1Data); });
        tally.Expect(read == c.readBack, "WritePortByte(888, " + std::to_string(c.written) +
                                             ") then ReadPortByte(888) gives " + Hex(read) +
                                             ", expected " + Hex(c.readBack));
    }
}

// Lets the process make no system call but exit: any other kills it with SIGSYS.
bool ForbidSystemCallsButExit() {
    sock_filter onlyExit[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_exit_group, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
    };
    const sock_fprog program = {static_cast<unsigned short>(std::size(onlyExit)), onlyExit};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// How far the child of CheckNoSystemCallPerAccess may go. It may make no system call, so it
// cannot print its own marks: the parent marks each of its actions and then lets it make it,
// through memory that both share and that the child watches without a system call.
enum class ChildStep : int { kWaiting, kMayWrite, kWritten, kMayRead };
static_assert(std::atomic<ChildStep>::is_always_lock_free,
              "a lock would not work between two processes");

std::atomic<ChildStep>* ShareChildStep() {
    void* memory = mmap(nullptr, sizeof(std::atomic<ChildStep>), PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return nullptr;
    return new (memory) std::atomic<ChildStep>(ChildStep::kWaiting);
}

void AwaitInChild(const std::atomic<ChildStep>& step, ChildStep awaited) {
    while (step.load(std::memory_order_acquire) != awaited) __builtin_ia32_pause();
}

// True once the child has reached `awaited`; false if it ended first, its status in `status`.
bool ChildReached(pid_t child, const std::atomic<ChildStep>& step, ChildStep awaited, int& status) {
    while (step.load(std::memory_order_acquire) != awaited) {
        if (waitpid(child, &status, WNOHANG) == child) return false;
        usleep(1000);  // leaves the guest's only CPU to the child
    }
    return true;
}

// Once granted, a write and a read are port instructions alone: a child forbidden every system
// call but exit makes both (it inherits the grant) and lives.
void CheckNoSystemCallPerAccess() {
    constexpr std::uint8_t kWritten = 0x3C;
    enum ChildResult : int { kPassed = 0, kWrongValue = 1, kNoFilter = 2 };
    std::atomic<ChildStep>* step = ShareChildStep();
    const pid_t child = step != nullptr ? fork() : -1;
    if (child == 0) {
        if (!ForbidSystemCallsButExit()) _exit(kNoFilter);
        AwaitInChild(*step, ChildStep::kMayWrite);
        TForm1::WritePortByte(kLpt1Data, kWritten);
        step->store(ChildStep::kWritten, std::memory_order_release);
        AwaitInChild(*step, ChildStep::kMayRead);
        const int read = TForm1::ReadPortByte(kLpt1Data);
        _exit(read == kWritten ? kPassed : kWrongValue);
    }
    if (child < 0) {
        tally.Expect(false, std::string("cannot start the child that may make no system call: ") +
                                std::strerror(errno));
        if (step != nullptr) munmap(step, sizeof *step);
        return;
    }
    int status = 0;
    bool written = false;
    Marked(TraceMark::OneWrite, [&] {
        step->store(ChildStep::kMayWrite, std::memory_order_release);
        written = ChildReached(child, *step, ChildStep::kWritten, status);
    });
    if (written) {
        Marked(TraceMark::OneRead, [&] {
            step->store(ChildStep::kMayRead, std::memory_order_release);
            waitpid(child, &status, 0);
        });
    }
    munmap(step, sizeof *step);
    const std::string ending = WIFSIGNALED(status)
                                   ? "signal " + std::to_string(WTERMSIG(status))
                                   : "status " + std::to_string(WEXITSTATUS(status));
    tally.Expect(WIFEXITED(status) && WEXITSTATUS(status) == kPassed,
                 "WritePortByte and ReadPortByte with every system call forbidden: the child "
                 "ended with " +
                     ending);
}

std::string Shown(const std::vector<ErrorBoxSeen>& boxes) {
    std::string shown;
    for (const ErrorBoxSeen& box : boxes) shown += " [" + box.text.toStdString() + "]";
    return boxes.empty() ? " no error box" : shown;
}

// Set Value, then Get, as a person clicks them.
void CheckClickedCommands() {
    const struct {
        const char* typed;
        const char* shown;
    } cases[] = {{"0", "0"}, {"300", "44"}, {"$A5", "165"}};
    for (const auto& c : cases) {
        Form1->SetEdit->setText(QString::fromLatin1(c.typed));
        std::vector<ErrorBoxSeen> setBoxes, getBoxes;
        Marked(TraceMark::OneWrite, [&] { setBoxes = ClickClosingErrorBoxes(Form1->SetButton); });
        Marked(TraceMark::OneRead, [&] { getBoxes = ClickClosingErrorBoxes(Form1->GetButton); });
        const QString label = Form1->ReturnLabel->text();
        tally.Expect(setBoxes.empty() && getBoxes.empty() && label == QString::fromLatin1(c.shown),
                     std::string("Set Value with \"") + c.typed + "\", then Get shows \"" +
                         label.toStdString() + "\", expected \"" + c.shown + "\";" +
                         Shown(setBoxes) + ";" + Shown(getBoxes));
    }
}

// A text that is not a number reaches no port: the register still holds what was set before.
void CheckRejectedText() {
    const QString before = Form1->ReturnLabel->text();
    Form1->SetEdit->setText(QStringLiteral("abc"));
    std::vector<ErrorBoxSeen> setBoxes, getBoxes;
    Marked(TraceMark::NoAccess, [&] { setBoxes = ClickClosingErrorBoxes(Form1->SetButton); });
    Marked(TraceMark::OneRead, [&] { getBoxes = ClickClosingErrorBoxes(Form1->GetButton); });
    tally.Expect(setBoxes.size() == 1 &&
                     setBoxes[0].text == QStringLiteral("'abc' is not a valid integer value."),
                 "Set Value with \"abc\" shows" + Shown(setBoxes));
    tally.Expect(getBoxes.empty() && Form1->ReturnLabel->text() == before,
                 "then Get still shows \"" + Form1->ReturnLabel->text().toStdString() +
                     "\", expected \"" + before.toStdString() + "\";" + Shown(getBoxes));
}

// Runs last: without a capability the grant can never come back.
void CheckRefusedAccess() {
    const QString before = Form1->ReturnLabel->text();
    platform::RevokePortAccess(kLpt1Data);
    Form1->SetEdit->setText(QStringLiteral("7"));
    for (int round = 0; round < 2; ++round) {
        for (QPushButton* button : {Form1->SetButton, Form1->GetButton}) {
            std::vector<ErrorBoxSeen> boxes;
            Marked(TraceMark::NoAccess, [&] { boxes = ClickClosingErrorBoxes(button); });
            tally.Expect(
                boxes.size() == 1 && boxes[0].text == QStringLiteral("Privileged instruction."),
                "refused " + button->text().toStdString() + " shows" + Shown(boxes));
        }
    }
    tally.Expect(Form1->ReturnLabel->text() == before && Form1->isVisible(),
                 "after the refusals the window is open and still shows \"" +
                     Form1->ReturnLabel->text().toStdString() + "\"");
}

void CheckWindow() {
    platform::TApplication application;
    platform::Application->CreateForm(Form1);
    Form1->show();
    tally.Expect(QTest::qWaitForWindowExposed(Form1), "the window opens offscreen");
    CheckClickedCommands();
    CheckRejectedText();
    CheckRefusedAccess();
}

}  // namespace

int main() {
    if (!guest::RunningInTestGuest()) {
        std::fputs("lpt_guest_checks: not inside the test guest; doing nothing\n", stderr);
        return 2;
    }
    try {
        CheckStartUp();
        CheckRoundTrips();
        CheckNoSystemCallPerAccess();
        CheckWindow();
        Mark(TraceMark::End);
    } catch (const platform::Exception& exception) {
        tally.Expect(false, "unexpected exception: " + exception.Message().toStdString());
    }
    std::printf("trace marks: %d actions\n", markedActions);
    return tally.Close();
}
