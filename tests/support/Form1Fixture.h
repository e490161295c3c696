// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The main window as tests meet it: created and shown as start-up does, destroyed afterwards.

// Creates Form1 and shows it; true once it is on the screen.
bool OpenForm1();

void CloseForm1();
