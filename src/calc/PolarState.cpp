/*
 * Passes the stored phase into the overloads that return a Polar, then overwrites it, so call
 * order can matter.
 */
#include "calc/PolarState.h"

#include "calc/VectorMath.h"
#include "state/State.h"

namespace calc {

void ToPolar(double x, double y) {
    const Polar p = ToPolar(x, y, gPolarF);
    gPolarA = p.A;
    gPolarF = p.F;
}

void DiffVector(double x1, double y1, double x2, double y2, double k) {
    const Polar p = DiffVector(x1, y1, x2, y2, k, gPolarF);
    gPolarA = p.A;
    gPolarF = p.F;
}

}  // namespace calc
