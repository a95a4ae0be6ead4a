#include "calc/VectorMath.h"

#include <cmath>

#include "dao/Vb.h"

namespace calc {

Rect toRect(double a, double f) {
    return {a * std::sin(f * kPi / 180.0 - kPi), a * std::cos(f * kPi / 180.0 - kPi)};
}

Polar ToPolar(double x, double y, int32_t previousF) {
    const float a = PolarAmplitude(x, y);
    // The axes are set outright: the quotients below would divide by zero there.
    if (x == 0.0 && y == 0.0) return {0.0f, previousF};
    if (x == 0.0) return {a, y > 0.0 ? 0 : 180};
    if (y == 0.0) return {a, x > 0.0 ? 90 : 270};

    double degrees;
    if (x > 0.0 && y > 0.0)
        degrees = std::atan(x / y) * 180.0 / kPi;
    else if (x > 0.0)
        degrees = std::atan(-y / x) * 180.0 / kPi + 90.0;
    else if (y < 0.0)
        degrees = std::atan(x / y) * 180.0 / kPi + 180.0;
    else
        degrees = std::atan(y / -x) * 180.0 / kPi + 270.0;
    // Whole degrees, halves to even: the rounding the stored phases were made with.
    return {a, vb::CLng(degrees)};
}

Polar DiffVector(double x1, double y1, double x2, double y2, double k, int32_t previousF) {
    return ToPolar((x1 - x2) / k, (y1 - y2) / k, previousF);
}

void fillSinCosTables(std::span<float, kDegreeTableSize> sinT,
                      std::span<float, kDegreeTableSize> cosT) {
    for (int i = 0; i < kDegreeTableSize; ++i) {
        sinT[i] = static_cast<float>(std::sin(i * kPi / 180.0));
        cosT[i] = static_cast<float>(std::cos(i * kPi / 180.0));
    }
}

}  // namespace calc
