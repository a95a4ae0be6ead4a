#pragma once

// Increments between runs: V(second run) − V(first run) for each of the eight
// points, written into the scratch table Prirar, which holds only the last
// computation. Every run of the job and direction takes part, shown or hidden.

#include <QVariant>
#include <array>
#include <vector>

#include "calc/VectorMath.h"

namespace dao {
class Database;
class Recordset;
}  // namespace dao

namespace calc {

// Which pairs of runs: the three variants of the increments table. None adds nothing.
enum class PrirarVariant { None, Small, Large, Zakaz };

// One run read from the vectors: its number (Null stays Null) and the rectangular
// pair of each point 1…8, made once so that a run shared by many pairs is
// converted once.
struct RunVectors {
    QVariant n;
    bool shown = true;  // View; an empty one counts as shown
    std::array<Rect, 9> r{};
};

// One row of Prirar. A phase is absent where the amplitude is 0.
struct PrirarRow {
    QVariant n, m;
    std::array<float, 9> a{};
    std::array<int, 9> f{};
    std::array<bool, 9> hasF{};
};

// The runs of a vectors recordset in its order, every row whatever its View. Its
// position is left where it was.
std::vector<RunVectors> ReadRuns(const dao::Recordset& vectors);

// The increment row of one pair: `first` is the earlier run of the pair as listed.
PrirarRow AccountPrirarRow(const RunVectors& first, const RunVectors& second);

// The pairs of a variant as positions into `runs`, in the order the rows are added.
// `zakaz` holds the chosen pairs of run numbers in stored order (Zakaz only); a pair
// naming a run that is not there, or an empty number, is skipped.
std::vector<std::pair<int, int>> PrirarPairs(const std::vector<RunVectors>& runs,
                                             PrirarVariant variant,
                                             const std::vector<std::pair<QVariant, QVariant>>& zakaz);

// Rebuilds Prirar from `vectors` (the job's vectors of the current direction in
// run order; none: no job) for `variant`, in one transaction: all rows or none.
void AccountPrirar(dao::Database& db, const dao::Recordset* vectors, PrirarVariant variant);
// The same from the runs already read.
void AccountPrirar(dao::Database& db, const std::vector<RunVectors>& runs, PrirarVariant variant);

// Makes Prirar hold `rows` in this order, writing only the rows that differ from
// those stored at the same place; the caller holds the transaction.
void WritePrirar(dao::Database& db, const std::vector<PrirarRow>& rows);

// Adds rows at the end of Prirar; the caller holds the transaction.
class PrirarWriter {
public:
    explicit PrirarWriter(dao::Database& db);
    ~PrirarWriter();
    void write(const PrirarRow& row);

private:
    struct Impl;
    Impl* impl_;
};

}  // namespace calc
