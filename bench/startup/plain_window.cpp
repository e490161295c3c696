// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The yardstick for the program's start-up cost: its window and controls with their captions and
// fonts, built plainly in code, with none of the program's own machinery around them.
#include <QApplication>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

namespace {

QFont Face(int pixelSize, bool bold) {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

const QFont& Regular() {
    static const QFont font = Face(11, false);
    return font;
}

// Labels keep the size of their caption, as the program's do.
void AddLabel(const QString& caption, QWidget* parent, int x, int y) {
    auto* label = new QLabel(caption, parent);
    label->setFont(Regular());
    label->move(x, y);
    label->resize(label->sizeHint());
}

QGroupBox* AddGroup(const QString& title, QWidget* parent, int y) {
    auto* group = new QGroupBox(title, parent);
    group->setFont(Face(13, true));
    group->setGeometry(8, y, 209, 57);
    return group;
}

void AddButton(const QString& caption, QWidget* parent, int x, int y) {
    auto* button = new QPushButton(caption, parent);
    button->setFont(Regular());
    button->setGeometry(x, y, 75, 25);
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("LPT1 I/O Example"));
    window.setFont(Regular());
    window.resize(239, 195);

    AddLabel(QStringLiteral("lpt1io · /usr/share/doc/lpt1io"), &window, 40, 152);

    QGroupBox* read = AddGroup(QStringLiteral("Read"), &window, 70);
    AddButton(QStringLiteral("Get"), read, 16, 21);
    AddLabel(QStringLiteral("Return value :"), read, 100, 26);
    AddLabel(QString(), read, 172, 26);

    QGroupBox* write = AddGroup(QStringLiteral("Write"), &window, 8);
    AddButton(QStringLiteral("Set Value"), write, 119, 20);
    auto* edit = new QLineEdit(QStringLiteral("8"), write);
    edit->setFont(Regular());
    edit->setGeometry(87, 20, 19, 21);
    AddLabel(QStringLiteral("Value to Set"), write, 17, 23);

    window.show();
    return QApplication::exec();
}
