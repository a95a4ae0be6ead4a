/*
 * Pins down the long and short captions of the numbered regime parameters, down to the alphabet of
 * single letters. A few texts are compared exactly, then loops over the whole range check rules
 * that every caption must meet: alphabet, degree unit, presence and uniqueness. The last test ties
 * the arrays filled by InitParamNames to the same two lookup functions.
 */
#include <gtest/gtest.h>

#include <QSet>
#include <array>

#include "calc/RegimeParams.h"

using calc::kParamCount;
using calc::paramName;
using calc::paramShortName;

namespace {

bool isLatinLetter(QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

TEST(RegimeParams, ExactTexts) {
    EXPECT_EQ(paramName(1), QStringLiteral(u"Расход острого пара, т/час"));
    EXPECT_EQ(paramShortName(1), QStringLiteral(u"Qосп,т/час"));
    EXPECT_EQ(paramName(26),
              QStringLiteral(u"Температура выхлопа (сторона генерат.), \u00B0\u0421"));
    EXPECT_EQ(paramShortName(26), QStringLiteral(u"Твыхг,\u00B0\u0421"));
    EXPECT_EQ(paramName(9), QStringLiteral(u"Мощность активная, МВт"));
    EXPECT_EQ(paramName(10), QStringLiteral(u"Мощность реактивная, МВт"));
    EXPECT_EQ(paramShortName(19), QStringLiteral(u"Sосев,мм"));
    for (int i : {16, 17, 18}) EXPECT_TRUE(paramName(i).startsWith(u"ОРР ")) << i;
    EXPECT_EQ(paramShortName(16), QStringLiteral(u"ОРРВД,мм"));
    EXPECT_EQ(paramShortName(17), QStringLiteral(u"ОРРСД,мм"));
    EXPECT_EQ(paramShortName(18), QStringLiteral(u"ОРРНД,мм"));
}

// Look-alike letters are the trap here: only the first letter of these short
// captions is Latin; every other letter of all 52 texts is Cyrillic.
TEST(RegimeParams, LatinLettersOnlyWhereTheyBelong) {
    // Pairs a parameter number with the Latin letter its short caption must begin with; a number
    // not listed must not begin with a Latin letter.
    const std::array<std::pair<int, char16_t>, 7> latin{
        {{1, u'Q'}, {10, u'Q'}, {11, u'I'}, {13, u'Q'}, {14, u'L'}, {15, u'L'}, {19, u'S'}}};
    for (int i = 1; i <= kParamCount; ++i) {
        for (QChar c : paramName(i)) EXPECT_FALSE(isLatinLetter(c)) << "long " << i;
        const QString s = paramShortName(i);
        // Starts at 1 because the first letter has its own check below, where Latin may be
        // allowed.
        for (qsizetype j = 1; j < s.size(); ++j) EXPECT_FALSE(isLatinLetter(s[j])) << "short " << i;
        // Zero means the number is not in the table, which selects the second branch below.
        char16_t expectedFirst = 0;
        for (auto [index, letter] : latin)
            if (index == i) expectedFirst = letter;
        if (expectedFirst) {
            EXPECT_EQ(s[0], QChar(expectedFirst)) << i;
        } else {
            EXPECT_FALSE(isLatinLetter(s[0])) << i;
        }
    }
    // Active and reactive power differ only in that first letter: Cyrillic Р, Latin Q.
    EXPECT_EQ(paramShortName(9).mid(1), paramShortName(10).mid(1));
    // Given by code point because Cyrillic Er looks the same as Latin P.
    EXPECT_EQ(paramShortName(9)[0], QChar(0x0420));
}

TEST(RegimeParams, DegreeSignAndCyrillicEs) {
    for (int i = 1; i <= kParamCount; ++i) {
        for (const QString& s : {paramName(i), paramShortName(i)}) {
            const qsizetype at = s.indexOf(QChar(0x00B0));
            if (at >= 0) {
                // Taking everything from the sign onwards makes this check two things: the letter
                // after it is Cyrillic Es, not Latin C, and nothing follows it.
                EXPECT_EQ(s.mid(at), QStringLiteral(u"\u00B0\u0421")) << i;
            }
        }
    }
    // The loop skips captions without a degree sign, so it would pass if none had one; this proves
    // that at least one does.
    EXPECT_TRUE(paramShortName(3).endsWith(u"\u00B0\u0421"));
}

TEST(RegimeParams, AllNamesPresentDistinctAndShortOnesUnspaced) {
    QSet<QString> longNames, shortNames;
    for (int i = 1; i <= kParamCount; ++i) {
        EXPECT_FALSE(paramName(i).isEmpty()) << i;
        EXPECT_FALSE(paramShortName(i).isEmpty()) << i;
        EXPECT_FALSE(paramShortName(i).contains(u' ')) << i;
        longNames.insert(paramName(i));
        shortNames.insert(paramShortName(i));
    }
    // A set drops duplicates, so its size reaches the parameter count only if no two captions are
    // equal.
    EXPECT_EQ(longNames.size(), kParamCount);
    EXPECT_EQ(shortNames.size(), kParamCount);
    // Numbers just outside the range, and a negative one, must give empty text.
    for (int i : {0, -1, kParamCount + 1}) {
        EXPECT_TRUE(paramName(i).isEmpty()) << i;
        EXPECT_TRUE(paramShortName(i).isEmpty()) << i;
    }
}

TEST(RegimeParams, InitParamNamesFillsOneToTwentySix) {
    // One slot more than there are parameters, so that the index equals the parameter number and
    // slot 0 is spare.
    std::array<QString, kParamCount + 1> names, shortNames;
    names[0] = QStringLiteral("untouched");
    calc::InitParamNames(names, shortNames);
    // The marker shows that slot 0 is neither overwritten nor cleared.
    EXPECT_EQ(names[0], QStringLiteral("untouched"));
    EXPECT_TRUE(shortNames[0].isEmpty());
    for (int i = 1; i <= kParamCount; ++i) {
        EXPECT_EQ(names[i], paramName(i)) << i;
        EXPECT_EQ(shortNames[i], paramShortName(i)) << i;
    }
}

}  // namespace
