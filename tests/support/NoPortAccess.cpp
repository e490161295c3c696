// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "NoPortAccess.h"

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <cstdint>
#include <optional>

#include "Capabilities.h"
#include "PortAccess.h"

namespace {

// One capability set of this process ("CapEff", say), as /proc/self/status shows it.
std::optional<std::uint64_t> CapabilitySet(const char* name) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray prefix = QByteArray(name) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (!line.startsWith(prefix)) continue;
        bool parsed = false;
        const std::uint64_t set = line.mid(prefix.size()).trimmed().toULongLong(&parsed, 16);
        if (parsed) return set;
    }
    return std::nullopt;
}

}  // namespace

bool HoldsNoCapability() {
    for (const char* set : {"CapInh", "CapPrm", "CapEff", "CapAmb"}) {
        if (CapabilitySet(set) != std::uint64_t{0}) return false;
    }
    return true;
}

bool HoldsCapSysRawio() {
    constexpr std::uint64_t kCapSysRawio = 1ULL << 17;
    const std::optional<std::uint64_t> effective = CapabilitySet("CapEff");
    return effective && (*effective & kCapSysRawio) != 0;
}

bool LoseAllPortAccess() {
    portaccess::RevokePortAccess(888);
    portaccess::DropPrivilegesForGood();
    return HoldsNoCapability();
}

bool BecomeUserWithCapSysRawioPermitted(uid_t user) {
    // Kept across the change of uid, the permitted set; the effective set is cleared.
    if (prctl(PR_SET_KEEPCAPS, 1, 0, 0, 0) != 0 || setresuid(user, user, user) != 0) return false;
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct permittedOnly[_LINUX_CAPABILITY_U32S_3]{};
    permittedOnly[CAP_SYS_RAWIO / 32].permitted = 1U << (CAP_SYS_RAWIO % 32);
    return syscall(SYS_capset, &header, permittedOnly) == 0 && CapabilitySet("CapEff") == 0U &&
           CapabilitySet("CapPrm") == std::uint64_t{1} << CAP_SYS_RAWIO;
}
