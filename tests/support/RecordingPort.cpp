// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "RecordingPort.h"

#include "Exception.h"
#include "PortAccess.h"

namespace recording_port {
namespace {

std::vector<Access> accesses;
bool refused = false;
std::uint8_t inputByte = 0;

}  // namespace

void Reset() {
    accesses.clear();
    refused = false;
    inputByte = 0;
}

void RefuseAccess(bool refuse) { refused = refuse; }
void SetInputByte(std::uint8_t value) { inputByte = value; }
const std::vector<Access>& Accesses() { return accesses; }

QDebug operator<<(QDebug debug, const Access& access) {
    const QDebugStateSaver saver(debug);
    debug.nospace() << (access.direction == Direction::Out ? "Out(" : "In(") << access.port
                    << ", 0x" << Qt::hex << int(access.value) << ')';
    return debug;
}

}  // namespace recording_port

namespace portaccess {

void OutPortByte(std::uint16_t port, std::uint8_t value) {
    if (recording_port::refused) throw platform::EPrivilege();
    recording_port::accesses.push_back(recording_port::Out(port, value));
}

std::uint8_t InPortByte(std::uint16_t port) {
    if (recording_port::refused) throw platform::EPrivilege();
    recording_port::accesses.push_back(recording_port::In(port, recording_port::inputByte));
    return recording_port::inputByte;
}

}  // namespace portaccess
