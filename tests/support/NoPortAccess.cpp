// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "NoPortAccess.h"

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
