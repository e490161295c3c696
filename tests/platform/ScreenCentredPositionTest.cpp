// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include "TForm.h"

namespace {

TEST(ScreenCentredPosition, CentresTheOuterSizeAndNeverGoesOffTheTopLeft) {
    const QSize window(239, 195);
    const struct {
        QRect screen;
        QPoint expected;
    } cases[] = {
        {QRect(0, 0, 1024, 768), QPoint(392, 286)},
        {QRect(0, 0, 1920, 1080), QPoint(840, 442)},
        {QRect(0, 0, 239, 195), QPoint(0, 0)},
        {QRect(0, 0, 200, 150), QPoint(0, 0)},
        {QRect(0, 0, 240, 100), QPoint(0, 0)},
        {QRect(1024, 0, 1280, 1024), QPoint(1024 + 520, 414)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.width() << "x" << c.screen.height());
        EXPECT_EQ(platform::ScreenCentredPosition(c.screen, window), c.expected);
    }
}

}  // namespace
