// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QtTest>

#include "TApplication.h"

// QTEST_MAIN for the program's own application object, which the window and its error boxes
// need in place of a bare QApplication.
#define LPT1IO_TEST_MAIN(TestObject)            \
    int main(int argc, char* argv[]) {          \
        platform::TApplication application;     \
        TestObject test;                        \
        return QTest::qExec(&test, argc, argv); \
    }
