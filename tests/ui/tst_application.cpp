// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The application object: how it creates forms and how it handles a command's failure.
#include <QtTest>
#include <stdexcept>

#include "ErrorBoxes.h"
#include "HangBound.h"
#include "TApplication.h"
#include "TestMain.h"

using platform::Application;

namespace {

// Forms that report what their constructor could see.
struct ProbeForm : QWidget {
    static inline ProbeForm* reference = nullptr;
    static inline bool referenceWasThis = false;

    ProbeForm() { referenceWasThis = reference == this; }
};

struct FailingForm : QWidget {
    static inline FailingForm* reference = nullptr;
    static inline bool referenceWasSet = false;

    FailingForm() {
        referenceWasSet = reference != nullptr;
        throw platform::Exception(QStringLiteral("cannot build"));
    }
};

}  // namespace

class TestApplication : public QObject {
    Q_OBJECT

private slots:
    void init() {
        // Each test must leave no box of its own open for the next one.
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }

    // Runs first of the form tests: the first form created becomes the main form.
    void createFormFillsTheReferenceBeforeConstructionAndMakesTheFirstMain() {
        QVERIFY(Application->MainForm() == nullptr);
        Application->CreateForm(ProbeForm::reference);
        QVERIFY(ProbeForm::reference != nullptr);
        QVERIFY(ProbeForm::referenceWasThis);
        QCOMPARE(Application->MainForm(), ProbeForm::reference);

        ProbeForm* second = nullptr;
        Application->CreateForm(second);
        QVERIFY(second != nullptr && second != ProbeForm::reference);
        QCOMPARE(Application->MainForm(), ProbeForm::reference);
    }

    void createFormEmptiesTheReferenceWhenConstructionFails() {
        QVERIFY_THROWS_EXCEPTION(platform::Exception,
                                 Application->CreateForm(FailingForm::reference));
        QVERIFY(FailingForm::referenceWasSet);
        QVERIFY(FailingForm::reference == nullptr);
    }

    void dispatchShowsAnExceptionAndGoesOn_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << "Privileged instruction"
                               << "Privileged instruction.";
        QTest::newRow("already ends in a period") << "Done."
                                                  << "Done..";
        QTest::newRow("empty") << ""
                               << ".";
    }

    void dispatchShowsAnExceptionAndGoesOn() {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        bool ranAfter = false;
        const std::vector<ErrorBoxSeen> boxes = CloseErrorBoxesDuring([&] {
            Application->Dispatch([&] { throw platform::EConvertError(message); });
            ranAfter = true;
        });
        QVERIFY(ranAfter);
        QCOMPARE(boxes.size(), 1u);
        QCOMPARE(boxes[0].text, shown);
        // The test runs as Tst_Application.t: the caption is its name up to the first dot, with
        // all but the first letter lowered.
        QCOMPARE(boxes[0].title, QStringLiteral("Tst_application"));
    }

    void abortIsSilentAndAMouseGrabIsReleased() {
        QWidget grabber;
        grabber.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grabber, kHangBoundMilliseconds));
        grabber.grabMouse();
        QCOMPARE(QWidget::mouseGrabber(), &grabber);
        const std::vector<ErrorBoxSeen> boxes = CloseErrorBoxesDuring([] {
            Application->Dispatch([] { throw platform::EAbort(QStringLiteral("quietly")); });
        });
        QVERIFY(boxes.empty());
        QVERIFY(QWidget::mouseGrabber() == nullptr);
    }

    void theWindowActiveBeforeTheBoxIsActiveAgain() {
        QWidget window;
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window, kHangBoundMilliseconds));
        CloseErrorBoxesDuring([] { Application->Dispatch([] { throw platform::EPrivilege(); }); });
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), &window, kHangBoundMilliseconds);
    }
};

LPT1IO_TEST_MAIN(TestApplication)

#include "tst_application.moc"
