#include "calc/VectorTools.h"

#include <cmath>
#include <limits>

#include "calc/PolarState.h"
#include "dao/Vb.h"
#include "state/State.h"

namespace calc {

namespace {

// Directions this close to the same or the opposite line leave only the rounding
// residue of sin(180°) in the denominator: no split exists there.
constexpr double kCollinear = 1e-9;

double radians(double degrees) { return degrees * kPi / 180.0; }

// Polar form of (x2 − x1, y2 − y1) through the shared primitive. Coordinates beyond
// the Double range have no angle: an infinite amplitude tells the caller so.
Polar polarOfDifference(double x1, double y1, double x2, double y2) {
    if (!std::isfinite(x1 - x2) || !std::isfinite(y1 - y2))
        return {std::numeric_limits<float>::infinity(), gPolarF};
    DiffVector(x1, y1, x2, y2, 1.0);
    return {gPolarA, gPolarF};
}

}  // namespace

Polar VectorSum(double aA, double aF, double bA, double bF) {
    const Rect a = toRect(aA, aF), b = toRect(bA, bF);
    const double x = a.x + b.x, y = a.y + b.y;
    // The origin as first point undoes the turn of the rectangular convention.
    return polarOfDifference(0.0, 0.0, x, y);
}

Polar VectorDifference(double aA, double aF, double bA, double bF) {
    const Rect a = toRect(aA, aF), b = toRect(bA, bF);
    return polarOfDifference(a.x, a.y, b.x, b.y);
}

std::optional<Components> DecomposeVector(double c, double phiC, double phiA, double phiB) {
    const double den = std::sin(radians(phiB + 180.0 - phiA));
    if (!(std::fabs(den) >= kCollinear)) return std::nullopt;
    return Components{c * std::sin(radians(phiC - phiB)) / den,
                      c * std::sin(radians(phiA - phiC)) / den};
}

VectorToolView AccountVectorTool(VectorTool tool, const std::array<QString, 4>& texts) {
    VectorToolView view;
    std::array<double, 4> v{};
    for (size_t i = 0; i < texts.size(); ++i) {
        const std::optional<double> n = vb::ParseNumber(texts[i]);
        if (!n) return view;
        v[i] = *n;
    }
    // The angle boxes in index order: the first one above 360 is refused.
    for (const int i : {1, 2, 3}) {
        const bool angle = i != 2 || tool == VectorTool::Decomposition;
        if (angle && v[i] > 360.0) {
            view.selectIndex = i;
            return view;
        }
    }

    if (tool == VectorTool::Decomposition) {
        const std::optional<Components> c = DecomposeVector(v[0], v[1], v[2], v[3]);
        // Inputs near the Double limit overflow: no number to show then either.
        if (!c || !std::isfinite(c->a1) || !std::isfinite(c->a2)) return view;
        view.first = vb::Format(c->a1, QStringLiteral("Standard"));
        view.second = vb::Format(c->a2, QStringLiteral("Standard"));
        return view;
    }
    const Polar p = tool == VectorTool::Sum ? VectorSum(v[0], v[1], v[2], v[3])
                                            : VectorDifference(v[0], v[1], v[2], v[3]);
    if (!std::isfinite(p.A)) return view;
    view.first = vb::Format(p.A, QStringLiteral("Standard"));
    // A zero vector has no direction of its own.
    if (p.A != 0.0f) view.second = QString::number(p.F);
    return view;
}

}  // namespace calc
