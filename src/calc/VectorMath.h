#pragma once

// The vibration-vector primitives every calculation shares. A stored vector is an
// amplitude (Single) and a phase in whole degrees (Long); arithmetic runs on the
// rectangular pair x = A·sin(F·π/180 − π), y = A·cos(F·π/180 − π), which points
// opposite to the vector itself. The evaluation order of every expression here is
// part of the result: old data and printed reports were made with it, so keep it.

#include <cmath>
#include <cstdint>
#include <span>

namespace calc {

// Deliberately this decimal, not the full-precision constant.
inline constexpr double kPi = 3.14159265358979;

struct Rect {
    double x;
    double y;
};

struct Polar {
    float A;    // amplitude, Single
    int32_t F;  // phase, whole degrees 0…360
};

// Rectangular pair of a stored vector (amplitude a, phase f in degrees).
Rect toRect(double a, double f);

// The amplitude of ToPolar(x, y, …) alone, without working out the phase.
inline float PolarAmplitude(double x, double y) { return static_cast<float>(std::sqrt(x * x + y * y)); }

// Polar form of (x, y): amplitude √(x² + y²), phase from +y towards +x, rounded
// half to even (359.5 and above give 360). The zero vector has no phase of its
// own, so it gets amplitude 0 and keeps previousF.
Polar ToPolar(double x, double y, int32_t previousF);

// ToPolar((x1 − x2) / k, (y1 − y2) / k). Fed the rectangular pairs of a first and a
// second stored vector, this gives (second − first) / k in the stored convention,
// because both pairs carry the 180° turn. k must not be 0.
Polar DiffVector(double x1, double y1, double x2, double y2, double k, int32_t previousF);

inline constexpr int kDegreeTableSize = 360;

// sin and cos of whole degrees 0…359 (no 180° turn), as Single.
void fillSinCosTables(std::span<float, kDegreeTableSize> sinT,
                      std::span<float, kDegreeTableSize> cosT);

}  // namespace calc
