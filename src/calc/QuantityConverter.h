#pragma once

// The quantity converter without its window: one reading of a sinusoidal vibration
// at a frequency, between displacement (µm), velocity (mm/s) and acceleration
// (m/s²), and between peak-to-peak, root-mean-square and peak.

#include <QString>

namespace calc {

// List indices of the converter's unit lists and form lists.
enum QuantityUnit {
    UnitMicrometre = 0,
    UnitMillimetrePerSecond = 1,
    UnitMetrePerSecondSquared = 2
};
enum QuantityForm { FormPeakToPeak = 0, FormRms = 1, FormPeak = 2 };

// The value v at frequency f (Hz) in unit `from`, expressed in unit `to`, in the
// same form. Indices outside 0…2 give v unchanged.
double ConvertUnit(double v, double f, int from, int to);
// x stated in form `from`, restated in form `to`, in the same unit (indices outside
// 0…2: x unchanged).
double ConvertForm(double x, int from, int to);

// The converter's result text for its two texts (value, frequency; decimal comma)
// and four list choices (-1 for none): "0.00" in the Russian locale, or empty when
// a text is missing or no number, a magnitude is 0.5 or less, or a list has no
// choice.
QString AccountTranslation(const QString& value, const QString& frequency, int unitIn, int formIn,
                           int unitOut, int formOut);

}  // namespace calc
