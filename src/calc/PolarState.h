#pragma once

// The primitives as the calculations call them: results land in gPolarA and
// gPolarF of the program state, and a zero vector keeps the last phase.

namespace calc {

void ToPolar(double x, double y);
void DiffVector(double x1, double y1, double x2, double y2, double k);

}  // namespace calc
