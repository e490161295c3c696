// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "CommandChecks.h"

#include <QPushButton>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "ErrorBoxes.h"
#include "TraceMarks.h"
#include "Unit1.h"

namespace guest {
namespace {

constexpr std::uint16_t kLpt1Data = 888;

// Pads to two digits but does not cut wider values: the -1 that CheckRoundTrips starts from gives
// 0xffffffff, ten characters, which fits the buffer with its NUL.
std::string Hex(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%02x", value);
    return text;
}

std::string Shown(const std::vector<ErrorBoxSeen>& boxes) {
    std::string shown;
    for (const ErrorBoxSeen& box : boxes) shown += " [" + box.text.toStdString() + "]";
    return boxes.empty() ? " no error box" : shown;
}

}  // namespace

// Calls the form's port functions directly, without its widgets. The values written are 16 bits
// wide and the byte expected back is their low eight bits: 256 is 0x100 and gives 0x00, -1 gives
// 0xFF, and 300 is 0x12C and gives 0x2C.
void CheckRoundTrips(CheckTally& tally) {
    const struct {
        std::int16_t written;
        int readBack;
    } cases[] = {{0x01, 0x01}, {0x02, 0x02}, {0x04, 0x04}, {0x08, 0x08}, {0x10, 0x10},
                 {0x20, 0x20}, {0x40, 0x40}, {0x80, 0x80}, {0x00, 0x00}, {0xFF, 0xFF},
                 {0xA5, 0xA5}, {256, 0x00},  {-1, 0xFF},   {300, 0x2C}};
    // Each expected value differs from the one before, so a write that went nowhere shows.
    for (const auto& c : cases) {
        // No expected value is -1, so a read that assigns nothing fails the check instead of
        // passing on a leftover.
        int read = -1;
        Marked(tally, TraceMark::OneWrite, [&] { TForm1::WritePortByte(kLpt1Data, c.written); });
        Marked(tally, TraceMark::OneRead, [&] { read = TForm1::ReadPortByte(kLpt1Data); });
        tally.Expect(read == c.readBack, "WritePortByte(888, " + std::to_string(c.written) +
                                             ") then ReadPortByte(888) gives " + Hex(read) +
                                             ", expected " + Hex(c.readBack));
    }
}

// Goes through the widgets: text in the edit, a click on each button, the result in the label. The
// label is expected in decimal however the number was typed, so $A5 shows as 165, and 300 keeps
// only its low byte, 300 - 256 = 44.
void CheckClickedCommands(CheckTally& tally) {
    const struct {
        const char* typed;
        const char* shown;
    } cases[] = {{"0", "0"}, {"300", "44"}, {"$A5", "165"}};
    for (const auto& c : cases) {
        Form1->SetEdit->setText(QString::fromLatin1(c.typed));
        std::vector<ErrorBoxSeen> setBoxes, getBoxes;
        Marked(tally, TraceMark::OneWrite,
               [&] { setBoxes = ClickClosingErrorBoxes(Form1->SetButton); });
        Marked(tally, TraceMark::OneRead,
               [&] { getBoxes = ClickClosingErrorBoxes(Form1->GetButton); });
        const QString label = Form1->ReturnLabel->text();
        tally.Expect(setBoxes.empty() && getBoxes.empty() && label == QString::fromLatin1(c.shown),
                     std::string("Set Value with \"") + c.typed + "\", then Get shows \"" +
                         label.toStdString() + "\", expected \"" + c.shown + "\";" +
                         Shown(setBoxes) + ";" + Shown(getBoxes));
    }
}

// Needs a label that already shows the port's byte, as the last Get of CheckClickedCommands leaves
// it: the rejected text must not reach the port, so Get reads that same byte again. A different
// byte written to the port in between would change the label and fail the last check.
void CheckRejectedText(CheckTally& tally) {
    const QString before = Form1->ReturnLabel->text();
    Form1->SetEdit->setText(QStringLiteral("abc"));
    std::vector<ErrorBoxSeen> setBoxes, getBoxes;
    Marked(tally, TraceMark::NoAccess,
           [&] { setBoxes = ClickClosingErrorBoxes(Form1->SetButton); });
    Marked(tally, TraceMark::OneRead, [&] { getBoxes = ClickClosingErrorBoxes(Form1->GetButton); });
    // The size is tested first, so the first element is not read when no box appeared.
    tally.Expect(setBoxes.size() == 1 &&
                     setBoxes[0].text == QStringLiteral("'abc' is not a valid integer value."),
                 "Set Value with \"abc\" shows" + Shown(setBoxes));
    tally.Expect(getBoxes.empty() && Form1->ReturnLabel->text() == before,
                 "then Get still shows \"" + Form1->ReturnLabel->text().toStdString() +
                     "\", expected \"" + before.toStdString() + "\";" + Shown(getBoxes));
}

void CheckEveryClickRefused(CheckTally& tally, int rounds) {
    const QString before = Form1->ReturnLabel->text();
    // A valid number, so that Set gets past the conversion and its box can only be about the
    // refused port access.
    Form1->SetEdit->setText(QStringLiteral("7"));
    for (int round = 0; round < rounds; ++round) {
        for (QPushButton* button : {Form1->SetButton, Form1->GetButton}) {
            std::vector<ErrorBoxSeen> boxes;
            Marked(tally, TraceMark::NoAccess, [&] { boxes = ClickClosingErrorBoxes(button); });
            tally.Expect(
                boxes.size() == 1 && boxes[0].text == QStringLiteral("Privileged instruction."),
                "refused " + button->text().toStdString() + " shows" + Shown(boxes));
        }
    }
    tally.Expect(Form1->ReturnLabel->text() == before && Form1->isVisible(),
                 "after the refusals the window is open and still shows \"" +
                     Form1->ReturnLabel->text().toStdString() + "\"");
}

}  // namespace guest
