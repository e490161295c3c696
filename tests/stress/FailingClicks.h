// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <vector>

#include "ErrorBoxes.h"

// Failing clicks on the main window, Form1, for runs of thousands in one process. They alternate
// between a rejected text and a refused port: odd clicks press "Set Value" with a text that is
// not a number (a different one each time), even clicks find the port refused, on "Set Value"
// and on "Get" in turn. The recording port must be in place.
namespace failing_clicks {

// Presses the button for click `number` and closes every error box it opens.
std::vector<ErrorBoxSeen> Click(int number);

// What the one error box of click `number` must say.
QString ExpectedMessage(int number);

}  // namespace failing_clicks
