/*
 * Finds, for each of the eight points, the pair of runs whose vectors differ most, and stores the
 * winners in PrirarMax. A first pass compares amplitudes only; a second builds full rows for the
 * winning pairs. The same run list then feeds the ordinary increments table, so both tables rest
 * on one reading.
 */
#include "calc/MaxIncrements.h"

#include "calc/RowRewrite.h"
#include "dao/Database.h"
#include "dao/Recordset.h"

namespace calc {

void AccountPrirarMax(dao::Database& db, const dao::Recordset* vectors,
                      const std::array<bool, 9>& shown, const std::array<QString, 9>& names,
                      PrirarVariant variant) {
    const std::vector<RunVectors> runs = vectors ? ReadRuns(*vectors) : std::vector<RunVectors>();
    // All pairs in pair order, by amplitude alone (as DiffVector gives it with k = 1);
    // the whole row, phases included, only for the best pair of each point.
    std::array<std::optional<std::pair<int, int>>, 9> bestPair;
    std::array<float, 9> bestA{};
    // The search goes over the Large pairs whatever `variant` says; that choice matters only to
    // AccountPrirar below.
    for (const auto& [i, j] : PrirarPairs(runs, PrirarVariant::Large, {})) {
        const RunVectors& first = runs[i];
        const RunVectors& second = runs[j];
        for (int k = 1; k <= 8; ++k) {
            const float a =
                PolarAmplitude(first.r[k].x - second.r[k].x, first.r[k].y - second.r[k].y);
            // The first pair is taken even at amplitude 0, so identical runs still give a row.
            // Amplitudes 3, 5, 5 keep the second pair.
            if (!bestPair[k] || a > bestA[k]) {
                bestPair[k] = std::pair(i, j);
                bestA[k] = a;
            }
        }
    }
    std::array<std::optional<PrirarRow>, 9> best;
    for (int k = 1; k <= 8; ++k)
        if (bestPair[k]) best[k] = AccountPrirarRow(runs[bestPair[k]->first], runs[bestPair[k]->second]);
    std::vector<dao::Params> rows;
    for (int k = 1; k <= 8; ++k) {
        if (!shown[k] || !best[k]) continue;
        const PrirarRow& r = *best[k];
        rows.push_back({names[k], r.n, r.m, static_cast<double>(r.a[k]), r.hasF[k] ? QVariant(r.f[k]) : QVariant()});
    }
    dao::Database::Transaction t(db);
    RewriteRows(db, QStringLiteral("PrirarMax"),
                {QStringLiteral("P"), QStringLiteral("N"), QStringLiteral("M"), QStringLiteral("A"), QStringLiteral("F")},
                rows);
    AccountPrirar(db, runs, variant);
    t.commit();
}

}  // namespace calc
