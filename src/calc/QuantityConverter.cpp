/*
 * Turns a typed reading and its frequency into text in another unit and amplitude form.
 * AccountTranslation parses both, converts the unit first and the form second, and formats the
 * result. Unusable input gives an empty string there, while the two converters hand the value back
 * unchanged when an index is out of range.
 */
#include "calc/QuantityConverter.h"

#include <cmath>
#include <optional>

#include "calc/VectorMath.h"
#include "dao/Vb.h"

namespace calc {

namespace {

bool isChoice(int index) { return index >= 0 && index <= 2; }

// A typed number large enough to convert: below one half a reading is taken as none.
std::optional<double> usable(const QString& text) {
    const std::optional<double> n = vb::ParseNumber(text);
    // Negated so that a NaN is refused too; exactly 0.5 is refused and -3 passes. The frequency
    // goes through the same test, which keeps zero out of the divisors.
    if (!n || !(std::fabs(*n) > 0.5)) return std::nullopt;
    return n;
}

}  // namespace

double ConvertUnit(double v, double f, int from, int to) {
    // The range check keeps the switch key unambiguous: from 0 with to 5 would give 5, the same as
    // from 1 with to 2.
    if (!isChoice(from) || !isChoice(to)) return v;
    // The products are written as they always were; their order is part of the
    // digits shown.
    switch (from * 3 + to) {
        // The factor is 2πf / 1000: at f = 50, a reading of 100 µm gives about 31.4 mm/s.
        case UnitMicrometre * 3 + UnitMillimetrePerSecond:
            return v * 0.002 * kPi * f;
        case UnitMicrometre * 3 + UnitMetrePerSecondSquared:
            return v * 4E-6 * ((f * kPi) * (f * kPi));
        case UnitMillimetrePerSecond * 3 + UnitMicrometre:
            return v * 500 / (f * kPi);
        case UnitMillimetrePerSecond * 3 + UnitMetrePerSecondSquared:
            return (v + v) * kPi * f / 1000;
        case UnitMetrePerSecondSquared * 3 + UnitMicrometre:
            return v * 250000 / ((f * kPi) * (f * kPi));
        case UnitMetrePerSecondSquared * 3 + UnitMillimetrePerSecond:
            return v * 500 / (f * kPi);
        default:
            return v;
    }
}

double ConvertForm(double x, int from, int to) {
    if (!isChoice(from) || !isChoice(to)) return x;
    const double k = std::sqrt(2.0) / 2;
    switch (from * 3 + to) {
        // A peak-to-peak value of 100 is 50 peak and about 35.36 RMS.
        case FormPeakToPeak * 3 + FormRms:
            return x / 2 * k;
        case FormPeakToPeak * 3 + FormPeak:
            return x / 2;
        case FormRms * 3 + FormPeakToPeak:
            return (x + x) / k;
        case FormRms * 3 + FormPeak:
            return x / k;
        case FormPeak * 3 + FormPeakToPeak:
            return x + x;
        case FormPeak * 3 + FormRms:
            return k * x;
        default:
            return x;
    }
}

QString AccountTranslation(const QString& value, const QString& frequency, int unitIn, int formIn,
                           int unitOut, int formOut) {
    const std::optional<double> v = usable(value), f = usable(frequency);
    if (!v || !f) return QString();
    if (!isChoice(unitIn) || !isChoice(formIn) || !isChoice(unitOut) || !isChoice(formOut))
        return QString();
    const double r = ConvertForm(ConvertUnit(*v, *f, unitIn, unitOut), formIn, formOut);
    // Readings near the Double limit overflow in the squares: nothing to show.
    if (!std::isfinite(r)) return QString();
    return vb::Format(r, QStringLiteral("0.00"));
}

}  // namespace calc
