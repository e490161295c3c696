#include "NoPortAccess.h"

#include <QByteArray>
#include <QFile>

#include "Capabilities.h"
#include "PortAccess.h"

bool HoldsNoCapability() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return false;
    int emptySets = 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        for (const char* set : {"CapInh:", "CapPrm:", "CapEff:", "CapAmb:"}) {
            if (line.startsWith(set)) {
                if (line.mid(7).trimmed() != "0000000000000000") return false;
                ++emptySets;
            }
        }
    }
    return emptySets == 4;
}

bool LoseAllPortAccess() {
    platform::RevokePortAccess(888);
    platform::DropPrivilegesForGood();
    return HoldsNoCapability();
}
