// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include "TForm.h"

namespace {

TEST(ClientSizeInsideFrame, KeepsTheOuterSizeUnlessThatWouldCutAControl) {
    const QSize outer(239, 195);
    const QSize controls(217, 165);
    const struct {
        const char* frame_name;
        QSize frame;
        QSize expected;
    } cases[] = {
        {"no window manager", {0, 0}, {239, 195}},
        {"openbox", {2, 25}, {237, 170}},
        {"exactly the controls", {22, 30}, {217, 165}},
        {"a title bar too tall", {6, 33}, {233, 165}},
        {"a frame with a wide shadow", {76, 97}, {217, 165}},
        {"a frame larger than the window", {300, 400}, {217, 165}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(platform::ClientSizeInsideFrame(outer, c.frame, controls), c.expected)
            << c.frame_name;
    }
}

}  // namespace
