// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Form1Fixture.h"

#include <QtTest>

#include "HangBound.h"
#include "Unit1.h"

bool OpenForm1() {
    Form1 = new TForm1;
    Form1->show();
    return QTest::qWaitForWindowExposed(Form1, kHangBoundMilliseconds);
}

void CloseForm1() {
    delete Form1;
    Form1 = nullptr;
}
