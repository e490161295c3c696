// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>

#include "PortAccess.h"
#include "TForm.h"
#include "ui_Unit1.h"

// The main window: one value written to, and one read from, the LPT1 data register.
// Its controls come from the form description and are owned by the form.
class TForm1 : public platform::TForm, public Ui::TForm1 {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);

    // One byte-wide output to `port`: only the low byte of `value` reaches it. The access itself
    // is in another file; link-time optimisation inlines it here, so that a click costs the
    // port access and nothing more.
    static void WritePortByte(std::uint16_t port, std::int16_t value) {
        portaccess::OutPortByte(port, static_cast<std::uint8_t>(value));
    }
    // One byte-wide input from `port`, zero-extended: always 0 to 255.
    static std::int32_t ReadPortByte(std::uint16_t port) { return portaccess::InPortByte(port); }

public slots:
    void SetButtonClick();
    void GetButtonClick();
};

extern TForm1* Form1;
