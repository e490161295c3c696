// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The window with the real port, in a process that holds no capability and no grant: every
// Set Value and Get shows the refusal, and the window carries on.
#include <QtTest>
#include <cstdio>
#include <cstdlib>

#include "ErrorBoxes.h"
#include "Form1Fixture.h"
#include "NoPortAccess.h"
#include "TApplication.h"
#include "Unit1.h"

class TestRefusedPort : public QObject {
    Q_OBJECT

private slots:
    void init() { QVERIFY(OpenForm1()); }

    void cleanup() { CloseForm1(); }

    void everyAccessShowsPrivilegedInstructionAndTheWindowCarriesOn() {
        for (int round = 0; round < 2; ++round) {
            for (QPushButton* button : {Form1->SetButton, Form1->GetButton}) {
                const std::vector<ErrorBoxSeen> boxes = ClickClosingErrorBoxes(button);
                QCOMPARE(boxes.size(), 1u);
                QCOMPARE(boxes[0].text, QStringLiteral("Privileged instruction."));
            }
        }
        QCOMPARE(Form1->ReturnLabel->text(), QString());
        QVERIFY(Form1->isVisible());
    }
};

int main(int argc, char* argv[]) {
    // Port instructions must never run on the machine that runs the tests.
    if (!LoseAllPortAccess()) {
        std::fputs("still privileged: not running\n", stderr);
        return 1;
    }
    platform::TApplication application;
    TestRefusedPort test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_refused_port.moc"
