/*
 * Checks the arithmetic on pairs of vectors, from typed text down to the numbers behind it. Table
 * cases feed AccountVectorTool four box texts and compare the two result texts and the index of
 * the box to select. The remaining tests call DecomposeVector, VectorSum and VectorDifference
 * directly and rebuild the answer from sines and cosines. The sum is also compared with the
 * globals gPolarA and gPolarF.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "calc/VectorTools.h"
#include "state/State.h"

using calc::AccountVectorTool;
using calc::VectorTool;

namespace {

constexpr VectorTool kSum = VectorTool::Sum;
constexpr VectorTool kDiff = VectorTool::Difference;
constexpr VectorTool kSub = VectorTool::Decomposition;

// The four inputs change meaning with the tool: amplitude and angle of each vector for Sum and
// Difference, but amplitude, angle and two direction angles for Decomposition. A refused input
// leaves both result texts empty; select is the zero-based index of the box whose angle was
// refused, or -1 when no box is singled out.
struct ToolCase {
    const char* name;
    VectorTool tool;
    std::array<const char*, 4> in;
    const char16_t* first;
    const char16_t* second;
    int select;
};

class AccountVectorToolTest : public ::testing::TestWithParam<ToolCase> {};

TEST_P(AccountVectorToolTest, ShowsWhatTheWindowShows) {
    const ToolCase& c = GetParam();
    std::array<QString, 4> texts;
    for (size_t i = 0; i < 4; ++i) texts[i] = QString::fromUtf8(c.in[i]);
    const calc::VectorToolView v = AccountVectorTool(c.tool, texts);
    EXPECT_EQ(v.first, QString::fromUtf16(c.first));
    EXPECT_EQ(v.second, QString::fromUtf16(c.second));
    EXPECT_EQ(v.selectIndex, c.select);
}

// Sum adds (0, 3) and (4, 0) to (4, 3), of length 5 and phase atan2(4, 3) = 53 degrees; B minus A
// gives (4, -3) and 127. SplitSigned shows that a component may be negative: (10, 0) is -10 along
// 0 degrees plus 14.14 along 45. All texts are parsed before angles are checked, so "x" beside an
// angle of 400 selects no box.
INSTANTIATE_TEST_SUITE_P(
    Cases, AccountVectorToolTest,
    ::testing::Values(
        ToolCase{"Sum", kSum, {"3", "0", "4", "90"}, u"5,00", u"53", -1},
        ToolCase{"DifferenceIsBMinusA", kDiff, {"3", "0", "4", "90"}, u"5,00", u"127", -1},
        ToolCase{"DifferenceFromZeroB", kDiff, {"1", "0", "0", "0"}, u"1,00", u"180", -1},
        ToolCase{"EqualVectorsLeaveNoAngle", kDiff, {"10", "30", "10", "30"}, u"0,00", u"", -1},
        ToolCase{"DecimalComma", kSum, {"1,5", "0", "2", "0"}, u"3,50", u"0", -1},
        ToolCase{"AmplitudeGrouped", kSum, {"1234,5", "0", "0", "0"}, u"1\u00A0234,50", u"0", -1},
        ToolCase{"AngleOf360Accepted", kSum, {"3", "360", "4", "90"}, u"5,00", u"53", -1},
        ToolCase{"NegativeAngleAccepted", kSum, {"3", "-360", "4", "-270"}, u"5,00", u"53", -1},
        ToolCase{"AngleOver360Refused", kSum, {"3", "361", "4", "90"}, u"", u"", 1},
        ToolCase{"SecondAngleOver360", kDiff, {"3", "0", "4", "360,5"}, u"", u"", 3},
        ToolCase{"FirstRefusedAngleWins", kSum, {"3", "400", "4", "500"}, u"", u"", 1},
        ToolCase{"AmplitudeHasNoBound", kSum, {"3", "0", "400", "90"}, u"400,01", u"90", -1},
        ToolCase{"NotANumberBeforeTheAngleCheck", kSum, {"x", "400", "4", "90"}, u"", u"", -1},
        ToolCase{"EmptyBox", kDiff, {"3", "0", "", "90"}, u"", u"", -1},
        ToolCase{"LoneComma", kSum, {",", "0", "4", "90"}, u"", u"", -1},
        ToolCase{"TwoCommas", kSum, {"3", "1,2,3", "4", "90"}, u"", u"", -1},
        ToolCase{"BeyondTheDoubleRange", kSum, {"1E308", "0", "1E308", "0"}, u"", u"", -1},
        ToolCase{"SplitAlongRightAngle", kSub, {"10", "45", "0", "90"}, u"7,07", u"7,07", -1},
        ToolCase{"SplitSigned", kSub, {"10", "90", "0", "45"}, u"-10,00", u"14,14", -1},
        ToolCase{"SplitOpposite", kSub, {"10", "90", "270", "90"}, u"", u"", -1},
        ToolCase{"SplitSame", kSub, {"10", "90", "0", "0"}, u"", u"", -1},
        ToolCase{"SplitSameBy360", kSub, {"10", "90", "0", "360"}, u"", u"", -1},
        ToolCase{"SplitChecksTheDirectionAngles", kSub, {"10", "90", "361", "45"}, u"", u"", 2},
        ToolCase{"SplitVectorAngleFirst", kSub, {"10", "400", "361", "45"}, u"", u"", 1},
        // In the decomposition txtAF(2) is an angle; in the sum it is an amplitude.
        ToolCase{"SplitLastAngle", kSub, {"10", "90", "0", "361"}, u"", u"", 3}),
    [](const auto& info) { return std::string(info.param.name); });

// The raw denominator of two collinear directions is a residue, not zero: without a
// tolerance the components would be huge numbers instead of no solution.
TEST(DecomposeVector, CollinearDirectionsHaveNoSolution) {
    // Proves the premise of the test: with calc::kPi the sine of 180 degrees is a small non-zero
    // number, so a plain comparison with zero would not catch collinear directions.
    EXPECT_NE(std::sin((0.0 + 180.0 - 0.0) * calc::kPi / 180.0), 0.0);
    const std::pair<double, double> collinear[] = {{0, 0},    {0, 180},       {270, 90},
                                                   {45, 225}, {123.5, 303.5}, {-90, 90},
                                                   {0, 360},  {10, -170},     {359, 179}};
    for (const auto& [a, b] : collinear)
        EXPECT_FALSE(calc::DecomposeVector(10, 37, a, b).has_value()) << a << " / " << b;
}

// The two components, each along its own direction, add up to the vector split.
TEST(DecomposeVector, ComponentsAddUpToTheVector) {
    const double rad = calc::kPi / 180.0;
    const double c = 7.5;
    for (double phiC : {0.0, 33.0, 190.0, 359.0})
        for (double phiA : {0.0, 15.0, 100.0, 250.0})
            for (double phiB : {30.0, 95.0, 200.0, 320.0}) {
                const auto s = calc::DecomposeVector(c, phiC, phiA, phiB);
                // The pairs closest to a common line, 15 with 200 and 100 with 95, are still 5
                // degrees off it, so all 64 combinations must have a solution. Stopping here also
                // keeps the lines below from reading an empty optional.
                ASSERT_TRUE(s.has_value()) << phiA << " / " << phiB;
                const double x = s->a1 * std::sin(phiA * rad) + s->a2 * std::sin(phiB * rad);
                const double y = s->a1 * std::cos(phiA * rad) + s->a2 * std::cos(phiB * rad);
                EXPECT_NEAR(x, c * std::sin(phiC * rad), 1e-9) << phiC << phiA << phiB;
                EXPECT_NEAR(y, c * std::cos(phiC * rad), 1e-9) << phiC << phiA << phiB;
            }
}

// The polar form (phase from +y towards +x, whole degrees) of the rectangular (x, y).
void expectPolarOf(const calc::Polar& p, double x, double y) {
    const double rad = calc::kPi / 180.0;
    EXPECT_NEAR(p.A, std::hypot(x, y), 1e-5);
    // Passing x first makes atan2 measure from +y; adding 360 before fmod turns a negative result
    // positive, so (-1, 0) gives -90 and then 270.
    const double phase = std::fmod(std::atan2(x, y) / rad + 360.0, 360.0);
    // The phase may come as 360, which fmod folds to 0; half a degree of tolerance covers the
    // rounding to whole degrees.
    EXPECT_NEAR(std::fmod(p.F, 360), phase, 0.5 + 1e-9);
}

// The sum and the difference agree with plain vector arithmetic in the stored
// convention, and leave their result in the program state.
TEST(VectorSumAndDifference, AgreeWithComponentArithmetic) {
    const double rad = calc::kPi / 180.0;
    // Unequal lengths keep both results between 5.25 and 13.75 long, so neither vanishes and the
    // phase is defined for all 12 pairs.
    const double aA = 4.25, bA = 9.5;
    for (double aF : {0.0, 75.0, 181.0, 300.0})
        for (double bF : {10.0, 140.0, 260.0}) {
            SCOPED_TRACE(testing::Message() << aF << " / " << bF);
            const double ax = aA * std::sin(aF * rad), ay = aA * std::cos(aF * rad);
            const double bx = bA * std::sin(bF * rad), by = bA * std::cos(bF * rad);
            const calc::Polar sum = calc::VectorSum(aA, aF, bA, bF);
            expectPolarOf(sum, ax + bx, ay + by);
            // The globals are compared before VectorDifference runs, because that call leaves its
            // own result in them.
            EXPECT_EQ(gPolarA, sum.A);
            EXPECT_EQ(gPolarF, sum.F);
            expectPolarOf(calc::VectorDifference(aA, aF, bA, bF), bx - ax, by - ay);
        }
}

}  // namespace
