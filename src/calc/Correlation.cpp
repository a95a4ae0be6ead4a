#include "calc/Correlation.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "calc/RowRewrite.h"
#include "dao/Database.h"
#include "dao/Statement.h"
#include "dao/Recordset.h"

namespace calc {

namespace {

using Column = std::vector<std::optional<double>>;

// The values of fields prefix1…prefixN in row order; an empty cell is no value.
std::vector<Column> readColumns(const dao::Recordset& rows, const QString& prefix, int count) {
    std::vector<Column> cols(count + 1);
    std::vector<int> index(count + 1);
    for (int k = 1; k <= count; ++k) index[k] = rows.FieldIndex(prefix + QString::number(k));
    rows.ForEachRow([&](const std::vector<QVariant>& row) {
        for (int k = 1; k <= count; ++k) {
            const QVariant* v = index[k] >= 0 ? &row[index[k]] : nullptr;
            cols[k].push_back(!v || dao::IsNull(*v) ? std::nullopt : std::optional<double>(v->toDouble()));
        }
    });
    return cols;
}

// The regimes' parameters, read once while their rows stay as they were: a forecast
// step or a vectors edit recomputes the coefficients against the same 26 columns.
// A row's mark changes whenever its values may have, so equal marks are equal values.
const std::vector<Column>& regimeColumns(const dao::Recordset& mode) {
    static struct {
        QString sql;
        std::vector<dao::RowMark> marks;
        std::vector<Column> params;
    } kept;
    std::vector<dao::RowMark> marks = mode.RowMarks();
    const bool stamped = std::none_of(marks.begin(), marks.end(), [](const dao::RowMark& m) { return m.stamp == 0; });
    if (!stamped || marks != kept.marks || mode.sql() != kept.sql) {
        kept.params = readColumns(mode, QStringLiteral("Param"), 26);
        kept.sql = stamped ? mode.sql() : QString();
        kept.marks = stamped ? std::move(marks) : std::vector<dao::RowMark>();
    }
    return kept.params;
}

double mean(const Column& c) {
    // An empty value adds nothing while its row still counts.
    double sum = 0;
    for (const auto& v : c)
        if (v) sum += *v;
    return sum / static_cast<double>(c.size());
}

}  // namespace

CorelationResult AccountCorelation(dao::Database& db, const dao::Recordset& mode,
                                   const CorelationSource& source, float minimum,
                                   const std::array<QString, 27>& names) {
    static const QStringList columns = {QStringLiteral("Param"), QStringLiteral("P1"), QStringLiteral("P2"),
                                        QStringLiteral("P3"),    QStringLiteral("P4"), QStringLiteral("P5"),
                                        QStringLiteral("P6"),    QStringLiteral("P7"), QStringLiteral("P8")};
    dao::Database::Transaction t(db);
    // The rows are written over those of the last computation: at a forecast step or an
    // edit most coefficients move, but the rows stay where they are.
    std::vector<dao::Params> rows;
    const auto done = [&](CorelationResult result) {
        RewriteRows(db, QStringLiteral("Corelation"), columns, rows);
        t.commit();
        return result;
    };
    const int n = mode.RecordCount();
    if (n == 0) return done(CorelationResult::NoRegimes);
    if (!source.rows || source.rows->RecordCount() != n) return done(CorelationResult::UnequalSizes);
    const std::vector<Column>& params = regimeColumns(mode);
    const std::vector<Column> values = readColumns(*source.rows, source.prefix, 8);

    std::array<double, 9> range{}, meanK{}, sdK{};
    for (int k = 1; k <= 8; ++k) {
        std::optional<double> hi, lo;
        for (const auto& v : values[k]) {
            if (!v) continue;
            if (!hi || *hi < *v) hi = v;
            if (!lo || *lo > *v) lo = v;
        }
        range[k] = hi ? *hi - *lo : 0.0;
        meanK[k] = mean(values[k]);
        double s = 0;
        for (const auto& v : values[k])
            if (v) s += (*v - meanK[k]) * (*v - meanK[k]);
        sdK[k] = std::sqrt(s / n);
    }

    dao::Params row = {kCorelationRangeRow};
    for (int k = 1; k <= 8; ++k) row.push_back(range[k]);
    rows.push_back(std::move(row));

    for (int p = 1; p <= 26; ++p) {
        const Column& x = params[p];
        const double meanP = mean(x);
        double spp = 0;
        for (const auto& v : x)
            if (v) spp += (*v - meanP) * (*v - meanP);
        const double sdP = std::sqrt(spp / n);
        dao::Params cells = {QStringLiteral("%1. %2").arg(p).arg(names[p])};
        for (int k = 1; k <= 8; ++k) {
            QVariant cell;
            if (!(static_cast<float>(range[k]) < source.threshold) && sdP != 0 && sdK[k] != 0) {
                double spk = 0;
                for (int r = 0; r < n; ++r)
                    if (x[r] && values[k][r]) spk += (*x[r] - meanP) * (*values[k][r] - meanK[k]);
                const float coefficient = static_cast<float>(spk / n / sdP / sdK[k]);
                if (std::fabs(coefficient) >= minimum) cell = static_cast<double>(coefficient);
            }
            cells.push_back(cell);
        }
        rows.push_back(std::move(cells));
    }
    return done(CorelationResult::Done);
}

}  // namespace calc
