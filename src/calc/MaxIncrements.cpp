#include "calc/MaxIncrements.h"

#include "dao/Database.h"
#include "dao/Recordset.h"

namespace calc {

void AccountPrirarMax(dao::Database& db, const dao::Recordset* vectors,
                      const std::array<bool, 9>& shown, const std::array<QString, 9>& names,
                      PrirarVariant variant) {
    const std::vector<RunVectors> runs = vectors ? ReadRuns(*vectors) : std::vector<RunVectors>();
    // All pairs in pair order; only the best row of each point is kept.
    std::array<std::optional<PrirarRow>, 9> best;
    for (const auto& [i, j] : PrirarPairs(runs, PrirarVariant::Large, {})) {
        const PrirarRow row = AccountPrirarRow(runs[i], runs[j]);
        for (int k = 1; k <= 8; ++k)
            if (!best[k] || row.a[k] > best[k]->a[k]) best[k] = row;
    }
    dao::Database::Transaction t(db);
    db.Execute(QStringLiteral("DELETE * FROM PrirarMax"));
    for (int k = 1; k <= 8; ++k) {
        if (!shown[k] || !best[k]) continue;
        const PrirarRow& r = *best[k];
        db.Execute(QStringLiteral("INSERT INTO PrirarMax (P, N, M, A, F) VALUES (?, ?, ?, ?, ?)"),
                   {names[k], r.n, r.m, static_cast<double>(r.a[k]),
                    r.hasF[k] ? QVariant(r.f[k]) : QVariant()});
    }
    AccountPrirar(db, vectors, variant);
    t.commit();
}

}  // namespace calc
