// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>

#include "ConversionMessage.h"
#include "Exception.h"
#include "QStringPrinter.h"
#include "StrToInt.h"

namespace {

using platform::EConvertError;
using platform::StrToInt;

// The outcome of a conversion: its value, or the message it was rejected with.
struct Outcome {
    std::optional<std::int32_t> value;
    QString message;
};

Outcome Convert(const QString& text) {
    try {
        return {StrToInt(text), {}};
    } catch (const EConvertError& error) {
        return {std::nullopt, error.Message()};
    }
}

struct Accepted {
    const char16_t* text;
    std::int32_t value;
};

TEST(StrToInt, AcceptsDecimalAndHexadecimalForms) {
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    const Accepted cases[] = {
        {u"8", 8},
        {u"  12", 12},
        {u"+7", 7},
        {u"-1", -1},
        {u"256", 256},
        {u"00012", 12},
        {u"0", 0},
        {u"-0", 0},
        {u"+0", 0},
        {u"09", 9},
        {u"$FF", 255},
        {u"x0ff", 255},
        {u"0XfF", 255},
        {u"X1f", 31},
        {u"0x0", 0},
        {u"$000000000000ff", 255},
        {u"2147483647", kMax},
        {u"2147483640", 2147483640},
        {u"-2147483648", kMin},
        {u"-2147483647", -2147483647},
        {u"$7FFFFFFF", kMax},
        {u"$80000000", kMin},
        {u"$FFFFFFFF", -1},
        {u"$FFFFFFF0", -16},
        {u"0x0FFFFFFF", 0x0FFFFFFF},
        {u"   $10", 16},
    };
    for (const Accepted& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        const Outcome outcome = Convert(text);
        EXPECT_EQ(outcome.value, std::optional<std::int32_t>(c.value))
            << outcome.message.toStdString();
    }
}

TEST(StrToInt, RejectsEverythingElseWithTheTextQuotedAsTyped) {
    const char16_t* cases[] = {
        u"",
        u" ",
        u"   ",
        u"12 ",
        u"\t12",
        u"12\n",
        u"1 2",
        u"-$10",
        u"$",
        u"0x",
        u"x",
        u"-",
        u"+",
        u"- 1",
        u"--1",
        u"+-1",
        u"-0x10",
        u"+$1",
        u"0$1",
        u"00x1",
        u"0 ",
        u"2147483648",
        u"2147483650",
        u"9999999999",
        // 2^32 and one beyond it: with the overflow guard set too high they wrap to 0 and -1.
        u"4294967296",
        u"-4294967297",
        u"-2147483649",
        u"-2147483650",
        u"$100000000",
        u"$1FFFFFFFF",
        u"0x0FFFFFFFFF",
        u"1e3",
        u"12abc",
        u"1A",
        u"$FG",
        u"0x-1",
        u"\u0663",
        u"\uFF11\uFF12",
        u"12\u00A0",
        u"\u00A012",
        u"<b>1</b>",
    };
    for (const char16_t* c : cases) {
        const QString text = QString::fromUtf16(c);
        SCOPED_TRACE(text.toStdString());
        const Outcome outcome = Convert(text);
        EXPECT_FALSE(outcome.value.has_value()) << *outcome.value;
        EXPECT_EQ(outcome.message, NotAValidInteger(text));
    }
}

TEST(StrToInt, EmptyTextIsQuotedAsTwoQuotes) {
    EXPECT_EQ(Convert(QString()).message, QStringLiteral("'' is not a valid integer value"));
}

TEST(StrToInt, MessageLongerThan4096CharactersBecomesTheFormattingError) {
    const QString formatError = QStringLiteral("Format result longer than 4096 characters");
    struct Case {
        QString text;
        QString message;
    };
    const QString longest(4065, u'a');
    const QString tooLong(4066, u'a');
    // U+1F600 is two UTF-16 code units but one character as typed.
    const QString wideLongest = QString::fromUtf16(u"\U0001F600").repeated(4065);
    const QString wideTooLong = QString::fromUtf16(u"\U0001F600").repeated(4066);
    const Case cases[] = {
        {longest, NotAValidInteger(longest)},
        {tooLong, formatError},
        {wideLongest, NotAValidInteger(wideLongest)},
        {wideTooLong, formatError},
        {QString(4064, u' ') + u'x', NotAValidInteger(QString(4064, u' ') + u'x')},
        {QString(16 << 20, u'9'), formatError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.size());
        const Outcome outcome = Convert(c.text);
        EXPECT_FALSE(outcome.value.has_value());
        EXPECT_EQ(outcome.message, c.message);
    }
}

TEST(StrToInt, AnyNumberOfLeadingSpacesIsSkipped) {
    for (const qsizetype spaces : {qsizetype{4065}, qsizetype{4066}, qsizetype{1'000'000}}) {
        SCOPED_TRACE(spaces);
        EXPECT_EQ(Convert(QString(spaces, u' ') + u'7').value, 7);
    }
}

}  // namespace
