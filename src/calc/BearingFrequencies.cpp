/*
 * Parses the texts of the bearing window, multiplies or divides them and formats the result,
 * passing nullopt on when a text does not parse or a product overflows.
 */
#include "calc/BearingFrequencies.h"

#include <cmath>

#include "dao/Vb.h"

namespace calc {

namespace {

// A product or quotient past the Double range has no text worth showing.
std::optional<double> finite(double v) {
    if (!std::isfinite(v)) return std::nullopt;
    return v;
}

}  // namespace

std::optional<QString> DefectFrequencyText(const QString& relative, const QString& hertz) {
    const std::optional<double> r = vb::ParseNumber(relative), f = vb::ParseNumber(hertz);
    if (!r || !f) return std::nullopt;
    // Two finite factors can still overflow: 1e200 times 1e200 is infinite.
    const std::optional<double> v = finite(*r * *f);
    if (!v) return std::nullopt;
    return vb::Format(*v, QStringLiteral("Standard"));
}

std::optional<QString> HertzFromRevolutions(const QString& revolutionsPerMinute) {
    const std::optional<double> n = vb::ParseNumber(revolutionsPerMinute);
    if (!n) return std::nullopt;
    // Dividing by 60 cannot overflow, so finite() is not needed here; 1500 gives 25.
    return vb::DoubleText(*n / 60);
}

std::optional<QString> RevolutionsFromHertz(const QString& hertz) {
    const std::optional<double> n = vb::ParseNumber(hertz);
    if (!n) return std::nullopt;
    const std::optional<double> v = finite(*n * 60);
    if (!v) return std::nullopt;
    return vb::DoubleText(*v);
}

}  // namespace calc
