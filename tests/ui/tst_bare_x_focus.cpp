// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The window on an X server with no window manager: it takes the keyboard focus itself when it
// is first shown, so that keys typed on the keyboard reach it, and so does each error box. What X
// reports is checked, not Qt's idea of the active window, which can be right while X sends keys
// nowhere. Keys come through XTEST, as from a keyboard.
#include <QLineEdit>
#include <QProcess>
#include <QtTest>

#include "Form1Fixture.h"
#include "HangBound.h"
#include "RecordingPort.h"
#include "TApplication.h"
#include "TestMain.h"
#include "Unit1.h"

namespace {

QString Xdotool(const QStringList& arguments) {
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), arguments);
    xdotool.waitForFinished();
    return QString::fromLatin1(xdotool.readAllStandardOutput()).trimmed();
}

// The window that X gives the keyboard's input to, or "" for none or PointerRoot.
QString FocusedXWindow() { return Xdotool({QStringLiteral("getwindowfocus")}); }

QString XWindowOf(QWidget* window) { return QString::number(window->winId()); }

void TypeKeys(const QStringList& keys) { Xdotool(QStringList{QStringLiteral("key")} + keys); }

}  // namespace

class TestBareXFocus : public QObject {
    Q_OBJECT

private slots:
    void init() {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        recording_port::Reset();
        // The pointer stays off the window: X must not give it the keys through the pointer.
        Xdotool({QStringLiteral("mousemove"), QStringLiteral("0"), QStringLiteral("0")});
        QVERIFY(OpenForm1());
    }

    void cleanup() { CloseForm1(); }

    void theWindowHasTheKeyboardAndTabReachesTheValueBox() {
        QTRY_COMPARE_WITH_TIMEOUT(FocusedXWindow(), XWindowOf(Form1), kHangBoundMilliseconds);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), Form1->GetButton,
                                  kHangBoundMilliseconds);
        TypeKeys({QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("5")});
        QTRY_COMPARE_WITH_TIMEOUT(Form1->SetEdit->text(), QStringLiteral("5"),
                                  kHangBoundMilliseconds);
    }

    void anErrorBoxTakesTheKeyboardAndGivesItBack() {
        QTRY_COMPARE_WITH_TIMEOUT(FocusedXWindow(), XWindowOf(Form1), kHangBoundMilliseconds);
        recording_port::RefuseAccess(true);
        QString boxWindow;
        QString focusWhileOpen;
        QTimer watcher;
        watcher.setInterval(50);
        connect(&watcher, &QTimer::timeout, [&] {
            QWidget* box = QApplication::activeModalWidget();
            if (box == nullptr) return;
            boxWindow = XWindowOf(box);
            focusWhileOpen = FocusedXWindow();
            if (focusWhileOpen == boxWindow) {
                watcher.stop();
                TypeKeys({QStringLiteral("Return")});  // only a box with the keyboard closes
            }
        });
        watcher.start();
        TypeKeys({QStringLiteral("Tab"), QStringLiteral("space")});  // Set Value
        QTRY_VERIFY_WITH_TIMEOUT(!boxWindow.isEmpty(), kHangBoundMilliseconds);
        QTRY_COMPARE_WITH_TIMEOUT(focusWhileOpen, boxWindow, kHangBoundMilliseconds);
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeModalWidget() == nullptr,
                                 kHangBoundMilliseconds);
        QTRY_COMPARE_WITH_TIMEOUT(FocusedXWindow(), XWindowOf(Form1), kHangBoundMilliseconds);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), Form1->SetButton,
                                  kHangBoundMilliseconds);
    }

    // Only the first show takes the keyboard: shown again, after another window of the program
    // took it, the window leaves it there.
    void aWindowShownAgainLeavesTheKeyboardWhereItIs() {
        QTRY_COMPARE_WITH_TIMEOUT(FocusedXWindow(), XWindowOf(Form1), kHangBoundMilliseconds);
        Form1->hide();
        QLineEdit other;
        other.setGeometry(600, 50, 100, 30);
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other, kHangBoundMilliseconds));
        other.activateWindow();
        QTRY_COMPARE_WITH_TIMEOUT(FocusedXWindow(), XWindowOf(&other), kHangBoundMilliseconds);
        Form1->show();
        // Qt asks for the focus once X has mapped the window, before it is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(Form1, kHangBoundMilliseconds));
        QCoreApplication::processEvents();
        QCOMPARE(FocusedXWindow(), XWindowOf(&other));
        const QString valueBefore = Form1->SetEdit->text();
        TypeKeys({QStringLiteral("5")});
        QTRY_COMPARE_WITH_TIMEOUT(other.text(), QStringLiteral("5"), kHangBoundMilliseconds);
        QCOMPARE(Form1->SetEdit->text(), valueBefore);
    }
};

LPT1IO_TEST_MAIN(TestBareXFocus)

#include "tst_bare_x_focus.moc"
