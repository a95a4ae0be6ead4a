#pragma once

// Sensitivity coefficients computed from the trial weights: for each weight, the
// change of every point's vector between the nearest earlier shown run and the run
// with the weight, per 1000 g and turned back by the weight's angle. They are rows
// of Chuv with the status "Расчет", a cache of the weights and vectors.

#include <QString>
#include <QVariant>
#include <array>
#include <optional>
#include <vector>

namespace dao {
class Database;
class Recordset;
}  // namespace dao

namespace calc {

inline const QString kStatusComputed = QStringLiteral("Расчет");
inline const QString kStatusManual = QStringLiteral("Ручной ввод");

// A coefficient as every writer of Chuv stores it: a positive amplitude and a phase
// within 0…359. A negative amplitude (a weight typed with a negative mass) is the
// same response half a turn round.
struct Coefficient {
    double a = 0;
    int f = 0;
};
Coefficient NormalCoefficient(double amplitude, int phase);

// One computed set, as it goes into Chuv. An absent phase goes with an absent
// amplitude: the point's increment was 0.
struct ChuvRow {
    int n = 0;
    QVariant p;
    std::array<std::optional<double>, 9> a{};
    std::array<int, 9> f{};
};

// The sets that the weights give over the vectors (both in run order; the vectors
// of one job and direction with their View flags). Pure: reads, writes nothing.
std::vector<ChuvRow> ComputeChuv(const dao::Recordset& gruz, const dao::Recordset& vectors);

// Replaces the computed rows of job `key` (every direction's) by those of
// `direction`, in one transaction. Nothing at all for key 0: no job is open, or the
// forecast works on its scratch rows.
void AccountChuv(dao::Database& db, int key, int direction, const dao::Recordset& gruz,
                 const dao::Recordset& vectors);

}  // namespace calc
