#include "calc/Increments.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QHash>
#include <optional>
#include <memory>

#include "calc/FieldNumbers.h"
#include "calc/RowRewrite.h"
#include "dao/Database.h"
#include "dao/Recordset.h"
#include "dao/Statement.h"

namespace calc {

namespace {

// The run's number as a search key: Null and anything that is not a whole number
// find no run.
std::optional<int> runNumber(const QVariant& v) {
    if (dao::IsNull(v)) return std::nullopt;
    bool ok = false;
    const int n = v.toInt(&ok);
    if (!ok) return std::nullopt;
    return n;
}

}  // namespace

std::vector<RunVectors> ReadRuns(const dao::Recordset& vectors) {
    std::vector<RunVectors> runs;
    runs.reserve(static_cast<size_t>(vectors.RecordCount()));
    std::array<int, 9> aCol{}, fCol{};
    for (int i = 1; i <= 8; ++i) {
        aCol[i] = vectors.FieldIndex(QStringLiteral("A%1").arg(i));
        fCol[i] = vectors.FieldIndex(QStringLiteral("F%1").arg(i));
    }
    const int nCol = vectors.FieldIndex(QStringLiteral("N"));
    const int viewCol = vectors.FieldIndex(QStringLiteral("View"));
    // A column the set lacks reads as an empty cell.
    const auto at = [](const std::vector<QVariant>& row, int col) { return col >= 0 ? row[col] : QVariant(); };
    vectors.ForEachRow([&](const std::vector<QVariant>& row) {
        RunVectors run;
        run.n = at(row, nCol);
        if (viewCol >= 0) {
            const QVariant& view = row[viewCol];
            run.shown = dao::IsNull(view) || view.toBool();
        }
        // An empty cell counts as 0, as the grids would have written it.
        for (int i = 1; i <= 8; ++i)
            run.r[i] = toRect(numberOrZero(at(row, aCol[i])), numberOrZero(at(row, fCol[i])));
        runs.push_back(std::move(run));
    });
    return runs;
}

PrirarRow AccountPrirarRow(const RunVectors& first, const RunVectors& second) {
    PrirarRow row;
    row.n = first.n;
    row.m = second.n;
    int32_t phase = 0;
    for (int i = 1; i <= 8; ++i) {
        const Polar p = DiffVector(first.r[i].x, first.r[i].y, second.r[i].x, second.r[i].y, 1.0, phase);
        phase = p.F;
        row.a[i] = p.A;
        row.hasF[i] = p.A != 0.0f;
        row.f[i] = p.F;
    }
    return row;
}

std::vector<std::pair<int, int>> PrirarPairs(const std::vector<RunVectors>& runs,
                                             PrirarVariant variant,
                                             const std::vector<std::pair<QVariant, QVariant>>& zakaz) {
    std::vector<std::pair<int, int>> pairs;
    const int n = static_cast<int>(runs.size());
    if (n < 2) return pairs;
    switch (variant) {
        case PrirarVariant::Large:
            pairs.reserve(static_cast<size_t>(n) * (n - 1) / 2);
            for (int i = 0; i < n - 1; ++i)
                for (int j = i + 1; j < n; ++j) pairs.emplace_back(i, j);
            break;
        case PrirarVariant::Small:
            for (int i = 0; i < n - 1; ++i) pairs.emplace_back(i, i + 1);
            break;
        case PrirarVariant::Zakaz: {
            // The first row of each run number, as a search from the top finds it.
            QHash<int, int> firstOf;
            for (int i = n - 1; i >= 0; --i)
                if (const auto k = runNumber(runs[i].n)) firstOf.insert(*k, i);
            for (const auto& [a, b] : zakaz) {
                const auto ka = runNumber(a), kb = runNumber(b);
                if (!ka || !kb) continue;
                const auto ia = firstOf.constFind(*ka), ib = firstOf.constFind(*kb);
                if (ia == firstOf.constEnd() || ib == firstOf.constEnd()) continue;
                pairs.emplace_back(*ia, *ib);
            }
            break;
        }
        case PrirarVariant::None: break;
    }
    return pairs;
}

namespace {

const char kPrirarColumns[] = "N, M, A1, F1, A2, F2, A3, F3, A4, F4, A5, F5, A6, F6, A7, F7, A8, F8";

// The 18 values of a row as they are bound, in column order.
void bindRow(dao::Statement& st, int first, const PrirarRow& row) {
    auto run = [](const QVariant& v) { return dao::IsNull(v) ? QVariant() : QVariant(v.toLongLong()); };
    st.Bind(first, run(row.n));
    st.Bind(first + 1, run(row.m));
    for (int i = 1; i <= 8; ++i) {
        st.Bind(first + 2 * i, static_cast<double>(row.a[i]));
        if (row.hasF[i]) st.Bind(first + 1 + 2 * i, row.f[i]);
        else st.Bind(first + 1 + 2 * i, QVariant());
    }
}

// A stored cell holds what would be written: both empty, or the same number. The
// engine may keep a whole real as an integer, so the number is what is compared.
bool sameCell(const QVariant& stored, const std::optional<double>& want) {
    if (dao::IsNull(stored)) return !want;
    if (!want) return false;
    // Read in place: a conversion for every cell of every row would cost more than
    // the comparison.
    switch (stored.typeId()) {
        case QMetaType::LongLong:
            return static_cast<double>(*static_cast<const qlonglong*>(stored.constData())) == *want;
        case QMetaType::Double: return *static_cast<const double*>(stored.constData()) == *want;
        default: return false;
    }
}

std::optional<double> runCell(const QVariant& v) {
    if (dao::IsNull(v)) return std::nullopt;
    return static_cast<double>(v.toLongLong());
}

// Whether the stored row the statement stands on (its key first, then the 18 cells in
// column order) holds `row`.
bool sameRow(const dao::Statement& stored, const PrirarRow& row) {
    if (!sameCell(stored.Value(1), runCell(row.n)) || !sameCell(stored.Value(2), runCell(row.m))) return false;
    for (int i = 1; i <= 8; ++i) {
        if (!sameCell(stored.Value(1 + 2 * i), static_cast<double>(row.a[i]))) return false;
        const std::optional<double> f = row.hasF[i] ? std::optional<double>(row.f[i]) : std::nullopt;
        if (!sameCell(stored.Value(2 + 2 * i), f)) return false;
    }
    return true;
}

}  // namespace

struct PrirarWriter::Impl {
    explicit Impl(dao::Database& db)
        : st(db, QStringLiteral("INSERT INTO Prirar (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                     .arg(QLatin1String(kPrirarColumns))) {}
    dao::Statement st;
};

PrirarWriter::PrirarWriter(dao::Database& db) : impl_(new Impl(db)) {}
PrirarWriter::~PrirarWriter() { delete impl_; }

void PrirarWriter::write(const PrirarRow& row) {
    bindRow(impl_->st, 1, row);
    impl_->st.Exec();
}

void WritePrirar(dao::Database& db, const std::vector<PrirarRow>& rows) {
    // An edit of the runs usually changes a row or adds one at the end, so most rows are
    // left as they are.
    RowSource source;
    source.count = rows.size();
    source.bind = [&rows](dao::Statement& st, int first, std::size_t k) { bindRow(st, first, rows[k]); };
    source.same = [&rows](const dao::Statement& st, std::size_t k) { return sameRow(st, rows[k]); };
    RewriteRows(db, QStringLiteral("Prirar"), QString::fromLatin1(kPrirarColumns).split(QStringLiteral(", ")), source);
}

void AccountPrirar(dao::Database& db, const dao::Recordset* vectors, PrirarVariant variant) {
    AccountPrirar(db, vectors ? ReadRuns(*vectors) : std::vector<RunVectors>(), variant);
}

void AccountPrirar(dao::Database& db, const std::vector<RunVectors>& runs, PrirarVariant variant) {
    std::vector<std::pair<QVariant, QVariant>> zakaz;
    if (variant == PrirarVariant::Zakaz) {
        // The shared list as it stands now, in stored order.
        auto rs = db.OpenRecordset(QStringLiteral("Zakaz"));
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
            zakaz.emplace_back(rs->Value("N"), rs->Value("M"));
    }
    const auto pairs = PrirarPairs(runs, variant, zakaz);

    std::vector<PrirarRow> rows;
    rows.reserve(pairs.size());
    for (const auto& [i, j] : pairs) rows.push_back(AccountPrirarRow(runs[i], runs[j]));

    dao::Database::Transaction t(db);
    WritePrirar(db, rows);
    t.commit();
}

}  // namespace calc
