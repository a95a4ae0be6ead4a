/*
 * Checks the conversion of vibration readings between displacement, velocity and acceleration and
 * between peak-to-peak, RMS and peak amplitude. A case table drives AccountTranslation from input
 * text to displayed text, so parsing, rejection and rounding are tested along with the arithmetic.
 * ConvertUnit and ConvertForm are then called directly for every pair of codes, against values
 * derived here from one sinusoid.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "calc/QuantityConverter.h"
#include "calc/VectorMath.h"

using namespace calc;

namespace {

// Numbers are written with a decimal comma, an empty shown means that no result is given, and a
// code of -1 stands for a choice not made.
struct TranslationCase {
    const char* name;
    const char* value;
    const char* frequency;
    int unitIn, formIn, unitOut, formOut;
    const char16_t* shown;
};

class AccountTranslationTest : public ::testing::TestWithParam<TranslationCase> {};

TEST_P(AccountTranslationTest, ShowsTheResultWithTwoDecimals) {
    const TranslationCase& c = GetParam();
    EXPECT_EQ(AccountTranslation(QString::fromUtf8(c.value), QString::fromUtf8(c.frequency),
                                 c.unitIn, c.formIn, c.unitOut, c.formOut),
              QString::fromUtf16(c.shown));
}

constexpr int um = UnitMicrometre, mms = UnitMillimetrePerSecond, ms2 = UnitMetrePerSecondSquared;
constexpr int pp = FormPeakToPeak, rms = FormRms, pk = FormPeak;

// In the first case 1 mm/s RMS is 1.414 peak, then 1.414·1000/(2π·50) = 4.50 µm peak, so 9,00
// peak-to-peak. The value's magnitude and the frequency must both exceed 0.5 strictly; -2
// therefore passes and keeps its sign. The frequency is required even when the unit doesn't
// change, as EmptyFrequency shows.
INSTANTIATE_TEST_SUITE_P(
    Cases, AccountTranslationTest,
    ::testing::Values(
        TranslationCase{"VelocityRmsToDisplacementPeakToPeak", "1", "50", mms, rms, um, pp,
                        u"9,00"},
        TranslationCase{"AccelerationToVelocityPeak", "10", "50", ms2, pk, mms, pk, u"31,83"},
        TranslationCase{"DisplacementToVelocityRms", "100", "50", um, pp, mms, rms, u"11,11"},
        TranslationCase{"SameUnitSameForm", "12,3", "50", mms, rms, mms, rms, u"12,30"},
        TranslationCase{"RoundsToTwoDecimals", "12,345", "50", um, pk, um, pk, u"12,35"},
        TranslationCase{"NoGrouping", "12345", "50", um, pk, um, pk, u"12345,00"},
        TranslationCase{"ValueOfOneHalf", "0,5", "50", um, pk, um, pk, u""},
        TranslationCase{"ValueJustAboveOneHalf", "0,51", "50", um, pk, um, pk, u"0,51"},
        TranslationCase{"FrequencyOfOneHalf", "1", "0,5", mms, pk, um, pk, u""},
        TranslationCase{"FrequencyJustAboveOneHalf", "1", "0,51", mms, pk, um, pk, u"312,07"},
        TranslationCase{"NegativeValueByMagnitude", "-2", "50", um, pk, um, pp, u"-4,00"},
        TranslationCase{"LoneComma", ",", "50", um, pk, um, pk, u""},
        TranslationCase{"TwoCommas", "1", ",,", um, pk, um, pk, u""},
        TranslationCase{"EmptyValue", "", "50", um, pk, um, pk, u""},
        TranslationCase{"EmptyFrequency", "1", "", um, pk, um, pk, u""},
        TranslationCase{"NoUnitChosen", "1", "50", -1, pk, um, pk, u""},
        TranslationCase{"NoFormChosen", "1", "50", um, pk, um, -1, u""},
        TranslationCase{"Overflow", "1E300", "1E300", um, pk, ms2, pk, u""}),
    [](const auto& info) { return std::string(info.param.name); });

// The unit conversions are the sinusoid's own relations: velocity = 2πf·displacement,
// acceleration = 2πf·velocity, in µm, mm/s and m/s².
TEST(ConvertUnit, FollowsTheSinusoid) {
    const double f = 37.5, d = 80.0;  // µm
    const double w = 2 * std::acos(-1.0) * f;
    const double v = w * d / 1000.0;  // mm/s
    const double a = w * v / 1000.0;  // m/s²
    // The position is the unit code. The values are 80 µm, about 18.85 mm/s and about 4.44 m/s²,
    // so the tolerance below scales with the expected value.
    const double values[] = {d, v, a};
    for (int from = 0; from < 3; ++from)
        for (int to = 0; to < 3; ++to)
            EXPECT_NEAR(ConvertUnit(values[from], f, from, to), values[to], values[to] * 1e-12)
                << from << " -> " << to;
}

// Peak-to-peak = 2·peak, RMS = peak/√2; there and back gives the value again.
TEST(ConvertForm, FollowsTheSinusoid) {
    const double peak = 3.0;
    // The position is the form code: 6 peak-to-peak, about 2.121 RMS, 3 peak.
    const double values[] = {2 * peak, peak / std::sqrt(2.0), peak};
    for (int from = 0; from < 3; ++from)
        for (int to = 0; to < 3; ++to) {
            EXPECT_NEAR(ConvertForm(values[from], from, to), values[to], 1e-12)
                << from << " -> " << to;
            EXPECT_NEAR(ConvertForm(ConvertForm(values[from], from, to), to, from), values[from],
                        1e-12);
        }
    // An unchosen form on either side returns the value unchanged, so the blank result expected in
    // NoFormChosen can't come from ConvertForm itself.
    EXPECT_EQ(ConvertForm(5.0, -1, FormPeak), 5.0);
    EXPECT_EQ(ConvertForm(5.0, FormRms, -1), 5.0);
}

}  // namespace
