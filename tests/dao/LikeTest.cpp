/*
 * Checks the Like matcher and the LikeLiteral escaper. Rows of text, pattern and expected answer
 * run through one parameterized test, so a new rule needs a new row and no new code. A separate
 * test runs many stars over a long text. The escaper's test then turns names into patterns and
 * feeds them back to Like, which must match the name itself, in lower case too, and refuse the
 * lookalikes.
 */
#include <gtest/gtest.h>

#include <QString>

#include "dao/JetSql.h"

namespace {

using dao::jet::Like;
using dao::jet::LikeLiteral;

struct LikeCase {
    const char* text;
    const char* pattern;
    bool match;
};

class LikeTable : public ::testing::TestWithParam<LikeCase> {};

TEST_P(LikeTable, MatchesAsTheOldEngine) {
    const LikeCase& c = GetParam();
    EXPECT_EQ(Like(QString::fromUtf8(c.text), QString::fromUtf8(c.pattern)), c.match)
        << c.text << " Like " << c.pattern;
}

// `?` takes exactly one character, so `А?Б` refuses `АБ`. A range ignores case like plain letters
// do: `[!А]*` refuses `анна`. An unclosed `[` matches nothing, not even the text `[`.
INSTANTIATE_TEST_SUITE_P(
    Patterns, LikeTable,
    ::testing::Values(LikeCase{"Ёлка", "*", true}, LikeCase{"", "*", true}, LikeCase{"ёЛКА", "Ёлка", true},
                      LikeCase{"АхБ", "А?Б", true}, LikeCase{"АБ", "А?Б", false},
                      LikeCase{"Борис", "[!А]*", true}, LikeCase{"анна", "[!А]*", false},
                      LikeCase{"Т-3", "Т-#", true}, LikeCase{"Т-Я", "Т-#", false},
                      LikeCase{"Волжская", "*ЖСК*", true}, LikeCase{"O'Brien", "O'*", true},
                      LikeCase{"вб", "[а-в]б", true}, LikeCase{"гб", "[а-в]б", false},
                      LikeCase{"a*b", "a[*]b", true}, LikeCase{"abc", "a[bc", false},
                      LikeCase{"[", "[", false}, LikeCase{"abc", "ab", false}));

// Where a `*` must give back characters it took, and where no giving back can help.
INSTANTIATE_TEST_SUITE_P(
    Stars, LikeTable,
    ::testing::Values(LikeCase{"абвабвг", "*абвг", true}, LikeCase{"абвабв", "*абвг", false},
                      LikeCase{"ааб", "*а?", true}, LikeCase{"аб", "*?*?*", true},
                      LikeCase{"а", "*?*?*", false}, LikeCase{"Т-12-3", "*-#", true},
                      LikeCase{"Т-12-х", "*-#", false}, LikeCase{"мама мыла раму", "*ма*ра*", true},
                      LikeCase{"мама мыла раму", "*ма*ра*у", true}, LikeCase{"мама мыла раму", "*ма*ра*а", false},
                      LikeCase{"хвост", "**хв**ост**", true}, LikeCase{"", "*?", false},
                      LikeCase{"бв", "*[бв][!б]", true}, LikeCase{"бб", "*[бв][!б]", false},
                      LikeCase{"abc", "*[b", false}));

TEST(LikeTable, ManyStarsOverALongRunStayCorrect) {
    // Each star can take any part of the run: the matcher must not try every split.
    const QString run(60, QChar(u'а'));
    // Eight letters between nine stars can be placed in a run of 60 in about 2.5 billion ways.
    // With `я` added to the pattern alone, a matcher that tried them one by one would not finish
    // in useful time.
    const QString stars = QStringLiteral("*а*а*а*а*а*а*а*а*");
    EXPECT_FALSE(Like(run, stars + u'я'));
    EXPECT_TRUE(Like(run + u'я', stars + u'я'));
    EXPECT_TRUE(Like(run, stars + u'а'));
}

class LikeLiteralName : public ::testing::TestWithParam<const char*> {};

TEST_P(LikeLiteralName, MatchesItselfAndNoOtherName) {
    const QString name = QString::fromUtf8(GetParam());
    const QString pattern = LikeLiteral(name);
    EXPECT_TRUE(Like(name, pattern)) << GetParam();
    EXPECT_TRUE(Like(name.toLower(), pattern)) << "case still does not count";
    // What the bare name would have matched as a pattern (or refused) no longer counts.
    for (const char* other : {"ТЭЦ 2", "ТЭЦ [2]x", "Блок 51", "Блок №1", "a-b-c", "abc", "x"}) {
        if (QString::fromUtf8(other) != name) {
            EXPECT_FALSE(Like(QString::fromUtf8(other), pattern)) << other;
        }
    }
}

// Unescaped, `ТЭЦ [2]` would match `ТЭЦ 2`, `Блок #1` would match `Блок 51` and `a*b?c` would
// match `a-b-c`.
INSTANTIATE_TEST_SUITE_P(Names, LikeLiteralName,
                         ::testing::Values("ТЭЦ [2]", "Блок #1", "a*b?c", "]x[", "[", "*", "Обычная"));

}  // namespace
