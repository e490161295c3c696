// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Texts no one should paste, pasted into the value box: the window neither crashes nor hangs,
// writes nothing, and shows the conversion message or, past 4096 characters, the formatting one.
#include <QClipboard>
#include <QtTest>

#include "ConversionMessage.h"
#include "ErrorBoxes.h"
#include "Form1Fixture.h"
#include "RecordingPort.h"
#include "TApplication.h"
#include "TestMain.h"
#include "Unit1.h"

namespace {

QString NotAnInteger(const QString& text) { return NotAValidInteger(text) + u'.'; }

const QString kTooLongToFormat = QStringLiteral("Format result longer than 4096 characters.");

QString Units(std::initializer_list<char16_t> units) {
    return QString(reinterpret_cast<const QChar*>(std::data(units)),
                   static_cast<qsizetype>(units.size()));
}

const QString kHighSurrogate = Units({0xD800});
const QString kLowSurrogate = Units({0xDC00});
const QString kSmiley = QString::fromUcs4(U"\U0001F600", 1);  // one character, two code units

}  // namespace

class TestHostileTexts : public QObject {
    Q_OBJECT

private:
    // Pastes over whatever the box holds, as Ctrl+V after Ctrl+A does.
    static void Paste(const QString& text) {
        QGuiApplication::clipboard()->setText(text);
        Form1->SetEdit->setFocus();
        QTest::keyClick(Form1->SetEdit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(Form1->SetEdit, Qt::Key_V, Qt::ControlModifier);
    }

    static std::vector<ErrorBoxSeen> ClickSetValue() {
        return ClickClosingErrorBoxes(Form1->SetButton);
    }

private slots:
    void init() {
        recording_port::Reset();
        QVERIFY(OpenForm1());
    }

    void cleanup() { CloseForm1(); }

    void rejectedTextShowsTheRightMessage_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");

        for (char32_t plane = 0; plane <= 16; ++plane) {
            // ARABIC-INDIC DIGIT THREE in plane 0, and the same offset in every other plane.
            const char32_t codePoint = plane << 16 | 0x0663;
            const QString text = u'1' + QString::fromUcs4(&codePoint, 1);
            QTest::addRow("plane %u", unsigned{plane}) << text << NotAnInteger(text);
        }
        QString everyPlane;
        for (char32_t plane = 0; plane <= 16; ++plane) {
            const char32_t highest = plane << 16 | 0xFFFD;
            everyPlane += QString::fromUcs4(&highest, 1);
        }
        QTest::newRow("every plane at once") << everyPlane << NotAnInteger(everyPlane);

        const QString nul(1, QChar(u'\0'));
        const QString texts[] = {nul, u'1' + nul + u'2', u'7' + nul, nul + u'7',
                                 QStringLiteral("  ") + nul};
        for (const QString& text : texts) {
            const QString shown = QString(text).replace(nul, QStringLiteral("\\0"));
            QTest::addRow("NUL in \"%s\"", qPrintable(shown)) << text << NotAnInteger(text);
        }

        const struct {
            const char* name;
            QString text;
        } surrogates[] = {
            {"lone high", kHighSurrogate},
            {"lone low", kLowSurrogate},
            {"pair reversed", kLowSurrogate + kHighSurrogate},
            {"high before a digit", kHighSurrogate + u'7'},
            {"low after a digit", u'7' + kLowSurrogate},
            {"after the hex prefix", u'$' + kHighSurrogate},
        };
        for (const auto& [name, text] : surrogates) {
            QTest::newRow(name) << text << NotAnInteger(text);
        }

        // The message is 31 characters longer than the text and may be at most 4096.
        for (const qsizetype length : {4064, 4065, 4066, 4067}) {
            const QString text(length, u'z');
            QTest::addRow("%lld characters", static_cast<long long>(length))
                << text << (length <= 4065 ? NotAnInteger(text) : kTooLongToFormat);
        }
        // A lone surrogate counts as one character, a pair as one too.
        const QString lonesLongest = kHighSurrogate.repeated(4065);
        const QString lonesTooLong = kLowSurrogate.repeated(4066);
        const QString pairLongest = QString(4064, u'z') + kSmiley;
        const QString pairTooLong = QString(4065, u'z') + kSmiley;
        const QString halvesTooLong = QString(4064, u'z') + kLowSurrogate + kHighSurrogate;
        QTest::newRow("4065 lone surrogates") << lonesLongest << NotAnInteger(lonesLongest);
        QTest::newRow("4066 lone surrogates") << lonesTooLong << kTooLongToFormat;
        QTest::newRow("4065 characters ending in a pair")
            << pairLongest << NotAnInteger(pairLongest);
        QTest::newRow("4066 characters ending in a pair") << pairTooLong << kTooLongToFormat;
        QTest::newRow("4066 characters ending in a reversed pair")
            << halvesTooLong << kTooLongToFormat;

        QTest::newRow("16 MB of digits") << QString(8 << 20, u'9') << kTooLongToFormat;
        QTest::newRow("16 MB of lone surrogates")
            << kHighSurrogate.repeated(8 << 20) << kTooLongToFormat;
    }

    void rejectedTextShowsTheRightMessage() {
        QFETCH(QString, text);
        QFETCH(QString, message);
        Paste(text);
        QCOMPARE(Form1->SetEdit->text(), text);
        const std::vector<ErrorBoxSeen> boxes = ClickSetValue();
        QCOMPARE(boxes.size(), 1u);
        QCOMPARE(boxes[0].text, message);
        QVERIFY(recording_port::Accesses().empty());
        QCOMPARE(Form1->SetEdit->text(), text);
    }

    // An accepted text is never formatted, however long it is.
    void sixteenMegabytesThatAreANumberAreWritten() {
        Paste(QString(8 << 20, u' ') + QStringLiteral("0x0000A5"));
        QVERIFY(ClickSetValue().empty());
        QCOMPARE(recording_port::Accesses(),
                 std::vector<recording_port::Access>{recording_port::Out(888, 0xA5)});
    }
};

LPT1IO_TEST_MAIN(TestHostileTexts)

#include "tst_hostile_texts.moc"
