#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "calc/VectorMath.h"

using calc::DiffVector;
using calc::Polar;
using calc::ToPolar;
using calc::toRect;

namespace {

// A previous phase no real conversion produces, so a kept phase is visible.
constexpr int32_t kUnsetPhase = -7;

struct PolarCase {
    const char* name;
    double x, y;
    float a;
    int32_t f;
};

class ToPolarTest : public ::testing::TestWithParam<PolarCase> {};

TEST_P(ToPolarTest, GivesAmplitudeAndPhaseFromPlusYTowardsPlusX) {
    const PolarCase& c = GetParam();
    const Polar p = ToPolar(c.x, c.y, kUnsetPhase);
    EXPECT_EQ(p.A, c.a);
    EXPECT_EQ(p.F, c.f);
}

INSTANTIATE_TEST_SUITE_P(
    AxesAndQuadrants, ToPolarTest,
    ::testing::Values(PolarCase{"PlusY", 0, 5, 5.0f, 0}, PolarCase{"PlusX", 5, 0, 5.0f, 90},
                      PolarCase{"MinusY", 0, -5, 5.0f, 180}, PolarCase{"MinusX", -5, 0, 5.0f, 270},
                      PolarCase{"First", 1, 1, 1.4142135f, 45},
                      PolarCase{"Second", 1, -1, 1.4142135f, 135},
                      PolarCase{"Third", -1, -1, 1.4142135f, 225},
                      PolarCase{"Fourth", -1, 1, 1.4142135f, 315},
                      PolarCase{"ThreeFour", 3, 4, 5.0f, 37},
                      // Just left of +y: 359.99… rounds up to 360, never wraps to 0.
                      PolarCase{"JustLeftOfPlusY", -1e-9, 1, 1.0f, 360}),
    [](const auto& info) { return std::string(info.param.name); });

// Inputs whose unrounded phase is exactly a half: quadrant q and inner angle t (degrees)
// give the phase (q − 1)·90 + t by the quadrant's own formula.
struct HalfCase {
    int quadrant;
    double inner;
    int32_t f;
};

class HalfPhaseTest : public ::testing::TestWithParam<HalfCase> {};

TEST_P(HalfPhaseTest, RoundsHalvesToEven) {
    const HalfCase& c = GetParam();
    const double t = std::tan(c.inner * calc::kPi / 180.0);
    double x = 0, y = 0;
    switch (c.quadrant) {
        case 1:
            x = t, y = 1;
            break;
        case 2:
            x = 1, y = -t;
            break;
        case 3:
            x = -t, y = -1;
            break;
        case 4:
            x = -1, y = t;
            break;
    }
    EXPECT_EQ(ToPolar(x, y, kUnsetPhase).F, c.f);
}

INSTANTIATE_TEST_SUITE_P(Quadrants, HalfPhaseTest,
                         ::testing::Values(HalfCase{1, 0.5, 0}, HalfCase{1, 1.5, 2},
                                           HalfCase{1, 2.5, 2}, HalfCase{2, 0.5, 90},
                                           HalfCase{2, 1.5, 92}, HalfCase{3, 0.5, 180},
                                           HalfCase{3, 2.5, 182}, HalfCase{4, 0.5, 270},
                                           HalfCase{4, 1.5, 272},
                                           // 359.5 goes to the even 360, not to 0.
                                           HalfCase{4, 89.5, 360}));

TEST(ToPolar, ZeroVectorKeepsThePreviousPhase) {
    const Polar first = ToPolar(1, 1, kUnsetPhase);
    ASSERT_EQ(first.F, 45);
    const Polar zero = ToPolar(0, 0, first.F);
    EXPECT_EQ(zero.A, 0.0f);
    EXPECT_EQ(zero.F, 45);
    for (int32_t previous : {0, 270, 360}) EXPECT_EQ(ToPolar(0.0, -0.0, previous).F, previous);
}

TEST(ToRect, UsesTheDecimalPiAndItsOwnEvaluationOrder) {
    // With the decimal π the shifted sine of 0° is not zero.
    const calc::Rect zero = toRect(1, 0);
    EXPECT_EQ(zero.x, -0x1.d1a62633145cp-49);
    EXPECT_EQ(zero.y, -1.0);
    // F·π/180 − π in that order; F·(π/180) or F/180·π differ in the last bits here.
    const calc::Rect r = toRect(7.5, 101);
    EXPECT_EQ(r.x, -0x1.d72e592a52b54p+2);
    EXPECT_EQ(r.y, 0x1.6e5a6ff9efc52p+0);
}

TEST(ToRect, PointsOppositeTheVectorAndComesBackTurnedBy180) {
    const calc::Rect r = toRect(10, 30);
    EXPECT_NEAR(r.x, -5.0, 1e-12);
    EXPECT_NEAR(r.y, -8.660254, 1e-6);
    const Polar back = ToPolar(r.x, r.y, kUnsetPhase);
    EXPECT_EQ(back.A, 10.0f);
    EXPECT_EQ(back.F, 210);
}

// Every whole phase, several amplitudes: there and back turns by exactly 180°, and
// DiffVector(0, 0, x, y, 1) undoes the turn, giving the stored vector itself.
TEST(ToRect, RoundTripOfEveryWholePhase) {
    for (float a : {0.001f, 1.0f, 10.0f, 123.4f}) {
        for (int32_t f = 0; f < 360; ++f) {
            const calc::Rect r = toRect(a, f);
            const Polar turned = ToPolar(r.x, r.y, kUnsetPhase);
            EXPECT_EQ(turned.F, f >= 180 ? f - 180 : f + 180) << "A " << a << " F " << f;
            const Polar own = DiffVector(0, 0, r.x, r.y, 1, kUnsetPhase);
            EXPECT_EQ(own.A, a) << "F " << f;
            EXPECT_EQ(own.F, f) << "A " << a;
        }
    }
}

struct DiffCase {
    const char* name;
    float a1;
    int32_t f1;
    float a2;
    int32_t f2;
    double k;
    float a;
    int32_t f;
};

class DiffVectorTest : public ::testing::TestWithParam<DiffCase> {};

// Fed the rectangular forms of V1 then V2, DiffVector gives (V2 − V1) / k.
TEST_P(DiffVectorTest, GivesSecondMinusFirst) {
    const DiffCase& c = GetParam();
    const calc::Rect r1 = toRect(c.a1, c.f1);
    const calc::Rect r2 = toRect(c.a2, c.f2);
    const Polar p = DiffVector(r1.x, r1.y, r2.x, r2.y, c.k, kUnsetPhase);
    EXPECT_EQ(p.A, c.a);
    EXPECT_EQ(p.F, c.f);
}

INSTANTIATE_TEST_SUITE_P(
    Increments, DiffVectorTest,
    ::testing::Values(DiffCase{"QuarterTurn", 10, 0, 10, 90, 1, 14.142136f, 135},
                      DiffCase{"QuarterTurnSwapped", 10, 90, 10, 0, 1, 14.142136f, 315},
                      // The shifted sine of 0° is not zero, yet the phase stays 0.
                      DiffCase{"SamePhaseGrowing", 10, 0, 20, 0, 1, 10.0f, 0},
                      DiffCase{"SamePhaseShrinking", 20, 0, 10, 0, 1, 10.0f, 180},
                      DiffCase{"ScaledByK", 10, 0, 10, 90, 2, 7.071068f, 135}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DiffVector, DividesPixelDistancesByTheScale) {
    const Polar p = DiffVector(0, 0, -30, -40, 10, kUnsetPhase);
    EXPECT_EQ(p.A, 5.0f);
    EXPECT_EQ(p.F, 37);
}

TEST(DiffVector, EqualVectorsGiveZeroAndKeepThePhase) {
    const calc::Rect r = toRect(12.5f, 77);
    const Polar p = DiffVector(r.x, r.y, r.x, r.y, 1, 123);
    EXPECT_EQ(p.A, 0.0f);
    EXPECT_EQ(p.F, 123);
}

TEST(SinCosTables, HoldWholeDegreesWithoutTheTurn) {
    std::array<float, calc::kDegreeTableSize> sinT{}, cosT{};
    calc::fillSinCosTables(sinT, cosT);
    EXPECT_EQ(sinT[0], 0.0f);
    EXPECT_EQ(cosT[0], 1.0f);
    EXPECT_EQ(sinT[30], 0.5f);
    EXPECT_EQ(sinT[90], 1.0f);
    EXPECT_EQ(cosT[180], -1.0f);
    EXPECT_EQ(sinT[270], -1.0f);
    // The decimal π leaves sin 180° at 3.2e-15, not the 1.2e-16 of the exact constant.
    EXPECT_EQ(sinT[180], 0x1.d1a626p-49f);
    EXPECT_FLOAT_EQ(sinT[359], -0.0174524058f);
    for (int i = 0; i < calc::kDegreeTableSize; ++i)
        EXPECT_NEAR(sinT[i] * sinT[i] + cosT[i] * cosT[i], 1.0f, 1e-6f) << i;
}

}  // namespace

#include "calc/PolarState.h"
#include "state/State.h"

namespace {

TEST(PolarState, ResultsLandInTheGlobalsAndZeroKeepsThePhase) {
    gPolarF = 0;
    calc::DiffVector(0, 0, 1, 1, 1);  // the vector's own phase: ToPolar(-1, -1)
    EXPECT_FLOAT_EQ(gPolarA, 1.4142135f);
    EXPECT_EQ(gPolarF, 225);
    calc::ToPolar(0, 0);
    EXPECT_EQ(gPolarA, 0.0f);
    EXPECT_EQ(gPolarF, 225);
}

}  // namespace
