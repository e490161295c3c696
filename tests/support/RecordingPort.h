// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDebug>
#include <cstdint>
#include <vector>

// Stands in for the real port access in tests: records every access instead of touching
// hardware, and can be told to refuse access or what a read returns.
namespace recording_port {

enum class Direction { Out, In };

struct Access {
    Direction direction;
    std::uint16_t port;
    std::uint8_t value;

    bool operator==(const Access&) const = default;
};

// Forgets every access, allows access again and makes reads return 0.
void Reset();
void RefuseAccess(bool refuse);
void SetInputByte(std::uint8_t value);
const std::vector<Access>& Accesses();

inline Access Out(std::uint16_t port, std::uint8_t value) { return {Direction::Out, port, value}; }
inline Access In(std::uint16_t port, std::uint8_t value) { return {Direction::In, port, value}; }

// As a failing comparison shows it: Out(888, 0xa5).
QDebug operator<<(QDebug debug, const Access& access);

}  // namespace recording_port
