// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The guard against a session bus autolaunched for the program must agree with libdbus on when
// a bus is there: wherever libdbus would find none, the guard disables it; wherever one is given
// or running, the guard leaves the address alone.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>

#include "SessionBus.h"

namespace {

enum class RuntimeFolder {
    None,               // XDG_RUNTIME_DIR unset
    Empty,              // a folder without a bus
    UsersSocket,        // bus: a socket the user owns, as a running user bus leaves it
    OtherUsersSocket,   // bus: a socket that another user owns
    LinkToUsersSocket,  // bus: a symbolic link to a socket the user owns
    FileNamedBus,       // bus: a plain file
};

struct BusCase {
    const char* name;
    std::optional<std::string> givenAddress;
    RuntimeFolder runtimeFolder;
    std::optional<std::string> expectedAddress;  // nullopt: still unset
};

const std::string kDisabled = "disabled:";

const BusCase kCases[] = {
    {"NoAddressNoRuntimeFolder", std::nullopt, RuntimeFolder::None, kDisabled},
    {"GivenAddressKept", "unix:path=/run/given/bus", RuntimeFolder::None,
     "unix:path=/run/given/bus"},
    {"GivenAddressKeptBesideARunningBus", "unix:path=/run/given/bus", RuntimeFolder::UsersSocket,
     "unix:path=/run/given/bus"},
    {"EmptyAddressIsNone", "", RuntimeFolder::None, kDisabled},
    {"EmptyAddressWithARunningBus", "", RuntimeFolder::UsersSocket, ""},
    {"RuntimeFolderWithoutABus", std::nullopt, RuntimeFolder::Empty, kDisabled},
    {"RunningUserBusUsed", std::nullopt, RuntimeFolder::UsersSocket, std::nullopt},
    {"OtherUsersSocketIsNoBus", std::nullopt, RuntimeFolder::OtherUsersSocket, kDisabled},
    {"LinkToASocketIsNoBus", std::nullopt, RuntimeFolder::LinkToUsersSocket, kDisabled},
    {"PlainFileIsNoBus", std::nullopt, RuntimeFolder::FileNamedBus, kDisabled},
};

void PrintTo(const BusCase& c, std::ostream* out) { *out << c.name; }

bool MakeSocket(const std::filesystem::path& path) {
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const bool bound = listener >= 0 && bind(listener, reinterpret_cast<const sockaddr*>(&address),
                                             sizeof address) == 0;
    if (listener >= 0) close(listener);  // the socket file stays, as a dead bus's would
    return bound;
}

class SessionBusGuard : public testing::TestWithParam<BusCase> {
protected:
    void SetUp() override {
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        unsetenv("XDG_RUNTIME_DIR");
        char pattern[] = "/tmp/session-bus-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        unsetenv("XDG_RUNTIME_DIR");
    }

    // Fills the runtime folder as the case asks and names it in XDG_RUNTIME_DIR.
    void Prepare(RuntimeFolder kind) {
        const std::filesystem::path bus = folder_ / "bus";
        switch (kind) {
            case RuntimeFolder::None:
                return;
            case RuntimeFolder::Empty:
                break;
            case RuntimeFolder::UsersSocket:
                ASSERT_TRUE(MakeSocket(bus));
                break;
            case RuntimeFolder::OtherUsersSocket:
                if (geteuid() != 0) GTEST_SKIP() << "only root can give a socket to another user";
                ASSERT_TRUE(MakeSocket(bus));
                ASSERT_EQ(lchown(bus.c_str(), getuid() + 1, static_cast<gid_t>(-1)), 0);
                break;
            case RuntimeFolder::LinkToUsersSocket:
                ASSERT_TRUE(MakeSocket(folder_ / "socket"));
                std::filesystem::create_symlink(folder_ / "socket", bus);
                break;
            case RuntimeFolder::FileNamedBus:
                ASSERT_TRUE(std::ofstream(bus).good());
                break;
        }
        setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
    }

    std::filesystem::path folder_;
};

TEST_P(SessionBusGuard, AgreesWithLibdbus) {
    const BusCase& c = GetParam();
    Prepare(c.runtimeFolder);
    if (IsSkipped() || HasFatalFailure()) return;
    if (c.givenAddress) setenv("DBUS_SESSION_BUS_ADDRESS", c.givenAddress->c_str(), 1);

    PreventSessionBusAutolaunch();

    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    EXPECT_EQ(address != nullptr ? std::optional<std::string>(address) : std::nullopt,
              c.expectedAddress);
}

INSTANTIATE_TEST_SUITE_P(Cases, SessionBusGuard, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<BusCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
