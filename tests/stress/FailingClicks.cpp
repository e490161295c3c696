// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "FailingClicks.h"

#include <QtTest>

#include "ConversionMessage.h"
#include "RecordingPort.h"
#include "Unit1.h"

namespace failing_clicks {
namespace {

bool RefusesThePort(int number) { return number % 2 == 0; }

QString RejectedText(int number) { return QStringLiteral("%1 z").arg(number); }

}  // namespace

std::vector<ErrorBoxSeen> Click(int number) {
    recording_port::RefuseAccess(RefusesThePort(number));
    Form1->SetEdit->setText(RefusesThePort(number) ? QStringLiteral("$A5") : RejectedText(number));
    QPushButton* button = number % 4 == 0 ? Form1->GetButton : Form1->SetButton;
    return ClickClosingErrorBoxes(button);
}

QString ExpectedMessage(int number) {
    if (RefusesThePort(number)) return QStringLiteral("Privileged instruction.");
    return NotAValidInteger(RejectedText(number)) + u'.';
}

}  // namespace failing_clicks
