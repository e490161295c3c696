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
        QTRY_COMPARE(FocusedXWindow(), XWindowOf(Form1));
        QTRY_COMPARE(QApplication::focusWidget(), Form1->GetButton);
        TypeKeys({QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("5")});
        QTRY_COMPARE(Form1->SetEdit->text(), QStringLiteral("5"));
    }

    void anErrorBoxTakesTheKeyboardAndGivesItBack() {
        QTRY_COMPARE(FocusedXWindow(), XWindowOf(Form1));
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
        QTRY_VERIFY(!boxWindow.isEmpty());
        QTRY_COMPARE(focusWhileOpen, boxWindow);
        QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
        QTRY_COMPARE(FocusedXWindow(), XWindowOf(Form1));
        QTRY_COMPARE(QApplication::focusWidget(), Form1->SetButton);
    }

    // Only the first show takes the keyboard: shown again, after another window of the program
    // took it, the window leaves it there.
    void aWindowShownAgainLeavesTheKeyboardWhereItIs() {
        QTRY_COMPARE(FocusedXWindow(), XWindowOf(Form1));
        Form1->hide();
        QLineEdit other;
        other.setGeometry(600, 50, 100, 30);
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        other.activateWindow();
        QTRY_COMPARE(FocusedXWindow(), XWindowOf(&other));
        Form1->show();
        // Qt asks for the focus once X has mapped the window, before it is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(Form1));
        QCoreApplication::processEvents();
        QCOMPARE(FocusedXWindow(), XWindowOf(&other));
        const QString valueBefore = Form1->SetEdit->text();
        TypeKeys({QStringLiteral("5")});
        QTRY_COMPARE(other.text(), QStringLiteral("5"));
        QCOMPARE(Form1->SetEdit->text(), valueBefore);
    }
};

LPT1IO_TEST_MAIN(TestBareXFocus)

#include "tst_bare_x_focus.moc"
