// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include "ApplicationTitle.h"
#include "QStringPrinter.h"

namespace {

TEST(DefaultApplicationTitle, IsTheFileNameUpToItsFirstDotWithTheRestLowered) {
    const struct {
        const char16_t* path;
        const char16_t* title;
    } cases[] = {
        {u"LPTTEST.EXE", u"Lpttest"},          {u"/usr/bin/lpt1io", u"lpt1io"},
        {u"/opt/My.Tool.v2", u"My"},           {u"/dir.with.dots/prog", u"prog"},
        {u"/usr/bin/ÉCRAN", u"Écran"},         {u"/usr/bin/lpt1io.bin", u"lpt1io"},
        {u"/usr/bin/lowercase", u"lowercase"}, {u"/usr/bin/.hidden", u""},
    };
    for (const auto& c : cases) {
        const QString path = QString::fromUtf16(c.path);
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(platform::DefaultApplicationTitle(path), QString::fromUtf16(c.title));
    }
}

}  // namespace
