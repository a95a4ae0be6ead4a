/*
 * Checks text-to-text frequency arithmetic: operands arrive as strings with a decimal comma, and
 * text that is no number gives an empty optional instead of zero.
 */
#include <gtest/gtest.h>

#include "calc/BearingFrequencies.h"

namespace {

TEST(DefectFrequencyText, RelativeFrequencyTimesHertzInStandardFormat) {
    // 3,0531 × 50 is 152,655 and shows as 152,66; 1500 gets a no-break space between its
    // thousands.
    const struct {
        const char* relative;
        const char* hertz;
        const char16_t* shown;
    } cases[] = {{"3,05", "50", u"152,50"},
                 {"3,0531", "50", u"152,66"},
                 {"0,3816", "25", u"9,54"},
                 {"10", "150", u"1\u00A0500,00"},
                 {"0", "50", u"0,00"}};
    for (const auto& c : cases)
        EXPECT_EQ(
            calc::DefectFrequencyText(QString::fromUtf8(c.relative), QString::fromUtf8(c.hertz)),
            QString::fromUtf16(c.shown))
            << c.relative << " x " << c.hertz;
    // A lone comma, a second comma and an empty operand are refused like letters, whichever side
    // they stand on.
    for (const auto& [relative, hertz] : {std::pair{"abc", "50"}, std::pair{"3,05", ""},
                                          std::pair{",", "50"}, std::pair{"1", "1,2,3"}})
        EXPECT_FALSE(calc::DefectFrequencyText(relative, hertz).has_value()) << relative << hertz;
}

TEST(SpeedConversion, RevolutionsPerMinuteAndHertz) {
    EXPECT_EQ(calc::HertzFromRevolutions("3000"), "50");
    EXPECT_EQ(calc::HertzFromRevolutions("1500"), "25");
    // 7 / 60 keeps 15 significant digits, so multiplying that text by 60 below gives
    // 7,00000000000002, not 7.
    EXPECT_EQ(calc::HertzFromRevolutions("7"), "0,116666666666667");
    EXPECT_EQ(calc::RevolutionsFromHertz("10"), "600");
    EXPECT_EQ(calc::RevolutionsFromHertz("0,116666666666667"), "7,00000000000002");
    EXPECT_FALSE(calc::HertzFromRevolutions("").has_value());
    EXPECT_FALSE(calc::RevolutionsFromHertz(",").has_value());
}

}  // namespace
