// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The captions as they reach the screen, read from the window's own pixels: black and red as
// designed, and readable whatever palette the desktop gives the application.
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <map>

#include "Form1Fixture.h"
#include "TApplication.h"
#include "TestMain.h"
#include "Unit1.h"

namespace {

// WCAG's relative luminance and contrast ratio.
double Luminance(QRgb colour) {
    const auto linear = [](int channel) {
        const double value = channel / 255.0;
        return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(colour)) + 0.7152 * linear(qGreen(colour)) +
           0.0722 * linear(qBlue(colour));
}

double ContrastRatio(QRgb a, QRgb b) {
    const double first = Luminance(a);
    const double second = Luminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

// The caption's face is the commonest colour in its area, and the caption is what stands out
// most from it.
double CaptionContrast(const QImage& window, const QRect& area) {
    std::map<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) ++counts[window.pixel(x, y)];
    const QRgb face =
        std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
            return a.second < b.second;
        })->first;
    double strongest = 1;
    for (const auto& [colour, count] : counts)
        strongest = std::max(strongest, ContrastRatio(colour, face));
    return strongest;
}

// Where a control's caption is drawn, in the window's coordinates: a label's whole area, and
// the caption's own extent, centred, in a button or the value box, which keeps their bevels and
// the focus frame out.
QRect CaptionArea(QWidget* control, const QString& caption) {
    if (qobject_cast<QLabel*>(control))
        return QRect(control->mapTo(Form1, QPoint()), control->size());
    const QFontMetrics metrics(control->font());
    QRect area(0, 0, metrics.horizontalAdvance(caption), metrics.ascent());
    if (qobject_cast<QLineEdit*>(control)) {
        area.moveTopLeft(QPoint(3, (control->height() - area.height()) / 2));
    } else {
        area.moveCenter(control->rect().center());
    }
    return area.translated(control->mapTo(Form1, QPoint()));
}

// A group's title sits on its frame line, from the left.
QRect TitleArea(QGroupBox* group) {
    const QFontMetrics metrics(group->font());
    return QRect(group->mapTo(Form1, QPoint(8, 0)),
                 QSize(metrics.horizontalAdvance(group->title()) + 4, metrics.ascent()));
}

QPalette DarkPalette() {
    QPalette dark(QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::Base, QColor(0x2a, 0x2a, 0x2a));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        dark.setColor(role, Qt::white);
    return dark;
}

}  // namespace

class TestCaptionContrast : public QObject {
    Q_OBJECT

private slots:
    void captionsAreReadable_data() {
        QTest::addColumn<QPalette>("desktop");
        // Run under a dark desktop theme as well, where the test is told so.
        if (qEnvironmentVariableIsSet("LPT1IO_DESKTOP_IS_DARK"))
            QVERIFY(QApplication::palette().color(QPalette::Window).lightness() < 128);
        QTest::newRow("the desktop's palette") << QApplication::palette();
        QTest::newRow("a dark palette") << DarkPalette();
    }

    // Each inner caption at least 4.5:1 against its face, each red group title at least 3:1.
    void captionsAreReadable() {
        QFETCH(QPalette, desktop);
        const QPalette original = QApplication::palette();
        QApplication::setPalette(desktop);
        QVERIFY(OpenForm1());
        const QImage window = Form1->grab().toImage();

        const struct {
            QWidget* control;
            QString caption;
        } inner[] = {
            {Form1->Label1, Form1->Label1->text()},
            {Form1->SetEdit, Form1->SetEdit->text()},
            {Form1->SetButton, Form1->SetButton->text()},
            {Form1->GetButton, Form1->GetButton->text()},
            {Form1->Label2, Form1->Label2->text()},
            {Form1->Label3, Form1->Label3->text()},
        };
        for (const auto& [control, caption] : inner) {
            const double contrast = CaptionContrast(window, CaptionArea(control, caption));
            QVERIFY2(contrast >= 4.5,
                     qPrintable(QStringLiteral("%1: %2:1").arg(caption).arg(contrast)));
        }
        for (QGroupBox* group : {Form1->GroupBox1, Form1->GroupBox2}) {
            const double contrast = CaptionContrast(window, TitleArea(group));
            QVERIFY2(contrast >= 3,
                     qPrintable(QStringLiteral("%1: %2:1").arg(group->title()).arg(contrast)));
        }
        CloseForm1();
        QApplication::setPalette(original);
    }
};

LPT1IO_TEST_MAIN(TestCaptionContrast)

#include "tst_caption_contrast.moc"
