#pragma once

// The job the window benchmarks work on: 100 runs of 8 points in one direction, their
// regimes, and 12 trial weights in the first steps, so that a change of the first
// weight moves every predicted run.

#include <QString>

namespace bench {

inline constexpr int kForecastRuns = 100;
inline constexpr int kForecastWeights = 12;

// Adds the job to the database at `dbPath` in one transaction; returns its key.
int AddForecastJob(const QString& dbPath);

}  // namespace bench
