// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Ten thousand failing clicks in one process, then one that works: every box says what it
// should, nothing is left behind, and the last write is right. The sanitizer build runs this
// under LeakSanitizer; bench/stress measures the memory it takes.
#include <QtTest>

#include "FailingClicks.h"
#include "Form1Fixture.h"
#include "RecordingPort.h"
#include "TApplication.h"
#include "TestMain.h"
#include "Unit1.h"

class TestLongRun : public QObject {
    Q_OBJECT

private slots:
    void init() {
        recording_port::Reset();
        QVERIFY(OpenForm1());
    }

    void cleanup() { CloseForm1(); }

    void tenThousandFailingClicksThenAWriteThatWorks() {
        const qsizetype windowsBefore = QApplication::topLevelWidgets().size();
        for (int click = 1; click <= 10'000; ++click) {
            const std::vector<ErrorBoxSeen> boxes = failing_clicks::Click(click);
            QVERIFY2(boxes.size() == 1, qPrintable(QStringLiteral("click %1").arg(click)));
            QCOMPARE(boxes[0].text, failing_clicks::ExpectedMessage(click));
        }
        QVERIFY(recording_port::Accesses().empty());
        // Every box is gone: closed boxes are destroyed, not merely hidden.
        QCOMPARE(QApplication::topLevelWidgets().size(), windowsBefore);

        recording_port::RefuseAccess(false);
        Form1->SetEdit->setText(QStringLiteral("-347"));
        QVERIFY(ClickClosingErrorBoxes(Form1->SetButton).empty());
        QCOMPARE(recording_port::Accesses(),
                 std::vector<recording_port::Access>{recording_port::Out(888, 0xA5)});
    }
};

LPT1IO_TEST_MAIN(TestLongRun)

#include "tst_long_run.moc"
