// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The window as a Wayland client, where the compositor places it and Qt draws its frame: it
// keeps its designed client size, every control stays inside it, and asking for what Wayland
// does not let a client do prints no warning. Run at Qt's scale 1, 2 and 1.5 (QT_SCALE_FACTOR),
// where the same client size is that many of the screen's pixels.
#include <QWindow>
#include <QtTest>

#include "ErrorBoxes.h"
#include "Form1Fixture.h"
#include "HangBound.h"
#include "RecordingPort.h"
#include "TApplication.h"
#include "TestMain.h"
#include "Unit1.h"

class TestWaylandWindow : public QObject {
    Q_OBJECT

private slots:
    void init() {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        recording_port::Reset();
        QVERIFY(OpenForm1());
    }

    void cleanup() { CloseForm1(); }

    void theWindowKeepsOneSizeThatHoldsEveryControl() {
        // The compositor configures the window after its first frame; give it time to change
        // the size, which it must not.
        QTest::qWait(500);
        const QByteArray scale = qgetenv("QT_SCALE_FACTOR");
        QCOMPARE(Form1->devicePixelRatioF(), scale.isEmpty() ? 1.0 : scale.toDouble());
        if (scale.isEmpty()) {
            QCOMPARE(Form1->size(), QSize(239, 195));
        } else {
            // Qt 6.4 rounds some scaled sizes on Wayland by itself (239x195 at scale 2 becomes
            // 240x196): the window must come out as a plain window of its designed size does.
            QWidget plain;
            plain.resize(239, 195);
            plain.show();
            QVERIFY(QTest::qWaitForWindowExposed(&plain, kHangBoundMilliseconds));
            QTest::qWait(500);
            QCOMPARE(Form1->size(), plain.size());
        }
        // Qt draws a frame around it: its platform window has margins, as the form reads them.
        // QWidget::frameGeometry() leaves them out on Wayland under Qt 6.11.
        QVERIFY(!Form1->windowHandle()->frameMargins().isNull());
        for (QWidget* control : Form1->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            QVERIFY2(Form1->rect().contains(control->geometry()),
                     qPrintable(control->objectName()));
        }
    }

    void anErrorBoxComesAndGoesWithoutAWarning() {
        recording_port::RefuseAccess(true);
        const std::vector<ErrorBoxSeen> boxes = ClickClosingErrorBoxes(Form1->GetButton);
        QCOMPARE(boxes.size(), 1u);
        QCOMPARE(boxes[0].text, QStringLiteral("Privileged instruction."));
    }
};

LPT1IO_TEST_MAIN(TestWaylandWindow)

#include "tst_wayland_window.moc"
