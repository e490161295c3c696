// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <utility>

namespace platform {

// Every failure the program reports is one of these; the application object shows its message.
class Exception {
public:
    explicit Exception(QString message) : message_(std::move(message)) {}
    virtual ~Exception() = default;

    const QString& Message() const noexcept { return message_; }

private:
    QString message_;
};

// A text that is not a number, or a message too long to format.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// The system refused access to an I/O port.
class EPrivilege : public Exception {
public:
    EPrivilege() : Exception(QStringLiteral("Privileged instruction")) {}
};

// A deliberate, silent abandonment of a command: the application object shows nothing for it.
class EAbort : public Exception {
public:
    using Exception::Exception;
};

}  // namespace platform
