// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "SessionBus.h"
#include "TApplication.h"
#include "Unit1.h"

// The port grant and the drop of every privilege have run already, before any library was
// initialised: see portaccess/PrivilegedStart.cpp.
int main() {
    PreventSessionBusAutolaunch();

    platform::TApplication application;
    try {
        platform::Application->Initialize();
        platform::Application->CreateForm(Form1);
        platform::Application->Run();
    } catch (const platform::Exception& exception) {
        platform::Application->ShowException(exception);
    }
    return 0;
}
