// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Measures one start of a windowed program on $DISPLAY: the time from launching it to the first
// frame that fills its whole window on the screen, as the X server's DAMAGE extension reports it,
// and its peak memory (VmHWM) at that moment. Prints "<microseconds> <peak kB>".
// Usage: startup_probe [--trace] [--snapshot FILE.ppm] PROGRAM [ARGUMENT...]
//   --trace      every map and damage event, with its time, on stderr
//   --snapshot   the window as it is on the screen at the end point, as a binary PPM
// Assumes no window manager: the program's window is mapped as a child of the root window.
#include <fcntl.h>
#include <linux/capability.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Five minutes: only a window that never comes takes that long, however busy the machine.
constexpr long long kTimeoutMicroseconds = 300'000'000;

pid_t child = 0;

void Stop(pid_t pid);

[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "startup_probe: %s\n", message.c_str());
    if (child > 0) Stop(child);
    std::exit(1);
}

long long NowMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1'000'000LL + now.tv_nsec / 1000;
}

template <typename Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply>
Owned<Reply> Own(Reply* reply) {
    return Owned<Reply>(reply, &std::free);
}

bool HoldsRawIo() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &header, data) != 0) return true;
    const unsigned bit = 1U << (CAP_SYS_RAWIO % 32);
    return ((data[CAP_SYS_RAWIO / 32].effective | data[CAP_SYS_RAWIO / 32].permitted) & bit) != 0;
}

// In the child, before exec: the program must never be able to reach a port on this machine, so
// it starts without CAP_SYS_RAWIO and cannot gain it from the binary's file capabilities.
void GiveUpPortAccess() {
    const bool root = geteuid() == 0;
    if (prctl(PR_CAPBSET_DROP, CAP_SYS_RAWIO, 0, 0, 0) != 0 && (root || HoldsRawIo())) {
        std::perror("startup_probe: cannot drop CAP_SYS_RAWIO");
        std::abort();
    }
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    bool cleared = syscall(SYS_capget, &header, data) == 0;
    data[0].inheritable = data[1].inheritable = 0;
    cleared = cleared && syscall(SYS_capset, &header, data) == 0;
    if (!cleared && root) std::abort();
    prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0);
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) std::abort();
}

pid_t Launch(char* argv[]) {
    const pid_t pid = fork();
    if (pid < 0) Fail(std::string("fork: ") + std::strerror(errno));
    if (pid == 0) {
        GiveUpPortAccess();
        // Our stdout carries the result line alone.
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, STDOUT_FILENO);
        execvp(argv[0], argv);
        std::fprintf(stderr, "startup_probe: cannot run %s: %s\n", argv[0], std::strerror(errno));
        _exit(127);
    }
    return pid;
}

void Stop(pid_t pid) {
    child = 0;
    kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        usleep(10'000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

long PeakKilobytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return -1;
}

xcb_atom_t Atom(xcb_connection_t* x, const char* name) {
    auto reply =
        Own(xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, std::strlen(name), name), nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// Whether `window` belongs to process `pid`, by the _NET_WM_PID that Qt sets on its windows.
bool OwnedBy(xcb_connection_t* x, xcb_window_t window, xcb_atom_t netWmPid, pid_t pid) {
    auto reply = Own(xcb_get_property_reply(
        x, xcb_get_property(x, 0, window, netWmPid, XCB_ATOM_CARDINAL, 0, 1), nullptr));
    return reply && xcb_get_property_value_length(reply.get()) == 4 &&
           *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get())) ==
               static_cast<std::uint32_t>(pid);
}

// The part of a rectangle on the screen that has been drawn at least once.
class Coverage {
public:
    explicit Coverage(xcb_rectangle_t area)
        : area_(area), drawn_(std::size_t{area.width} * area.height) {}

    void Add(const xcb_rectangle_t& r) {
        const int left = std::max<int>(r.x, area_.x);
        const int top = std::max<int>(r.y, area_.y);
        const int right = std::min(r.x + r.width, area_.x + area_.width);
        const int bottom = std::min(r.y + r.height, area_.y + area_.height);
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                auto& pixel = drawn_[std::size_t(y - area_.y) * area_.width + (x - area_.x)];
                covered_ += !pixel;
                pixel = 1;
            }
        }
    }
    bool Full() const { return covered_ == drawn_.size(); }
    const xcb_rectangle_t& Area() const { return area_; }

private:
    xcb_rectangle_t area_;
    std::vector<unsigned char> drawn_;
    std::size_t covered_ = 0;
};

void Snapshot(xcb_connection_t* x, xcb_window_t root, const xcb_rectangle_t& r, const char* path) {
    auto image = Own(xcb_get_image_reply(
        x, xcb_get_image(x, XCB_IMAGE_FORMAT_Z_PIXMAP, root, r.x, r.y, r.width, r.height, ~0U),
        nullptr));
    if (!image || xcb_get_image_data_length(image.get()) != 4 * r.width * r.height)
        Fail("cannot read the screen (a 24-bit screen is expected)");
    const std::uint8_t* bgrx = xcb_get_image_data(image.get());
    std::ofstream ppm(path, std::ios::binary);
    ppm << "P6\n" << r.width << ' ' << r.height << "\n255\n";
    for (int i = 0; i < r.width * r.height; ++i) {
        const char rgb[3] = {char(bgrx[4 * i + 2]), char(bgrx[4 * i + 1]), char(bgrx[4 * i])};
        ppm.write(rgb, 3);
    }
    if (!ppm) Fail(std::string("cannot write ") + path);
}

