/*
 * Brings a stored table to a wanted list of rows by comparing the two position by position in row
 * id order. One pass reads and collects the differences; updates, then the delete or the inserts
 * follow. The overload for plain values wraps them in callbacks and hands over to the same
 * routine.
 */
#include "calc/RowRewrite.h"

#include <optional>
#include <utility>

#include "dao/Database.h"
#include "dao/Statement.h"

namespace calc {

namespace {

bool isNumber(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Float:
        case QMetaType::Double: return true;
        default: return false;
    }
}

// The wanted value's type decides: a stored 5 matches a wanted 5.0, but a stored text "5" does
// not. A non-null value that is neither number nor text counts as different, so its row is always
// rewritten.
bool sameValue(const QVariant& stored, const QVariant& want) {
    if (dao::IsNull(stored) || dao::IsNull(want)) return dao::IsNull(stored) && dao::IsNull(want);
    if (isNumber(want)) return isNumber(stored) && stored.toDouble() == want.toDouble();
    if (want.typeId() == QMetaType::QString)
        return stored.typeId() == QMetaType::QString && stored.toString() == want.toString();
    return false;
}

}  // namespace

void RewriteRows(dao::Database& db, const QString& table, const QStringList& columns, const RowSource& rows) {
    // Gathered first: the places and keys of the stored rows that differ, the key of the
    // first row past the wanted ones, and how many rows there are up to it.
    std::vector<std::pair<std::size_t, qint64>> differing;
    std::optional<qint64> firstExtra;
    std::size_t common = 0;
    const QString list = columns.join(QStringLiteral(", "));
    {
        // The enclosing block ends this reading statement before the first write to the table.
        dao::Statement st(db, QStringLiteral("SELECT rowid, %1 FROM %2 ORDER BY rowid").arg(list, table));
        while (st.Step()) {
            // With stored row ids 3, 5, 9 and two wanted rows, 3 and 5 are compared and 9 becomes
            // the first extra. With no wanted rows the first stored row is extra, so the table is
            // emptied.
            if (common == rows.count) {
                firstExtra = st.Value(0).toLongLong();
                break;
            }
            if (!rows.same(st, common)) differing.emplace_back(common, st.Value(0).toLongLong());
            ++common;
        }
    }
    const int n = static_cast<int>(columns.size());
    if (!differing.empty()) {
        dao::Statement update(db, QStringLiteral("UPDATE %1 SET %2=? WHERE rowid=?")
                                      .arg(table, columns.join(QStringLiteral("=?, "))));
        for (const auto& [k, rowid] : differing) {
            rows.bind(update, 1, k);
            // The n column values take marks 1 to n, so the row id comes next.
            update.Bind(n + 1, rowid);
            update.Exec();
        }
    }
    // A new key is always greater than every key there is: added rows come after.
    if (firstExtra) db.Execute(QStringLiteral("DELETE FROM %1 WHERE rowid >= ?").arg(table), {*firstExtra});
    // Never follows a delete: an extra row is found only when common has reached the wanted count.
    if (rows.count > common) {
        QStringList marks;
        for (int i = 0; i < n; ++i) marks << QStringLiteral("?");
        dao::Statement insert(db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, list, marks.join(u',')));
        for (std::size_t k = common; k < rows.count; ++k) {
            rows.bind(insert, 1, k);
            insert.Exec();
        }
    }
}

void RewriteRows(dao::Database& db, const QString& table, const QStringList& columns,
                 const std::vector<dao::Params>& rows) {
    RowSource source;
    source.count = rows.size();
    source.bind = [&rows](dao::Statement& st, int first, std::size_t k) {
        for (std::size_t c = 0; c < rows[k].size(); ++c) st.Bind(first + static_cast<int>(c), rows[k][c]);
    };
    source.same = [&rows](const dao::Statement& st, std::size_t k) {
        for (std::size_t c = 0; c < rows[k].size(); ++c)
            if (!sameValue(st.Value(static_cast<int>(c) + 1), rows[k][c])) return false;
        return true;
    };
    RewriteRows(db, table, columns, source);
}

}  // namespace calc
