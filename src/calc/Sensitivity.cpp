#include "calc/Sensitivity.h"

#include <algorithm>
#include <map>
#include <memory>

#include "calc/FieldNumbers.h"
#include "calc/Increments.h"
#include "calc/VectorMath.h"
#include "dao/Database.h"
#include "dao/Statement.h"
#include "dao/Recordset.h"
#include "dao/Vb.h"

namespace calc {

namespace {

// The first row of each run number, keyed and so sorted by number: the earlier
// shown run is then one step through the keys, however far apart the numbers are.
std::map<int, RunVectors> runsByNumber(const dao::Recordset& vectors) {
    std::map<int, RunVectors> runs;
    for (RunVectors& run : ReadRuns(vectors))
        if (const auto n = wholeNumber(run.n)) runs.emplace(*n, std::move(run));
    return runs;
}

}  // namespace

Coefficient NormalCoefficient(double amplitude, int phase) {
    Coefficient c{amplitude, phase};
    if (c.a < 0.0) {
        c.a = -c.a;
        c.f += 180;
    }
    c.f %= 360;
    if (c.f < 0) c.f += 360;
    return c;
}

std::vector<ChuvRow> ComputeChuv(const dao::Recordset& gruz, const dao::Recordset& vectors) {
    std::vector<ChuvRow> rows;
    if (gruz.RecordCount() == 0 || vectors.RecordCount() == 0) return rows;
    const std::map<int, RunVectors> runs = runsByNumber(vectors);
    std::unique_ptr<dao::Recordset> w = gruz.Clone();
    int32_t phase = 0;
    for (w->MoveFirst(); !w->Eof(); w->MoveNext()) {
        const auto m = wholeNumber(w->Value("Massa"));
        const auto f = wholeNumber(w->Value("F"));
        const auto n = wholeNumber(w->Value("N"));
        // A weight of no mass, or on no run, gives no set.
        if (!m || *m == 0 || !n) continue;
        // The run before the weight: the highest shown run numbered 1 … n − 1.
        const RunVectors* before = nullptr;
        for (auto it = runs.lower_bound(*n); it != runs.begin();) {
            --it;
            if (it->first < 1) break;
            if (it->second.shown) {
                before = &it->second;
                break;
            }
        }
        if (!before) continue;
        // The run with the weight must itself be there and shown.
        const auto with = runs.find(*n);
        if (with == runs.end() || !with->second.shown) continue;

        ChuvRow row;
        row.n = *n;
        row.p = w->Value("P");
        const int angle = f.value_or(0);
        for (int k = 1; k <= 8; ++k) {
            const Rect& a = before->r[k];
            const Rect& b = with->second.r[k];
            const Polar p = DiffVector(a.x, a.y, b.x, b.y, 1.0, phase);
            phase = p.F;
            if (p.A > 0.0f) {
                const Coefficient c =
                    NormalCoefficient(static_cast<double>(p.A) * 1000.0 / *m, p.F - angle);
                row.a[k] = c.a;
                row.f[k] = c.f;
                phase = c.f;
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

void AccountChuv(dao::Database& db, int key, int direction, const dao::Recordset& gruz,
                 const dao::Recordset& vectors) {
    if (key == 0) return;
    const std::vector<ChuvRow> rows = ComputeChuv(gruz, vectors);
    dao::Database::Transaction t(db);
    db.Execute(QStringLiteral("DELETE * FROM Chuv WHERE Status=? And Key=?"), {kStatusComputed, key});
    // A point without a coefficient is left out of its row, so it takes the column's
    // default; one statement is prepared for each set of points written, not one a row.
    std::map<unsigned, std::unique_ptr<dao::Statement>> inserts;
    for (const ChuvRow& row : rows) {
        QStringList fields = {"Key", "N", "P", "Status", "Direction"};
        dao::Params values = {key, row.n, row.p, kStatusComputed, direction};
        unsigned points = 0;
        for (int k = 1; k <= 8; ++k) {
            if (!row.a[k]) continue;
            points |= 1u << k;
            fields << QStringLiteral("A%1").arg(k) << QStringLiteral("F%1").arg(k);
            values.push_back(*row.a[k]);
            values.push_back(row.f[k]);
        }
        std::unique_ptr<dao::Statement>& insert = inserts[points];
        if (!insert) {
            QStringList marks;
            for (qsizetype i = 0; i < fields.size(); ++i) marks << QStringLiteral("?");
            insert = std::make_unique<dao::Statement>(
                db, QStringLiteral("INSERT INTO Chuv (%1) VALUES (%2)").arg(fields.join(", "), marks.join(", ")));
        }
        insert->Reset(values);
        insert->Exec();
    }
    t.commit();
}

}  // namespace calc