struct Display {
    xcb_connection_t* x;
    xcb_window_t root;
    std::uint8_t damageNotify;
    xcb_atom_t netWmPid;
};

// Watches every drawing on the screen, one event per rectangle, and every window mapped on the
// root window, where the program's window appears.
Display Watch() {
    int screenNumber = 0;
    xcb_connection_t* x = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(x)) Fail("cannot connect to the X server on $DISPLAY");
    fcntl(xcb_get_file_descriptor(x), F_SETFD, FD_CLOEXEC);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(x));
    for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&screens);
    const xcb_window_t root = screens.data->root;

    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(x, &xcb_damage_id);
    if (!damage || !damage->present) Fail("the X server has no DAMAGE extension");
    if (!Own(xcb_damage_query_version_reply(x, xcb_damage_query_version(x, 1, 1), nullptr)))
        Fail("the DAMAGE extension does not answer");

    const std::uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x, root, XCB_CW_EVENT_MASK, &events);
    xcb_damage_create(x, xcb_generate_id(x), root, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    const xcb_atom_t netWmPid = Atom(x, "_NET_WM_PID");  // also waits for the requests above
    // Creating the damage object reports the whole screen at once: none of it is the program's.
    while (auto event = Own(xcb_poll_for_event(x))) {
    }
    return {x, root, std::uint8_t(damage->first_event + XCB_DAMAGE_NOTIFY), netWmPid};
}

// Handles one event; returns whether it completes the first frame that covers the window.
bool Handle(const Display& display, const xcb_generic_event_t& event, pid_t pid,
            std::unique_ptr<Coverage>& window, long long sinceStart, bool trace) {
    const std::uint8_t type = event.response_type & 0x7f;
    if (type == 0) {
        Fail("X error " +
             std::to_string(reinterpret_cast<const xcb_generic_error_t&>(event).error_code));
    }
    if (type == XCB_MAP_NOTIFY && !window) {
        const xcb_window_t mapped = reinterpret_cast<const xcb_map_notify_event_t&>(event).window;
        if (trace) std::fprintf(stderr, "%9lld map 0x%x\n", sinceStart, mapped);
        if (!OwnedBy(display.x, mapped, display.netWmPid, pid)) return false;
        auto geometry =
            Own(xcb_get_geometry_reply(display.x, xcb_get_geometry(display.x, mapped), nullptr));
        if (!geometry) return false;
        const int border = geometry->border_width;
        window = std::make_unique<Coverage>(xcb_rectangle_t{std::int16_t(geometry->x + border),
                                                            std::int16_t(geometry->y + border),
                                                            geometry->width, geometry->height});
        if (trace) {
            std::fprintf(stderr, "          window %ux%u+%d+%d\n", geometry->width,
                         geometry->height, geometry->x, geometry->y);
        }
    } else if (type == display.damageNotify) {
        const xcb_rectangle_t& r = reinterpret_cast<const xcb_damage_notify_event_t&>(event).area;
        if (trace) {
            std::fprintf(stderr, "%9lld damage %ux%u+%d+%d\n", sinceStart, r.width, r.height, r.x,
                         r.y);
        }
        if (!window) return false;
        window->Add(r);
        return window->Full();
    }
    return false;
}

}  // namespace

int main(int argc, char* argv[]) {
    bool trace = false;
    const char* snapshot = nullptr;
    int first = 1;
    for (; first < argc && argv[first][0] == '-'; ++first) {
        if (std::strcmp(argv[first], "--trace") == 0) {
            trace = true;
        } else if (std::strcmp(argv[first], "--snapshot") == 0 && first + 1 < argc) {
            snapshot = argv[++first];
        } else {
            break;
        }
    }
    if (first >= argc)
        Fail("usage: startup_probe [--trace] [--snapshot FILE.ppm] PROGRAM [ARG...]");
    const std::string name = argv[first];

    const Display display = Watch();
    const long long start = NowMicroseconds();
    const pid_t pid = child = Launch(argv + first);

    std::unique_ptr<Coverage> window;
    long long end = -1;
    while (end < 0) {
        while (auto event = Own(xcb_poll_for_event(display.x))) {
            const long long now = NowMicroseconds();
            if (Handle(display, *event, pid, window, now - start, trace)) {
                end = now;
                break;
            }
        }
        if (end >= 0) break;
        if (xcb_connection_has_error(display.x)) Fail("lost the X server");
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            child = 0;
            Fail(name + " ended before it showed a window (status " + std::to_string(status) + ")");
        }
        const long long left = start + kTimeoutMicroseconds - NowMicroseconds();
        if (left <= 0) {
            Fail("no frame from " + name + " within 5 minutes" +
                 (window ? " (its window was mapped but never drawn whole)" : ""));
        }
        pollfd fd{xcb_get_file_descriptor(display.x), POLLIN, 0};
        poll(&fd, 1, int(std::min(left / 1000 + 1, 50LL)));
    }

    const long peak = PeakKilobytes(pid);
    if (snapshot) Snapshot(display.x, display.root, window->Area(), snapshot);
    Stop(pid);
    xcb_disconnect(display.x);
    if (peak < 0) Fail("no VmHWM for " + name);
    std::printf("%lld %ld\n", end - start, peak);
    return 0;
}
