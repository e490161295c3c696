// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Memory taken by failing clicks: the resident size after the 1,000th and after the 10,000th,
// once every path has been taken at least once. Prints the growth between them and fails when
// it is over 1 MB.
#include <unistd.h>

#include <QFile>
#include <QtTest>
#include <cstdio>

#include "FailingClicks.h"
#include "HangBound.h"
#include "RecordingPort.h"
#include "TApplication.h"
#include "Unit1.h"

namespace {

constexpr int kWarmClicks = 1'000;
constexpr int kAllClicks = 10'000;
constexpr long long kAllowedGrowthBytes = 1'000'000;

// Resident set size, from the second field of /proc/self/statm, in pages.
long long ResidentBytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() < 2 ? -1 : fields[1].toLongLong() * sysconf(_SC_PAGESIZE);
}

// Runs clicks from `first` to `last`; false, with the click reported, when one shows the wrong box.
bool RunClicks(int first, int last) {
    for (int click = first; click <= last; ++click) {
        const std::vector<ErrorBoxSeen> boxes = failing_clicks::Click(click);
        if (boxes.size() != 1 || boxes[0].text != failing_clicks::ExpectedMessage(click)) {
            std::fprintf(stderr, "click %d did not show its one error box\n", click);
            return false;
        }
    }
    return true;
}

// The offscreen platform warns at every box it opens; ten thousand of those would hide the figure.
QtMessageHandler defaultMessageHandler = nullptr;

void DropOffscreenSizeHintWarnings(QtMsgType type, const QMessageLogContext& context,
                                   const QString& message) {
    if (message == QStringLiteral("This plugin does not support propagateSizeHints()")) return;
    defaultMessageHandler(type, context, message);
}

}  // namespace

int main() {
    // A measurement, not a person's session: no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    defaultMessageHandler = qInstallMessageHandler(DropOffscreenSizeHintWarnings);
    platform::TApplication application;
    recording_port::Reset();
    platform::Application->CreateForm(Form1);
    Form1->show();
    if (!QTest::qWaitForWindowExposed(Form1, kHangBoundMilliseconds)) return 1;

    if (!RunClicks(1, kWarmClicks)) return 1;
    const long long warm = ResidentBytes();
    if (!RunClicks(kWarmClicks + 1, kAllClicks)) return 1;
    const long long all = ResidentBytes();
    if (warm < 0 || all < 0) {
        std::fprintf(stderr, "cannot read /proc/self/statm\n");
        return 1;
    }

    const long long growth = all - warm;
    std::printf(
        "memory growth from click %d to click %d: %lld bytes (resident %lld -> %lld); "
        "allowed %lld\n",
        kWarmClicks, kAllClicks, growth, warm, all, kAllowedGrowthBytes);
    return growth <= kAllowedGrowthBytes ? 0 : 1;
}
