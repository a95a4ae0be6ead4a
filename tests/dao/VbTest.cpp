/*
 * Pins down the number, text, date, colour and unit conversions in namespace vb, mostly through
 * tables of an input and its exact expected result. Two rounding rules run side by side:
 * conversions to whole numbers and pixels send halves to the even neighbour, while Format sends
 * them away from zero. Texts use a decimal comma and no-break spaces between groups whatever the
 * default locale is. The parsing and writing halves depend on each other, since a finite number
 * written as text has to be accepted as a number again.
 */
#include <gtest/gtest.h>

#include <QLocale>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "dao/Vb.h"

namespace {

// NaN compares unequal to everything, itself included, so results are tested with isnan or against
// a fixed outcome, not with EXPECT_EQ on kNaN.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The expected texts are narrow literals. Comparing as std::string lets gtest print both sides
// readably when they differ.
std::string utf8(const QString& s) { return s.toStdString(); }

// ---- Rounding ---------------------------------------------------------------

struct RoundCase {
    double x;
    double expected;
};

class RoundHalfEvenTest : public ::testing::TestWithParam<RoundCase> {};

TEST_P(RoundHalfEvenTest, RoundsHalvesToEven) {
    const auto& c = GetParam();
    // The comparison is exact, with no tolerance. It also treats -0.0 and 0.0 as equal, so the
    // sign of a zero result needs its own test below.
    EXPECT_EQ(vb::RoundHalfEven(c.x), c.expected) << "x = " << c.x;
}

// The result stays a double, so 2147483647.5 can go to the even 2147483648, one past a 32-bit
// integer. As an example of the sum rounding, 0.49999999999999994 + 0.5 gives exactly 1 in double
// arithmetic, and floor would then return 1 instead of 0.
INSTANTIATE_TEST_SUITE_P(
    Table, RoundHalfEvenTest,
    ::testing::Values(RoundCase{2.5, 2}, RoundCase{3.5, 4}, RoundCase{-2.5, -2},
                      RoundCase{-3.5, -4}, RoundCase{0.5, 0}, RoundCase{1.5, 2}, RoundCase{-0.5, 0},
                      RoundCase{-1.5, -2}, RoundCase{2.4, 2}, RoundCase{2.6, 3},
                      RoundCase{-2.6, -3},
                      // floor(x + 0.5) gets these wrong: the sum itself rounds.
                      RoundCase{0.49999999999999994, 0}, RoundCase{2.5000000000000004, 3},
                      RoundCase{4503599627370497.0, 4503599627370497.0},
                      RoundCase{2147483646.5, 2147483646}, RoundCase{2147483647.5, 2147483648},
                      RoundCase{1e300, 1e300}, RoundCase{-1e300, -1e300}));

TEST(RoundHalfEven, PassesNaNThrough) { EXPECT_TRUE(std::isnan(vb::RoundHalfEven(kNaN))); }

// A small negative value rounds to +0, which texts show as "0", not "-0".
TEST(RoundHalfEven, ZeroKeepsItsSignOnlyForMinusZero) {
    EXPECT_FALSE(std::signbit(vb::RoundHalfEven(-0.4)));
    EXPECT_FALSE(std::signbit(vb::RoundHalfEven(-0.5)));
    EXPECT_FALSE(std::signbit(vb::RoundHalfEven(0.3)));
    // An input that is already minus zero comes back unchanged, in contrast to the negative
    // fractions above, which lose their sign when they become zero.
    EXPECT_TRUE(std::signbit(vb::RoundHalfEven(-0.0)));
    EXPECT_EQ(vb::RoundHalfEven(std::numeric_limits<double>::infinity()),
              std::numeric_limits<double>::infinity());
}

// One row for CLng or CInt. The expected value is 64 bits wide, so one type serves both ranges.
struct WholeCase {
    double x;
    std::optional<int64_t> expected;  // nullopt: Overflow
};

class CLngTest : public ::testing::TestWithParam<WholeCase> {};

TEST_P(CLngTest, RoundsIntoLongOrOverflows) {
    const auto& c = GetParam();
    if (c.expected) {
        EXPECT_EQ(vb::CLng(c.x), *c.expected) << "x = " << c.x;
    } else {
        // Overflow has to be reported by the exception; a clamped or wrapped result would fail
        // here.
        EXPECT_THROW(vb::CLng(c.x), vb::Overflow) << "x = " << c.x;
    }
}

// The range check applies after rounding. 2147483647.4 becomes 2147483647 and fits, while
// 2147483647.5 goes to the even 2147483648 and overflows. At the lower end -2147483648.5 goes to
// the even -2147483648 and fits, but -2147483648.6 becomes -2147483649. NaN needs care, because it
// passes a check written as "below the minimum or above the maximum".
INSTANTIATE_TEST_SUITE_P(
    Table, CLngTest,
    ::testing::Values(WholeCase{2.5, 2}, WholeCase{3.5, 4}, WholeCase{-2.5, -2}, WholeCase{0.5, 0},
                      WholeCase{1.5, 2}, WholeCase{-0.4, 0}, WholeCase{2147483647.4, 2147483647},
                      WholeCase{2147483646.5, 2147483646}, WholeCase{2147483647.5, std::nullopt},
                      WholeCase{-2147483648.5, -2147483648LL},
                      WholeCase{-2147483648.6, std::nullopt}, WholeCase{1e10, std::nullopt},
                      WholeCase{-1e10, std::nullopt}, WholeCase{kNaN, std::nullopt},
                      WholeCase{std::numeric_limits<double>::infinity(), std::nullopt}));

class CIntTest : public ::testing::TestWithParam<WholeCase> {};

TEST_P(CIntTest, RoundsIntoIntegerOrOverflows) {
    const auto& c = GetParam();
    if (c.expected) {
        EXPECT_EQ(vb::CInt(c.x), *c.expected) << "x = " << c.x;
    } else {
        EXPECT_THROW(vb::CInt(c.x), vb::Overflow) << "x = " << c.x;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, CIntTest,
    ::testing::Values(WholeCase{2.5, 2}, WholeCase{3.5, 4}, WholeCase{-2.5, -2},
                      WholeCase{32766.5, 32766}, WholeCase{32767.4, 32767},
                      WholeCase{32767.5, std::nullopt}, WholeCase{-32768.5, -32768},
                      WholeCase{-32768.6, std::nullopt}, WholeCase{40000, std::nullopt},
                      WholeCase{kNaN, std::nullopt}));

// Int and Fix differ just for negative values with a fraction, so each row holds both results.
struct IntFixCase {
    double x;
    double intValue;
    double fixValue;
};

// Int goes down and Fix goes towards zero: -2.5 gives -3 and -2. Even -1e-300 gives -1 under Int,
// so no tolerance may be applied near a whole number. The results are doubles, which lets 1e20
// through although it exceeds a 64-bit integer.
TEST(IntFix, FloorAndTruncate) {
    const IntFixCase cases[] = {
        {2.5, 2, 2},  {2.9, 2, 2}, {-2.5, -3, -2},     {-0.5, -1, 0},
        {-7, -7, -7}, {0, 0, 0},   {1e20, 1e20, 1e20}, {-1e-300, -1, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vb::Int(c.x), c.intValue) << "Int(" << c.x << ")";
        EXPECT_EQ(vb::Fix(c.x), c.fixValue) << "Fix(" << c.x << ")";
    }
}

struct IntDivCase {
    double a;
    double b;
    int32_t expected;
};

// Both operands are rounded before the division, so 7.5 by 2 is 8 by 2 and gives 4, where dividing
// first would give 3.75 and then 3. The quotient is cut towards zero: -7 by 2 is -3, not -4.
TEST(IntDiv, RoundsOperandsHalfEvenThenTruncates) {
    const IntDivCase cases[] = {
        {7, 2, 3},
        {-7, 2, -3},
        {7, -2, -3},
        {7.5, 2, 4},    // 8 \ 2
        {6.5, 2, 3},    // 6 \ 2
        {5, 2.5, 2},    // 5 \ 2
        {5, 3.5, 1},    // 5 \ 4
        {-9.5, 2, -5},  // -10 \ 2
        {1, 2, 0},
        {2147483647, 1, 2147483647},
        {-2147483648.0, 1, std::numeric_limits<int32_t>::min()},
    };
    for (const auto& c : cases) EXPECT_EQ(vb::IntDiv(c.a, c.b), c.expected) << c.a << " \\ " << c.b;
}

// The zero check has to look at the rounded divisor, as 0.4 and -0.5 both become 0. Each operand
// must fit 32 bits by itself: 1 by 3e9 overflows although its quotient would be 0.
TEST(IntDiv, DivisionByZeroAndOverflow) {
    EXPECT_THROW(vb::IntDiv(1, 0), std::domain_error);
    EXPECT_THROW(vb::IntDiv(1, 0.4), std::domain_error);  // the divisor rounds to 0
    EXPECT_THROW(vb::IntDiv(1, -0.5), std::domain_error);
    // The quotient would be 2147483648, one more than a 32-bit integer holds, and the same
    // division on int32_t is undefined behaviour in C++.
    EXPECT_THROW(vb::IntDiv(-2147483648.0, -1), vb::Overflow);
    EXPECT_THROW(vb::IntDiv(3e9, 1), vb::Overflow);
    EXPECT_THROW(vb::IntDiv(1, 3e9), vb::Overflow);
}

// ---- Numeric text -----------------------------------------------------------

struct NumericCase {
    const char* text;
    std::optional<double> value;  // nullopt: not a number
};

class ParseNumberTest : public ::testing::TestWithParam<NumericCase> {};

// Three functions have to agree on one text: IsNumeric says whether it is a number, ParseNumber
// gives the value, and NumberOrZero replaces a refusal with 0. A caller of NumberOrZero therefore
// cannot tell "abc" from "0".
TEST_P(ParseNumberTest, ReadsRussianNumbers) {
    const auto& c = GetParam();
    const QString text = QString::fromUtf8(c.text);
    const std::optional<double> parsed = vb::ParseNumber(text);
    EXPECT_EQ(vb::IsNumeric(text), c.value.has_value()) << "\"" << c.text << "\"";
    // Fatal on purpose: the value is dereferenced below, which is undefined when ParseNumber
    // returned nothing.
    ASSERT_EQ(parsed.has_value(), c.value.has_value()) << "\"" << c.text << "\"";
    if (c.value) {
        EXPECT_EQ(*parsed, *c.value) << "\"" << c.text << "\"";
    }
    EXPECT_EQ(vb::NumberOrZero(text), c.value.value_or(0.0)) << "\"" << c.text << "\"";
}

// Blanks, tabs and no-break spaces around the number are dropped, and a single space or no-break
// space may separate digits before the comma. Digits may be absent on one side of the comma, as in
// ",5" and "5,". Too small and too large are treated differently: 1e-400 is a number with value 0,
// but the long run of digits is refused although its form is valid.
INSTANTIATE_TEST_SUITE_P(
    Numbers, ParseNumberTest,
    ::testing::Values(
        NumericCase{"0", 0}, NumericCase{"42", 42}, NumericCase{"  -2,5 ", -2.5},
        NumericCase{"+3", 3}, NumericCase{"2,5", 2.5}, NumericCase{",5", 0.5}, NumericCase{"5,", 5},
        NumericCase{"-,25", -0.25}, NumericCase{"1 234,5", 1234.5}, NumericCase{"1\u00A0234", 1234},
        NumericCase{"\u00A01 234 567\u00A0", 1234567}, NumericCase{"\t7\t", 7},
        NumericCase{"1E-05", 1e-5}, NumericCase{"2,5e3", 2500}, NumericCase{"1e+2", 100},
        NumericCase{"007", 7}, NumericCase{"0,1", 0.1}, NumericCase{"1e-400", 0.0},
        NumericCase{
            "179769313486231570000000000000000000000000000000000000000000000000000000000000000"
            "000000000000000000000000000000000000000000000000000000000000000000000000000000000"
            "000000000000000000000000000000000000000000000000000000000000000000000000000000000"
            "000000000000000000000000000000000000000000000000000000000000000000000000000000000",
            std::nullopt}));

// A space counts as grouping just when it is single and stands between digits of the whole part,
// so "1  234", "1 ,5" and "1,5 0" fail. An exponent needs digits both before and after its letter.
// The last rows hold forms that common library parsers or Unicode digit tests accept: hexadecimal,
// inf, nan and non-Latin digits.
INSTANTIATE_TEST_SUITE_P(
    NotNumbers, ParseNumberTest,
    ::testing::Values(NumericCase{"", std::nullopt}, NumericCase{"   ", std::nullopt},
                      NumericCase{",", std::nullopt}, NumericCase{",,", std::nullopt},
                      NumericCase{"1,2,3", std::nullopt}, NumericCase{"abc", std::nullopt},
                      NumericCase{"1.5", std::nullopt}, NumericCase{"-", std::nullopt},
                      NumericCase{"+", std::nullopt}, NumericCase{"--1", std::nullopt},
                      NumericCase{"1-", std::nullopt}, NumericCase{"1E", std::nullopt},
                      NumericCase{"1e+", std::nullopt}, NumericCase{"E5", std::nullopt},
                      NumericCase{",E5", std::nullopt}, NumericCase{"12abc", std::nullopt},
                      NumericCase{"1  234", std::nullopt}, NumericCase{"1 ,5", std::nullopt},
                      NumericCase{"1,5 0", std::nullopt}, NumericCase{"1e5 0", std::nullopt},
                      NumericCase{"- 5", std::nullopt}, NumericCase{"1e400", std::nullopt},
                      NumericCase{"0x10", std::nullopt}, NumericCase{"inf", std::nullopt},
                      NumericCase{"nan", std::nullopt}, NumericCase{"١٢", std::nullopt}));

// Typed text may use a point or a comma, but one decimal sign in total, so "1,2.3" is refused. An
// accepted text keeps its form apart from that sign: "1.5e3" is stored as "1,5e3", not as 1500.
TEST(TypedNumberText, ReadsAPointAsTheDecimalSignAndNeverHidesANumber) {
    const std::pair<const char*, const char*> cases[] = {
        {"12,5", "12,5"}, {"12.5", "12,5"}, {"-.25", "-,25"}, {"1.5e3", "1,5e3"},
        {"", "0"},        {"abc", "0"},     {"1.2.3", "0"},   {"1,2.3", "0"},
    };
    for (const auto& [typed, stored] : cases) {
        EXPECT_EQ(vb::TypedNumberText(QString::fromUtf8(typed)), QString::fromUtf8(stored)) << typed;
        // A stored "0" is ambiguous, since it stands for a refusal as well as for a typed zero.
        // The condition therefore looks at the typed text too: "abc" is stored as "0" and must
        // have no parsed value.
        EXPECT_EQ(vb::ParseTypedNumber(QString::fromUtf8(typed)).has_value(), QString(stored) != "0"
                                                                                || QString(typed) == "0")
            << typed;
    }
    EXPECT_EQ(vb::ParseTypedNumber("12.5"), 12.5);
}

// ---- Value texts ------------------------------------------------------------

struct SingleCase {
    float v;
    const char* text;
};

// Plain notation lasts while the whole part fits in seven digits: 9999999 stays as it is, but 1e7
// needs eight and becomes "1E+07". Small values switch below 0,0001. The exponent has a sign and
// at least two digits, trailing zeros are dropped, and minus zero loses its sign.
TEST(SingleText, SevenSignificantDigits) {
    const SingleCase cases[] = {
        {2.5f, "2,5"},
        {-2.5f, "-2,5"},
        {0.0f, "0"},
        {-0.0f, "0"},
        {0.1f, "0,1"},  // not the float's exact binary value
        {1.0f / 3.0f, "0,3333333"},
        {123.456f, "123,456"},
        {1234567.0f, "1234567"},
        {9999999.0f, "9999999"},
        {12345678.0f, "1,234568E+07"},
        {1e7f, "1E+07"},
        {0.0001f, "0,0001"},
        {0.00012345f, "0,00012345"},
        {0.00001f, "1E-05"},
        {-0.000015f, "-1,5E-05"},
        {3.4028235e38f, "3,402823E+38"},
    };
    for (const auto& c : cases) EXPECT_EQ(utf8(vb::SingleText(c.v)), c.text) << c.v;
}

struct DoubleCase {
    double v;
    const char* text;
};

// Fifteen digits hide binary noise: 0.1 + 0.2 is 0.30000000000000004 as a double and is written
// "0,3". The switch to an exponent follows the digit count, so 123456789012345 stays plain and
// 1e15, with sixteen digits, does not.
TEST(DoubleText, FifteenSignificantDigits) {
    const DoubleCase cases[] = {
        {2.5, "2,5"},
        {-1234.5, "-1234,5"},
        {0.0, "0"},
        {-0.0, "0"},
        {0.1, "0,1"},
        {0.1 + 0.2, "0,3"},
        {1.0 / 3.0, "0,333333333333333"},
        {2.0 / 3.0, "0,666666666666667"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E+15"},
        {1234567890123456.0, "1,23456789012346E+15"},
        {0.0001, "0,0001"},
        {1e-5, "1E-05"},
        {1.5e-7, "1,5E-07"},
        {1e100, "1E+100"},
        {-1e-300, "-1E-300"},
        {12345678.0, "12345678"},
        {std::numeric_limits<double>::max(), "1,79769313486231E+308"},  // cut, not rounded past the range
        {-std::numeric_limits<double>::max(), "-1,79769313486231E+308"},
    };
    for (const auto& c : cases) EXPECT_EQ(utf8(vb::DoubleText(c.v)), c.text) << c.v;
}

// The largest double starts 1.7976931348623157; rounded to fifteen digits it would be written
// 1,79769313486232E+308, which no double can hold, and ParseNumber refuses such a text. Being a
// number again is all that is asked here, not equality, because fifteen digits do not restore each
// double exactly.
TEST(DoubleText, EveryFiniteTextIsANumberAgain) {
    const double extremes[] = {std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                               std::nextafter(std::numeric_limits<double>::max(), 0.0),
                               std::numeric_limits<double>::min(), std::numeric_limits<double>::denorm_min(),
                               9.99999999999999999e307, 1.0 / 3.0};
    for (const double v : extremes) {
        const QString text = vb::DoubleText(v);
        EXPECT_TRUE(vb::IsNumeric(text)) << utf8(text);
    }
    EXPECT_TRUE(vb::IsNumeric(vb::SingleText(std::numeric_limits<float>::max())));
    EXPECT_TRUE(vb::IsNumeric(vb::SingleText(-std::numeric_limits<float>::max())));
}

TEST(ValueText, LongAndBool) {
    EXPECT_EQ(utf8(vb::LongText(0)), "0");
    EXPECT_EQ(utf8(vb::LongText(-5)), "-5");
    EXPECT_EQ(utf8(vb::LongText(1234567)), "1234567");  // no grouping
    // The smallest value has no positive counterpart in 64 bits, so a conversion that negates
    // first and then adds the minus would overflow.
    EXPECT_EQ(utf8(vb::LongText(std::numeric_limits<int64_t>::min())), "-9223372036854775808");
    EXPECT_EQ(utf8(vb::BoolText(true)), "True");
    EXPECT_EQ(utf8(vb::BoolText(false)), "False");
}

// ---- Format -----------------------------------------------------------------

struct FormatCase {
    double v;
    const char* pattern;
    const char* text;
};

class FormatTest : public ::testing::TestWithParam<FormatCase> {};

// The first argument is a double, and the pattern is either a name such as "Standard" or a picture
// made of 0 and #.
TEST_P(FormatTest, WritesByPattern) {
    const auto& c = GetParam();
    EXPECT_EQ(utf8(vb::Format(c.v, QString::fromUtf8(c.pattern))), c.text)
        << c.v << " \"" << c.pattern << "\"";
}

// Rounding comes before grouping, as 999.995 shows: it carries to 1000,00 and so gains a
// separator. The sign is decided after rounding as well, which is why -0.001 gives "0,00" without
// a minus.
INSTANTIATE_TEST_SUITE_P(
    Standard, FormatTest,
    ::testing::Values(FormatCase{1234.5, "Standard", "1\u00A0234,50"},
                      FormatCase{-1234.5, "Standard", "-1\u00A0234,50"},
                      FormatCase{0, "Standard", "0,00"}, FormatCase{0.25, "Standard", "0,25"},
                      FormatCase{100, "Standard", "100,00"},
                      FormatCase{999.995, "Standard", "1\u00A0000,00"},
                      FormatCase{1234567.891, "Standard", "1\u00A0234\u00A0567,89"},
                      FormatCase{0.005, "Standard", "0,01"}, FormatCase{-0.001, "Standard", "0,00"},
                      FormatCase{1e20, "Standard",
                                 "100\u00A0000\u00A0000\u00A0000\u00A0000\u00A0000\u00A0000,00"}));

// A pattern may write its decimal sign as a point or a comma; the text has a comma in both cases.
// The number of zeros after the sign fixes the number of decimals, so 2.5 is filled up to "2,50".
INSTANTIATE_TEST_SUITE_P(
    Decimals, FormatTest,
    ::testing::Values(
        FormatCase{3.14159, "0.00", "3,14"}, FormatCase{1234.5, "0.00", "1234,50"},
        FormatCase{2.5, "0,00", "2,50"}, FormatCase{3.14159, "0,00", "3,14"},
        // Halves of the decimal form go away from zero, though the binary values lie below them.
        FormatCase{2.675, "0.00", "2,68"}, FormatCase{1.005, "0.00", "1,01"},
        FormatCase{-1.005, "0,00", "-1,01"}, FormatCase{0.0255, "0.000", "0,026"},
        FormatCase{0.025, "0.000", "0,025"}, FormatCase{0.9999, "0.00", "1,00"},
        FormatCase{0.004, "0.00", "0,00"}, FormatCase{-0.004, "0.00", "0,00"},
        FormatCase{1e-20, "0.00", "0,00"}));

// Format differs from RoundHalfEven on halves: 2.5 gives "3" here but 2 there, and 0.5 gives "1"
// rather than 0. Using one in place of the other changes what is shown.
INSTANTIATE_TEST_SUITE_P(Whole, FormatTest,
                         ::testing::Values(FormatCase{2.5, "0", "3"}, FormatCase{3.5, "0", "4"},
                                           FormatCase{-2.5, "0", "-3"}, FormatCase{0.5, "0", "1"},
                                           FormatCase{1.5, "0", "2"}, FormatCase{0.49, "0", "0"},
                                           FormatCase{-0.4, "0", "0"}, FormatCase{0, "0", "0"},
                                           FormatCase{99.5, "0", "100"},
                                           FormatCase{1234567.5, "0", "1234568"}));

// The grouping mark in the pattern can be a space or a comma, yet the text gets a no-break space.
// In "#,##0.00" the comma groups and the point is the decimal sign, while in "# ##0,00" the comma
// is the decimal sign. The # places add no padding, so 12 stays "12".
INSTANTIATE_TEST_SUITE_P(
    Grouped, FormatTest,
    ::testing::Values(FormatCase{1234567.5, "# ##0", "1\u00A0234\u00A0568"},
                      FormatCase{999.5, "# ##0", "1\u00A0000"}, FormatCase{12, "# ##0", "12"},
                      FormatCase{0.2, "# ##0", "0"}, FormatCase{-0.4, "# ##0", "0"},
                      FormatCase{-1234, "# ##0", "-1\u00A0234"},
                      FormatCase{1234.567, "# ##0,00", "1\u00A0234,57"},
                      FormatCase{-1234567.125, "# ##0,00", "-1\u00A0234\u00A0567,13"},
                      FormatCase{123, "# ##0,00", "123,00"},
                      FormatCase{1234.5, "#,##0.00", "1\u00A0234,50"}));

// An unknown, empty or malformed pattern does not fail; the value is written as for "General
// Number", with the same digits as DoubleText.
INSTANTIATE_TEST_SUITE_P(
    General, FormatTest,
    ::testing::Values(FormatCase{1234.5, "General Number", "1234,5"},
                      FormatCase{1e-5, "General Number", "1E-05"},
                      FormatCase{1.0 / 3.0, "General Number", "0,333333333333333"},
                      FormatCase{1234.5, "abc", "1234,5"}, FormatCase{1234.5, "", "1234,5"},
                      FormatCase{1234.5, "0.00.0", "1234,5"}));

// ---- Dates ------------------------------------------------------------------

struct DateCase {
    QDateTime v;
    const char* text;
};

// Midnight counts as having no time, so the date stands alone, but one second past midnight brings
// the whole time back. On the zero date with midnight the date is written after all, as otherwise
// nothing would be left. An invalid value gives an empty text.
TEST(DateText, ShortFormWithTimeOnlyWhenPresent) {
    const QDate d(2026, 12, 17);
    const DateCase cases[] = {
        {QDateTime(d, QTime(0, 0)), "17.12.2026"},
        {QDateTime(d, QTime(14, 5, 0)), "17.12.2026 14:05:00"},
        {QDateTime(d, QTime(9, 5, 7)), "17.12.2026 09:05:07"},
        {QDateTime(d, QTime(0, 0, 1)), "17.12.2026 00:00:01"},
        {QDateTime(QDate(2026, 1, 2), QTime(0, 0)), "02.01.2026"},
        {QDateTime(QDate(1899, 12, 30), QTime(14, 5, 0)),
         "14:05:00"},  // the zero date: a bare time
        {QDateTime(QDate(1899, 12, 30), QTime(0, 0)), "30.12.1899"},
        {QDateTime(), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(utf8(vb::DateText(c.v)), c.text) << utf8(c.v.toString(Qt::ISODate));
    EXPECT_EQ(utf8(vb::DateOnlyText(QDate(2026, 3, 9))), "09.03.2026");
    EXPECT_EQ(utf8(vb::DateOnlyText(QDate())), "");
    // Years are padded to four digits, and longer ones are not cut.
    EXPECT_EQ(utf8(vb::DateOnlyText(QDate(50, 1, 2))), "02.01.0050");
    EXPECT_EQ(utf8(vb::DateOnlyText(QDate(12345, 11, 30))), "30.11.12345");
}

// The day has no leading zero here, unlike in the short form, and the year is followed by "г.".
// Going through all twelve months catches a shifted or nominative name.
TEST(DateText, LongFormUsesGenitiveMonth) {
    const char* const months[] = {"января", "февраля", "марта",    "апреля",  "мая",    "июня",
                                  "июля",   "августа", "сентября", "октября", "ноября", "декабря"};
    for (int m = 1; m <= 12; ++m) {
        EXPECT_EQ(utf8(vb::LongDateText(QDate(2026, m, 1))),
                  std::string("1 ") + months[m - 1] + " 2026 г.");
    }
    EXPECT_EQ(utf8(vb::LongDateText(QDate(2026, 12, 17))), "17 декабря 2026 г.");
    EXPECT_EQ(utf8(vb::LongDateText(QDate())), "");
}

// An unknown pattern falls back to the "General Date" form, just as unknown number patterns fall
// back to the general one. "Short Time" drops the seconds without rounding.
TEST(DateText, FormatPatterns) {
    const QDateTime v(QDate(2026, 12, 17), QTime(14, 5, 9));
    const struct {
        const char* pattern;
        const char* text;
    } cases[] = {
        {"Short Date", "17.12.2026"},
        {"Long Date", "17 декабря 2026 г."},
        {"General Date", "17.12.2026 14:05:09"},
        {"Long Time", "14:05:09"},
        {"Short Time", "14:05"},
        {"something", "17.12.2026 14:05:09"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(utf8(vb::Format(v, QString::fromUtf8(c.pattern))), c.text) << c.pattern;
    EXPECT_EQ(utf8(vb::Format(QDateTime(), QStringLiteral("Short Date"))), "");
}

// ---- Locale independence ----------------------------------------------------

TEST(VbLocale, TextsIgnoreTheDefaultLocale) {
    // A default-constructed QLocale takes on the current default, so this keeps the setting to be
    // restored.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const std::string single = utf8(vb::SingleText(2.5f));
    const std::string dbl = utf8(vb::DoubleText(1234.5));
    const std::string standard = utf8(vb::Format(1234.5, QStringLiteral("Standard")));
    const std::string longDate = utf8(vb::LongDateText(QDate(2026, 12, 17)));
    const bool pointNumeric = vb::IsNumeric(QStringLiteral("1.5"));
    const bool commaNumeric = vb::IsNumeric(QStringLiteral("1,5"));
    // The default locale belongs to the whole process. It is put back before the checks, which
    // work on the collected results, so later tests do not run under the English one.
    QLocale::setDefault(saved);

    EXPECT_EQ(single, "2,5");
    EXPECT_EQ(dbl, "1234,5");
    EXPECT_EQ(standard, "1\u00A0234,50");
    EXPECT_EQ(longDate, "17 декабря 2026 г.");
    EXPECT_FALSE(pointNumeric);
    EXPECT_TRUE(commaNumeric);
}

// ---- Colours and twips ------------------------------------------------------

TEST(Colour, BgrHoldsRedInTheLowByte) {
    const struct {
        int64_t bgr;
        int r, g, b;
    } cases[] = {
        {0x000000, 0, 0, 0},   {0x0000FF, 255, 0, 0},     {0x00FF00, 0, 255, 0},
        {0xFF0000, 0, 0, 255}, {0xD0D0D0, 208, 208, 208}, {0xFFFFFF, 255, 255, 255},
        {0x030201, 1, 2, 3},   {0xE0E0E0, 224, 224, 224},
    };
    for (const auto& c : cases) {
        const QColor colour = vb::ColorFromBgr(c.bgr);
        EXPECT_EQ(colour.red(), c.r) << std::hex << c.bgr;
        EXPECT_EQ(colour.green(), c.g) << std::hex << c.bgr;
        EXPECT_EQ(colour.blue(), c.b) << std::hex << c.bgr;
        EXPECT_EQ(vb::BgrFromColor(colour), c.bgr) << std::hex << c.bgr;
        EXPECT_EQ(vb::RGB(c.r, c.g, c.b), c.bgr) << std::hex << c.bgr;
    }
    // An invalid colour becomes 0, the same number as black, so the difference is lost in this
    // direction.
    EXPECT_EQ(vb::BgrFromColor(QColor()), 0);
}

// Fifteen twips make a pixel and twenty make a point, so 165 twips are 8.25 points. Pixels are
// whole numbers and need rounding, while points keep their fraction.
TEST(Twips, FifteenToAPixelRoundedHalfEven) {
    EXPECT_EQ(vb::TwipsToPixels(15), 1);
    EXPECT_EQ(vb::TwipsToPixels(22.5), 2);  // 1.5
    EXPECT_EQ(vb::TwipsToPixels(37.5), 2);  // 2.5
    EXPECT_EQ(vb::TwipsToPixels(-22.5), -2);
    // Stored values may be anything: the pixel count is clamped, never undefined.
    EXPECT_EQ(vb::TwipsToPixels(1e300), std::numeric_limits<int>::max());
    EXPECT_EQ(vb::TwipsToPixels(-1e300), std::numeric_limits<int>::min());
    EXPECT_EQ(vb::TwipsToPixels(std::numeric_limits<double>::infinity()), std::numeric_limits<int>::max());
    // NaN has no nearer end of the range to clamp to, so it becomes 0.
    EXPECT_EQ(vb::TwipsToPixels(kNaN), 0);
    EXPECT_EQ(vb::PixelsToTwips(4), 60);
    EXPECT_EQ(vb::TwipsToPoints(165), 8.25);
    EXPECT_EQ(vb::PointsToTwips(8.25), 165);
}

}  // namespace
