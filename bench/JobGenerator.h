#pragma once

// Realistic databases for the benchmarks: a copy of the delivered file holding N jobs,
// each of 30 runs with 8 points in 2 directions (vectors, velocities, low- and
// high-frequency components), 30 regime rows with their parameters, trial weights and
// computed coefficients, spread over a few dozen stations, units, unit types and
// specialists. The same seed gives the same file.

#include <QString>

namespace bench {

// Writes the jobs into the database at `path` (a copy of the delivered file), through
// the engine's prepared statements in one transaction.
void FillJobs(const QString& path, int jobs, unsigned seed = 1);

// A fresh copy at `path` of the delivered database filled with `jobs` jobs. Each size
// is made once and kept in the temporary folder; later runs only copy it.
void MakeJobsFile(const QString& path, int jobs);

// The key of the job written last (the one a user would have open).
int LastJobKey(const QString& path);

}  // namespace bench
