// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The main window as a person meets it: its layout, its keyboard order, and its two commands,
// with the recording port in place of the hardware.
#include <QAccessible>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>
#include <climits>
#include <vector>

#include "ErrorBoxes.h"
#include "Form1Fixture.h"
#include "HangBound.h"
#include "RecordingPort.h"
#include "TApplication.h"
#include "TestMain.h"
#include "Unit1.h"

using recording_port::Access;
using recording_port::In;
using recording_port::Out;

// Drives the open main window through its own controls and checks two outcomes: what the recording
// port logged and what the controls show afterwards. The tests share two pieces of global state,
// Form1 and the port's record, so init() resets the port and opens the window before a test or
// data row, and cleanup() closes it again. SetValue() and Get() are the clicks that must succeed
// without an error box. Tests that expect an error call ClickClosingErrorBoxes() themselves and
// examine the boxes it returns. The _data functions supply rows to the test of the same name,
// which fetches the columns by name and type.
class TestUnit1 : public QObject {
    Q_OBJECT

private:
    // A failed QVERIFY here returns from this helper and marks the test failed, but the calling
    // test function still runs its next lines.
    void SetValue(const QString& text) {
        Form1->SetEdit->setText(text);
        QVERIFY(ClickClosingErrorBoxes(Form1->SetButton).empty());
    }

    // The byte has to be in place before the click, because the click is what reads it.
    void Get(std::uint8_t byte) {
        recording_port::SetInputByte(byte);
        QVERIFY(ClickClosingErrorBoxes(Form1->GetButton).empty());
    }

private slots:
    // QtTest calls this before each data row too, so a row never sees the text or the accesses
    // that an earlier row left.
    void init() {
        // A misspelt handler in the form description is only a warning and a dead button.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("QObject::connect")));
        recording_port::Reset();
        QVERIFY(OpenForm1());
        Form1->activateWindow();
        // Until the window is active, QApplication::focusWidget() is null, and the keyboard test
        // would have nothing to send its keys to.
        QVERIFY(QTest::qWaitForWindowActive(Form1, kHangBoundMilliseconds));
    }

    // This runs after a test that stopped halfway at a failed check as well, so its window does
    // not linger into the next one.
    void cleanup() { CloseForm1(); }

    // Positions are relative to the parent named in the row: SetButton at (119, 20) inside
    // GroupBox2 at (8, 8) stands at (127, 28) in the form. The parent is identified by its object
    // name, so "TForm1" is the name the form itself must carry.
    void layout_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("parentName");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("fontPixels");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<QColor>("colour");

