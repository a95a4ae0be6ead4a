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

// Adds the job to the database of the program folder `folder` and starts the program
// there as a user reopening that job; false when the program did not start.
bool StartOnForecastJob(const QString& folder, const QString& dbPath);

// Closes every window and the database, as the program's end does.
void CloseProgram();

}  // namespace bench
