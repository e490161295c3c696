// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QMessageBox>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

// What a person saw in an error box that a test closed.
struct ErrorBoxSeen {
    QString text;
    QString title;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    Qt::WindowModality modality;
    bool textIsPlain;
};

class QAbstractButton;

// Clicks `button` with the mouse and closes, with its OK button, every box that the click opens.
std::vector<ErrorBoxSeen> ClickClosingErrorBoxes(QAbstractButton* button);

// Runs `action` and closes, with its OK button, every message box that opens meanwhile,
// returning what each one showed.
std::vector<ErrorBoxSeen> CloseErrorBoxesDuring(const std::function<void()>& action);
