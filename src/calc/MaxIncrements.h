#pragma once

// The largest increment of each shown point between any two runs of the job and
// direction, one PrirarMax row per shown point in point order.

#include <QString>
#include <array>

#include "calc/Increments.h"

namespace calc {

// Rebuilds PrirarMax from `vectors` (none: no job) for the points whose `shown` is
// true, named by `names` (both indexed 1…8), and leaves Prirar holding `variant`'s
// increments, all in one transaction. Ties go to the first pair in pair order.
void AccountPrirarMax(dao::Database& db, const dao::Recordset* vectors,
                      const std::array<bool, 9>& shown, const std::array<QString, 9>& names,
                      PrirarVariant variant);

}  // namespace calc
