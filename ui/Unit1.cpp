// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "Unit1.h"

#include <QColor>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QPalette>

#include "IntToStr.h"
#include "LightPalette.h"
#include "StrToInt.h"
#include "TApplication.h"
#include "WindowsFonts.h"

TForm1* Form1 = nullptr;

namespace {

// Labels keep the size of their caption, as they are designed to.
void FitToCaption(QLabel* label) { label->resize(label->sizeHint()); }

void SetCaptionColour(QWidget* control, const QColor& colour) {
    QPalette palette = control->palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        palette.setColor(role, colour);
    control->setPalette(palette);
}

QIcon MainIcon() {
    QIcon icon;
    for (int size : {16, 32}) icon.addFile(QStringLiteral(":/MAINICON-%1.png").arg(size));
    return icon;
}

}  // namespace

TForm1::TForm1(QWidget* parent) : TForm(parent) {
    setupUi(this);
    // The captions are black and red on a light face, as designed, whatever the desktop's
    // theme: a dark face would leave them unreadable.
    setPalette(platform::LightPalette());
    setFont(platform::WindowsFont(11));
    for (QGroupBox* group : {GroupBox1, GroupBox2}) {
        group->setFont(platform::WindowsFont(13, QFont::Bold));
        SetCaptionColour(group, QColor(255, 0, 0));
        for (QWidget* control : group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            control->setFont(platform::WindowsFont(11));
            SetCaptionColour(control, QColor(0, 0, 0));
        }
    }
    setWindowIcon(MainIcon());
    for (QLabel* label : findChildren<QLabel*>()) FitToCaption(label);
}

void TForm1::SetButtonClick() {
    platform::Application->Dispatch([this] {
        // The parameter keeps the low 16 bits of the value; the port receives the low 8.
        WritePortByte(888, static_cast<std::int16_t>(platform::StrToInt(SetEdit->text())));
    });
}

void TForm1::GetButtonClick() {
    platform::Application->Dispatch([this] {
        ReturnLabel->setText(platform::IntToStr(ReadPortByte(888)));
        FitToCaption(ReturnLabel);
    });
}