        // Qt hands a parent's font and palette down to its children. The black, 11 pixel, non-bold
        // rows inside the groups therefore also prove that the groups' red, bold, 13 pixel titles
        // do not spread to the controls within them.
        const QColor red(255, 0, 0);
        const QColor black(0, 0, 0);
        QTest::newRow("GroupBox2")
            << "GroupBox2"
            << "QGroupBox"
            << "TForm1" << QRect(8, 8, 209, 57) << "Write" << 13 << true << red;
        QTest::newRow("Label1") << "Label1"
                                << "QLabel"
                                << "GroupBox2" << QRect(17, 23, 58, 13) << "Value to Set" << 11
                                << false << black;
        QTest::newRow("SetEdit") << "SetEdit"
                                 << "QLineEdit"
                                 << "GroupBox2" << QRect(87, 20, 19, 21) << "8" << 11 << false
                                 << black;
        QTest::newRow("SetButton")
            << "SetButton"
            << "QPushButton"
            << "GroupBox2" << QRect(119, 20, 75, 25) << "Set Value" << 11 << false << black;
        QTest::newRow("GroupBox1")
            << "GroupBox1"
            << "QGroupBox"
            << "TForm1" << QRect(8, 70, 209, 57) << "Read" << 13 << true << red;
        QTest::newRow("GetButton")
            << "GetButton"
            << "QPushButton"
            << "GroupBox1" << QRect(16, 21, 75, 25) << "Get" << 11 << false << black;
        QTest::newRow("Label2") << "Label2"
                                << "QLabel"
                                << "GroupBox1" << QRect(100, 26, 67, 13) << "Return value :" << 11
                                << false << black;
        QTest::newRow("ReturnLabel")
            << "ReturnLabel"
            << "QLabel"
            << "GroupBox1" << QRect(172, 26, 3, 13) << "" << 11 << false << black;
        QTest::newRow("Label3") << "Label3"
                                << "QLabel"
                                << "TForm1" << QRect(40, 152, 185, 13)
                                << "lpt1io · /usr/share/doc/lpt1io" << 11 << false << black;
    }

    // Positions, classes, owners, captions and fonts as designed. Labels size themselves to
    // their caption, so theirs are checked against the caption instead of the design size.
    void layout() {
        QFETCH(QString, name);
        QFETCH(QString, className);
        QFETCH(QString, parentName);
        QFETCH(QRect, geometry);
        QFETCH(QString, caption);
        QFETCH(int, fontPixels);
        QFETCH(bool, bold);
        QFETCH(QColor, colour);

        // findChild() searches the whole tree, so it finds a control in the wrong group too; the
        // parent check below is what catches that.
        auto* control = Form1->findChild<QWidget*>(name);
        QVERIFY(control != nullptr);
        QCOMPARE(control->metaObject()->className(), className);
        QCOMPARE(control->parentWidget()->objectName(), parentName);
        QCOMPARE(control->pos(), geometry.topLeft());
        // The label branch compares with sizeHint(), so the design widths in the label rows, such
        // as 3 for the empty ReturnLabel, are not used here.
        if (auto* label = qobject_cast<QLabel*>(control)) {
            QCOMPARE(label->text(), caption);
            QCOMPARE(label->size(), label->sizeHint());
            QVERIFY(label->alignment() & Qt::AlignLeft);
        } else {
            QCOMPARE(control->size(), geometry.size());
        }
        if (auto* box = qobject_cast<QGroupBox*>(control)) QCOMPARE(box->title(), caption);
        if (auto* button = qobject_cast<QPushButton*>(control)) QCOMPARE(button->text(), caption);
        if (auto* edit = qobject_cast<QLineEdit*>(control)) QCOMPARE(edit->text(), caption);

        // font() gives the family that was asked for, while QFontInfo gives the one Qt really
        // draws with. Both are pinned, since another substitute would change the caption widths.
        QCOMPARE(control->font().family(), QStringLiteral("MS Sans Serif"));
        QCOMPARE(QFontInfo(control->font()).family(), QStringLiteral("Liberation Sans"));
        QCOMPARE(control->font().pixelSize(), fontPixels);
        QCOMPARE(control->font().bold(), bold);
        QCOMPARE(control->palette().color(QPalette::WindowText), colour);
    }

    // Every caption fits its design box (the stand-in font is within 2 px of the original's
    // widths) and no two controls overlap.
    void captionsFitAndControlsDoNotOverlap() {
        const struct {
            QLabel* label;
            QSize design;
        } labels[] = {
            {Form1->Label1, {58, 13}}, {Form1->Label2, {67, 13}}, {Form1->Label3, {185, 13}}};
        for (const auto& [label, design] : labels) {
            const QFontMetrics metrics(label->font());
            // With the 2 pixels of slack, Label1 may be up to 60 wide and 15 high against its
            // design of 58 by 13.
            QVERIFY2(metrics.horizontalAdvance(label->text()) <= design.width() + 2,
                     qPrintable(label->objectName()));
            QVERIFY2(metrics.height() <= design.height() + 2, qPrintable(label->objectName()));
        }
        for (QPushButton* button : {Form1->SetButton, Form1->GetButton}) {
            // The 8 pixels leave room for the button's edges: a button 75 wide takes a caption of
            // at most 67.
            QVERIFY(QFontMetrics(button->font()).horizontalAdvance(button->text()) + 8 <=
                    button->width());
        }
        // geometry() is in the parent's coordinates, so rectangles can be compared only between
        // controls that share a parent. That is why the lists are split by parent.
        const QList<QWidget*> groups = {Form1->GroupBox1, Form1->GroupBox2, Form1->Label3};
        const QList<QList<QWidget*>> siblings = {
            groups,
            {Form1->Label1, Form1->SetEdit, Form1->SetButton},
            {Form1->GetButton, Form1->Label2, Form1->ReturnLabel},
        };
        for (const QList<QWidget*>& set : siblings) {
            for (qsizetype i = 0; i < set.size(); ++i) {
                // Starting at i + 1 takes each pair once and never compares a control with itself.
                for (qsizetype j = i + 1; j < set.size(); ++j) {
                    QVERIFY2(
                        !set[i]->geometry().intersects(set[j]->geometry()),
                        qPrintable(set[i]->objectName() + " overlaps " + set[j]->objectName()));
                }
                // Controls can be clear of one another and still be cut off by the edge of their
                // group, so those inside a group must also lie within its rectangle.
                if (set[i]->parentWidget() != Form1) {
                    QVERIFY(set[i]->parentWidget()->rect().contains(set[i]->geometry()));
                }
            }
        }
    }

    void window() {
        QCOMPARE(Form1->windowTitle(), QStringLiteral("LPT1 I/O Example"));
        QCOMPARE(Form1->windowIcon().availableSizes(), (QList<QSize>{{16, 16}, {32, 32}}));
        // The offscreen platform draws a frame of its own: the window fits inside it.
        const QSize outer(239, 195);
        // The frame is fitted after the window is shown, so the check polls until the outer
        // rectangle is right or the time runs out.
        QTRY_COMPARE_WITH_TIMEOUT(
            Form1->frameGeometry(),
            QRect(platform::ScreenCentredPosition(Form1->screen()->geometry(), outer), outer),
            kHangBoundMilliseconds);
        // The outer size alone would also match a window without a frame. A client size that
        // differs from it shows that there was a frame to fit inside.
        QVERIFY(Form1->size() != outer);
        const Qt::WindowFlags flags = Form1->windowFlags();
        QVERIFY(flags & Qt::WindowSystemMenuHint);
        QVERIFY(flags & Qt::WindowMinimizeButtonHint);
        QVERIFY(flags & Qt::WindowMaximizeButtonHint);
        // A window of fixed size has equal minimum and maximum sizes, so this shows that it can be
        // resized.
        QVERIFY(Form1->minimumSize() != Form1->maximumSize());
    }

    void keyboardOrderStartsAtGetAndCycles() {
        QCOMPARE(QApplication::focusWidget(), Form1->GetButton);
        // The last entry is the starting control again, which proves that Tab wraps round after
        // three presses.
        const QList<QWidget*> order = {Form1->SetButton, Form1->SetEdit, Form1->GetButton};
        for (QWidget* next : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
    }

    void valueBoxHasNoLengthLimitOfItsOwn() {
        // QLineEdit's default limit is 32767 characters, and setText() cuts off what exceeds the
        // limit. With 100,000 spaces first, the cut would lose the final 7, the one character that
        // determines the byte written below.
        QCOMPARE(Form1->SetEdit->maxLength(), INT_MAX);
        const QString pasted = QString(100'000, u' ') + u'7';
        Form1->SetEdit->setText(pasted);
        QCOMPARE(Form1->SetEdit->text(), pasted);
        ClickClosingErrorBoxes(Form1->SetButton);
        QCOMPARE(recording_port::Accesses(), std::vector<Access>{Out(888, 0x07)});
    }

    void screenReadersHearTheLabels() {
        QAccessibleInterface* edit = QAccessible::queryAccessibleInterface(Form1->SetEdit);
        QVERIFY(edit != nullptr);
        // The name must be the caption of Label1, not the "8" that the box contains.
        QCOMPARE(edit->text(QAccessible::Name), QStringLiteral("Value to Set"));
        // ReturnLabel starts out empty, so a read has to fill it before it has anything to
        // announce.
        Get(44);
        QAccessibleInterface* value = QAccessible::queryAccessibleInterface(Form1->ReturnLabel);
        QVERIFY(value != nullptr);
        QCOMPARE(value->text(QAccessible::Name), QStringLiteral("44"));
    }

    // The number is converted as 32 bits and its lowest 8 are written: 300 is 0x12C and gives
    // 0x2C, 256 is 0x100 and gives 0x00, and -1 has all bits set and gives 0xFF. A leading $ marks
    // hexadecimal.
    void setValueWritesTheLowByteOnce_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::uint8_t>("byte");
        QTest::newRow("initial text") << "8" << std::uint8_t{0x08};
        QTest::newRow("leading spaces") << "  12" << std::uint8_t{0x0C};
        QTest::newRow("hexadecimal") << "$FF" << std::uint8_t{0xFF};
        QTest::newRow("256 wraps") << "256" << std::uint8_t{0x00};
        QTest::newRow("300") << "300" << std::uint8_t{0x2C};
        QTest::newRow("-1") << "-1" << std::uint8_t{0xFF};
        QTest::newRow("65535") << "65535" << std::uint8_t{0xFF};
        // This row and the next are the ends of the signed 32-bit range; 2147483648, one past the
        // largest, is among the rejected texts further down.
        QTest::newRow("largest") << "2147483647" << std::uint8_t{0xFF};
        QTest::newRow("smallest") << "-2147483648" << std::uint8_t{0x00};
        // Hexadecimal may fill all 32 bits, although the same number in decimal would be out of
        // range.
        QTest::newRow("negative pattern") << "$FFFFFFFF" << std::uint8_t{0xFF};
    }

    void setValueWritesTheLowByteOnce() {
        QFETCH(QString, text);
        QFETCH(std::uint8_t, byte);
        Form1->SetEdit->setText(text);
        QVERIFY(ClickClosingErrorBoxes(Form1->SetButton).empty());
        // Comparing the whole record means that a second write, or a read besides the write, fails
        // the test as well.
        QCOMPARE(recording_port::Accesses(), std::vector<Access>{Out(888, byte)});
        QCOMPARE(Form1->SetEdit->text(), text);
        QCOMPARE(Form1->ReturnLabel->text(), QString());
    }

    void setValueWithARejectedTextWritesNothing_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // Spaces are accepted before the number, as in the "  12" row above, but not after it.
        QTest::newRow("trailing space") << "12 "
                                        << "'12 ' is not a valid integer value.";
        QTest::newRow("empty") << ""
                               << "'' is not a valid integer value.";
        QTest::newRow("too large") << "2147483648"
                                   << "'2147483648' is not a valid integer value.";
        QTest::newRow("markup shown as typed") << "<b>1</b>"
                                               << "'<b>1</b>' is not a valid integer value.";
        QTest::newRow("ends in a period") << "1."
                                          << "'1.' is not a valid integer value.";
        // The quotes and fixed words of the usual message take 32 characters, so with 4066 more it
        // would come to 4098, over the limit of 4096. The box then reports the formatting failure
        // instead.
        QTest::newRow("too long to format")
            << QString(4066, u'z') << "Format result longer than 4096 characters.";
    }

    void setValueWithARejectedTextWritesNothing() {
        QFETCH(QString, text);
        QFETCH(QString, message);
        Form1->SetEdit->setText(text);
        const std::vector<ErrorBoxSeen> boxes = ClickClosingErrorBoxes(Form1->SetButton);
        QCOMPARE(boxes.size(), 1u);
        QCOMPARE(boxes[0].text, message);
        // A message box left to guess the format could render <b>1</b> as a bold 1 and hide what
        // was typed.
        QVERIFY(boxes[0].textIsPlain);
        // The text is converted before the port is touched, so a failed conversion leaves the
        // record empty.
        QVERIFY(recording_port::Accesses().empty());
        QCOMPARE(Form1->SetEdit->text(), text);
    }

    void getShowsTheByteInDecimal_data() {
        QTest::addColumn<std::uint8_t>("byte");
        QTest::addColumn<QString>("shown");
        // Zero must appear as "0", which differs from the empty label shown before the first read.
        QTest::newRow("0") << std::uint8_t{0} << "0";
        QTest::newRow("7") << std::uint8_t{7} << "7";
        QTest::newRow("44") << std::uint8_t{44} << "44";
        QTest::newRow("255") << std::uint8_t{255} << "255";
    }

    void getShowsTheByteInDecimal() {
        QFETCH(std::uint8_t, byte);
        QFETCH(QString, shown);
        Get(byte);
        QCOMPARE(recording_port::Accesses(), std::vector<Access>{In(888, byte)});
        QCOMPARE(Form1->ReturnLabel->text(), shown);
        // The label grows to the right from where it stands.
        QCOMPARE(Form1->ReturnLabel->pos(), QPoint(172, 26));
        // The label has to be resized when its text changes, or a number such as 255 would be
        // clipped to the old width.
        QCOMPARE(Form1->ReturnLabel->size(), Form1->ReturnLabel->sizeHint());
        QVERIFY(Form1->ReturnLabel->width() >=
                QFontMetrics(Form1->ReturnLabel->font()).horizontalAdvance(shown));
    }

    void refusedAccessShowsPrivilegedInstructionAndChangesNothing() {
        // A successful read puts 7 in the label first, so that "unchanged" can be told apart from
        // "still empty".
        Get(7);
        // This drops the record of that read; otherwise the check for an empty record below would
        // find it.
        recording_port::Reset();
        recording_port::RefuseAccess(true);
        for (QPushButton* button : {Form1->SetButton, Form1->GetButton}) {
            const std::vector<ErrorBoxSeen> boxes = ClickClosingErrorBoxes(button);
            QCOMPARE(boxes.size(), 1u);
            QCOMPARE(boxes[0].text, QStringLiteral("Privileged instruction."));
        }
        QVERIFY(recording_port::Accesses().empty());
        QCOMPARE(Form1->ReturnLabel->text(), QStringLiteral("7"));
        QCOMPARE(Form1->SetEdit->text(), QStringLiteral("8"));
    }

    // Each failure has its own box, leaves nothing behind, and the window works after it.
    void failuresInARowEachShowABoxAndTheNextClickWorks() {
        // Without the leading $, the A is not a digit, so this text is rejected.
        const QString firstText = QStringLiteral("1A");
        Form1->SetEdit->setText(firstText);
        QCOMPARE(ClickClosingErrorBoxes(Form1->SetButton).size(), 1u);
        recording_port::RefuseAccess(true);
        QCOMPARE(ClickClosingErrorBoxes(Form1->GetButton).size(), 1u);
        // The box still holds "1A" while the port refuses access, so two causes of failure are
        // present at once, and still a single error box may appear.
        QCOMPARE(ClickClosingErrorBoxes(Form1->SetButton).size(), 1u);
        recording_port::RefuseAccess(false);
        SetValue(QStringLiteral("$A5"));
        Get(0x5A);
        // The record holds just the last two accesses, in click order, so the three failed clicks
        // added nothing to it.
        QCOMPARE(recording_port::Accesses(), (std::vector<Access>{Out(888, 0xA5), In(888, 0x5A)}));
        // 0x5A is 5 * 16 + 10, which is 90 in decimal.
        QCOMPARE(Form1->ReturnLabel->text(), QStringLiteral("90"));
    }

    void errorBoxIsAModalStopBoxWithOneOkButton() {
        Form1->SetEdit->setText(QStringLiteral("x"));
        const std::vector<ErrorBoxSeen> boxes = ClickClosingErrorBoxes(Form1->SetButton);
        QCOMPARE(boxes.size(), 1u);
        QCOMPARE(boxes[0].text, QStringLiteral("'x' is not a valid integer value."));
        QCOMPARE(boxes[0].title, platform::Application->Title());
        // The literal pins the title to this test program's name; comparing with Title() alone
        // would also pass if both were empty.
        QCOMPARE(boxes[0].title, QStringLiteral("tst_unit1"));
        QCOMPARE(boxes[0].icon, QMessageBox::Critical);
        QCOMPARE(boxes[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(boxes[0].modality, Qt::ApplicationModal);
        // Activation returns to the window through events after the box has closed, so it is
        // waited for.
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), Form1, kHangBoundMilliseconds);
    }
};

LPT1IO_TEST_MAIN(TestUnit1)

#include "tst_unit1.moc"
