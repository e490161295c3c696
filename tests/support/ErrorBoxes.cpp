// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ErrorBoxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
#include <QtTest>

std::vector<ErrorBoxSeen> CloseErrorBoxesDuring(const std::function<void()>& action) {
    std::vector<ErrorBoxSeen> seen;
    QTimer closer;
    closer.setInterval(0);
    QObject::connect(&closer, &QTimer::timeout, [&seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) return;
        seen.push_back({box->text(), box->windowTitle(), box->icon(), box->standardButtons(),
                        box->windowModality(), box->textFormat() == Qt::PlainText});
        if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
            ok->click();
        } else {
            box->reject();  // the missing button shows in `buttons`
        }
    });
    closer.start();
    action();
    return seen;
}

std::vector<ErrorBoxSeen> ClickClosingErrorBoxes(QAbstractButton* button) {
    return CloseErrorBoxesDuring([button] { QTest::mouseClick(button, Qt::LeftButton); });
}
