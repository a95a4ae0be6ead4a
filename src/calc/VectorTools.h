#pragma once

// The Service menu's vector calculators without their windows: the sum and the
// difference of two vectors and the split of one vector along two directions, from
// the four texts a calculator window holds to the two texts it shows.

#include <QString>
#include <array>
#include <optional>

#include "calc/VectorMath.h"

namespace calc {

// A + B of two stored vectors (amplitude, angle in degrees). Leaves the result in
// gPolarA and gPolarF as well, as every use of the primitive does.
Polar VectorSum(double aA, double aF, double bA, double bF);
// B − A: what the difference window has always shown.
Polar VectorDifference(double aA, double aF, double bA, double bF);

// Signed amplitudes of the components of C (amplitude c, angle phiC) along the
// directions phiA and phiB, all angles in degrees; a negative amplitude points
// against its direction. nullopt when the two directions are the same or opposite.
struct Components {
    double a1;
    double a2;
};
std::optional<Components> DecomposeVector(double c, double phiC, double phiA, double phiB);

enum class VectorTool { Sum, Difference, Decomposition };

// What a calculator window shows after a change: the two result texts (sum and
// difference: amplitude and angle; decomposition: the two amplitudes) and the input
// box whose text is to be selected because its angle exceeds 360, or -1.
struct VectorToolView {
    QString first;
    QString second;
    int selectIndex = -1;
};

// One recomputation from the texts of txtAF(0)…txtAF(3) (decimal comma). Any text
// that is no number, an angle above 360 or no solution leaves both results empty.
VectorToolView AccountVectorTool(VectorTool tool, const std::array<QString, 4>& texts);

}  // namespace calc
