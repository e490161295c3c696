// SPDX-FileCopyrightText: 2026 the lpt1io developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The fuzzing corpus and the decoding of fuzz inputs, checked in every build, fuzzer or not.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <vector>

#include "FuzzInput.h"
#include "QStringPrinter.h"
#include "StrToIntDifferential.h"

namespace {

QString Decoded(const std::vector<std::uint8_t>& bytes) {
    return TextFromFuzzInput(bytes.data(), bytes.size());
}

// The expected texts can be worked out by hand: 0x81, 0xFF, 0xFF is 0x81 - 0x7F = 2 copies of
// U+FFFF, and 0xFF, 0x00, 'a' is 128 copies of 'a', after which '!' is read as plain ASCII again.
TEST(FuzzInput, ReachesNulAndEveryCodeUnitAndRepeats) {
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        QString text;
    } cases[] = {
        {"ASCII as itself", {'$', 'F', 'f'}, QStringLiteral("$Ff")},
        {"NUL inside",
         {'1', 0x00, '2'},
         QString::fromUtf16(u"1\u0000"
                            u"2",
                            3)},
        {"one lone high surrogate", {0x80, 0xD8, 0x00}, QString(1, QChar(0xD800))},
        {"highest unit, twice", {0x81, 0xFF, 0xFF}, QString(2, QChar(0xFFFF))},
        {"128 repeats", {0xFF, 0x00, 'a', '!'}, QString(128, u'a') + u'!'},
        {"escape cut short", {'7', 0x80, 0xD8}, QStringLiteral("7")},
        {"nothing", {}, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Decoded(c.bytes), c.text);
    }
}

TEST(StrToIntCorpus, EveryInputConvertsAsTheReferenceDoes) {
    const QDir corpus(QStringLiteral(STRTOINT_CORPUS_DIR));
    const QStringList names = corpus.entryList(QDir::Files);
    // With no file the loop below would check nothing and the test would pass, so an empty or
    // missing folder fails it here.
    ASSERT_FALSE(names.isEmpty()) << STRTOINT_CORPUS_DIR;
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        QFile file(corpus.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            // An unreadable file fails the test without ending it: the files after it are still
            // tried.
            ADD_FAILURE() << "cannot read it";
            continue;
        }
        const QByteArray bytes = file.readAll();
        // Decoded as the fuzzer decodes its input, so a corpus file gives the same text here as
        // there.
        const QString text =
            TextFromFuzzInput(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                              static_cast<std::size_t>(bytes.size()));
        const std::optional<std::string> difference = DifferenceFromReference(text);
        // The streamed part is evaluated only when the expectation fails, so an empty optional is
        // not dereferenced.
        EXPECT_FALSE(difference.has_value()) << *difference;
    }
}

}  // namespace
