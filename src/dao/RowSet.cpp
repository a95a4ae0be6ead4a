#include "dao/RowSet.h"

#include <sqlite3.h>

#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

#include "dao/JetSql.h"
#include "dao/RecordsetSql.h"

namespace dao {

std::uint64_t newStamp() {
    static std::atomic<std::uint64_t> next{0};
    return ++next;
}

namespace detail {

namespace {

QVariant defaultValue(SQLite::Database& db, const TableColumn& tc) {
    if (tc.defaultExpr.isEmpty()) return QVariant();
    try {
        SQLite::Statement st(db, ("SELECT " + tc.defaultExpr).toStdString());
        if (!st.executeStep()) return QVariant();
        return FromStorage(tc.type, ColumnValue(st, 0));
    } catch (const std::exception&) {
        return QVariant();
    }
}

FieldType typeFromValue(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::LongLong: return FieldType::Long;
        case QMetaType::Double: return FieldType::Double;
        case QMetaType::QByteArray: return FieldType::Binary;
        default: return FieldType::Text;
    }
}

}  // namespace

void loadTableInfo(SQLite::Database& db, RowSet& rs) {
    if (!rs.tableCols.empty()) return;
    SQLite::Statement st(db, ("PRAGMA table_info(" + quoteId(rs.baseTable) + ")").toStdString());
    while (st.executeStep()) {
        TableColumn tc;
        tc.name = QString::fromUtf8(st.getColumn(1).getText());
        const QString decl = QString::fromUtf8(st.getColumn(2).getText());
        tc.type = TypeFromDeclared(decl);
        if (!st.getColumn(4).isNull()) tc.defaultExpr = QString::fromUtf8(st.getColumn(4).getText());
        tc.pk = st.getColumn(5).getInt() == 1;
        if (tc.pk && decl.trimmed().compare("INTEGER", Qt::CaseInsensitive) == 0)
            rs.autoColumn = tc.name;
        rs.tableCols.push_back(tc);
    }
    rs.defaults.assign(rs.cols.size(), QVariant());
    for (size_t i = 0; i < rs.cols.size(); ++i) {
        const QString& base = rs.cols[i].baseColumn;
        if (base.isEmpty()) continue;
        for (const TableColumn& tc : rs.tableCols)
            if (tc.name.compare(base, Qt::CaseInsensitive) == 0) rs.defaults[i] = defaultValue(db, tc);
        if (!rs.autoColumn.isEmpty() && base.compare(rs.autoColumn, Qt::CaseInsensitive) == 0)
            rs.autoIndex = static_cast<int>(i);
    }
}

namespace {

// The texts of one column of a set read whole. Those that repeat down the column (the
// names a join brings from a reference book) are made once and shared, so a list of
// thousands of jobs holds each station's name once; a column whose texts hardly repeat
// is soon left alone.
class TextPool {
public:
    QVariant text(const char* p, int n) {
        if (closed_) return QVariant(QString::fromUtf8(p, n));
        const std::string_view key(p, static_cast<std::size_t>(n));
        if (const auto it = pool_.find(key); it != pool_.end()) return it->second;
        QVariant v(QString::fromUtf8(p, n));
        if (++distinct_ > kMostDistinct) {
            closed_ = true;
            pool_.clear();
            return v;
        }
        pool_.emplace(std::string(key), v);
        return v;
    }

private:
    static constexpr int kMostDistinct = 1024;
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>{}(s);
        }
    };
    std::unordered_map<std::string, QVariant, Hash, std::equal_to<>> pool_;
    int distinct_ = 0;
    bool closed_ = false;
};

}  // namespace

// Runs the query; on the first load also decides the columns and whether the rows
// are known by row id (and so can follow the table and be written back).
void load(Connection& conn, RowSet& rs, bool first) {
    SQLite::Database& db = conn.get();
    // A re-query of a keyed set runs its prepared row-id query: no text to make.
    QString translated;
    std::string sqlText;
    if (first || !rs.keyed) {
        translated = jet::Translate(rs.sql);
        sqlText = translated.toStdString();
    }
    if (first) {
        sqlite3_stmt* h = nullptr;
        if (const int rc = sqlite3_prepare_v2(db.getHandle(), sqlText.c_str(), -1, &h, nullptr); rc != SQLITE_OK) {
            const QString msg = QString::fromUtf8(sqlite3_errmsg(db.getHandle()));
            sqlite3_finalize(h);
            RaiseEngine(rc, msg, rs.sql);
        }
        std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> probe(h, sqlite3_finalize);
        const int n = sqlite3_column_count(h);
        QString table;
        // Keyed only when every column is a column of one table: an expression
        // could not be read again by row id.
        bool single = n > 0;
        rs.cols.clear();
        rs.utf8Names.clear();
        for (int i = 0; i < n; ++i) {
            Column c;
            c.name = QString::fromUtf8(sqlite3_column_name(h, i));
            const char* decl = sqlite3_column_decltype(h, i);
            c.type = decl ? TypeFromDeclared(QString::fromUtf8(decl)) : FieldType::Text;
            c.declared = decl != nullptr;
            if (decl) c.size = TextSize(QString::fromUtf8(decl));
            const char* t = sqlite3_column_table_name(h, i);
            const char* o = sqlite3_column_origin_name(h, i);
            if (t && o && decl) {
                c.baseColumn = QString::fromUtf8(o);
                const QString tn = QString::fromUtf8(t);
                if (table.isEmpty()) table = tn;
                else if (tn.compare(table, Qt::CaseInsensitive) != 0) single = false;
            } else {
                single = false;
            }
            rs.cols.push_back(c);
            rs.utf8Names.push_back(c.name.toStdString());
        }
        static const QRegularExpression lead(R"(^\s*SELECT\s+(?!DISTINCT\b))",
                                             QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression grouped(R"(\bGROUP\s+BY\b|\bUNION\b|\bINTERSECT\b|\bEXCEPT\b)",
                                                QRegularExpression::CaseInsensitiveOption);
        rs.keyed = false;
        if (single && !table.isEmpty() && lead.match(translated).hasMatch() &&
            !grouped.match(translated).hasMatch()) {
            const QString rewritten = withRowid(translated, table);
            try {
                SQLite::Statement check(db, rewritten.toStdString());
                rs.baseTable = table;
                rs.quotedTable = quoteId(table);
                rs.keyed = true;
            } catch (const std::exception&) {
                // An aliased or compound source: readable, not writable.
            }
        }
        rs.updatable = rs.keyed && !conn.readOnly;
        if (!rs.keyed) {
            for (Column& c : rs.cols) c.baseColumn.clear();
            if (rs.type == RecordsetType::Table)
                throw Error(QStringLiteral("Таблица %1 не может быть открыта как таблица.").arg(rs.sql));
        } else {
            rs.log = conn.changes.watch(rs.baseTable);
            QStringList names;
            for (const Column& c : rs.cols) names << quoteId(c.baseColumn);
            QStringList marks;
            for (int k = 0; k < kChunk; ++k) marks << QStringLiteral("?");
            rs.fetch.sql = QStringLiteral("SELECT rowid, %1 FROM %2 WHERE rowid IN (%3)")
                               .arg(names.join(", "), rs.quotedTable, marks.join(","));
            // An ORDER BY naming a column by its alias or number needs the full list.
            rs.keysetSql = keysetOf(translated, table);
            try {
                SQLite::Statement check(db, rs.keysetSql.toStdString());
            } catch (const std::exception&) {
                rs.keysetSql.clear();
            }
            if (rs.keysetSql.isEmpty()) rs.keysetSql = withRowid(translated, table);
            rs.keyset.sql = rs.keysetSql;
            rs.orderCol = placeableOrder(translated, rs, rs.where);
            // Its texts must compare by their bytes, as the placing does.
            const char* collation = nullptr;
            if (rs.orderCol >= 0 &&
                (sqlite3_table_column_metadata(db.getHandle(), nullptr, rs.baseTable.toUtf8().constData(),
                                               rs.cols[rs.orderCol].baseColumn.toUtf8().constData(), nullptr,
                                               &collation, nullptr, nullptr, nullptr) != SQLITE_OK ||
                 !collation || std::strcmp(collation, "BINARY") != 0))
                rs.orderCol = -1;
        }
    }
    // The rows read now are the table as it is: later changes are news.
    if (rs.log) rs.seen = rs.loadedGen = rs.log->gen;
    ++rs.layout;
    rs.index.clear();
    rs.indexed = false;
    if (rs.keyed) {
        // Only the row ids now; values when somebody reads them. Values already read
        // are current (the set caught up before) and stay with their rows.
        std::vector<Row> old = std::move(rs.rows);
        rs.rows.clear();
        rs.rows.reserve(old.size());
        QHash<qint64, std::size_t> at;  // made only when a row comes back elsewhere
        bool indexed = false;
        std::size_t next = 0;
        SQLite::Statement& st = rs.keyset.get(conn);
        BindAll(st, rs.params);
        while (st.executeStep()) {
            Row r;
            r.rowid = st.getColumn(0).getInt64();
            // Rows mostly come back where they stood: a re-query after one added row
            // costs no lookup for the others. A row that comes back keeps its stamp.
            if (next < old.size() && old[next].rowid == r.rowid) {
                r.v = std::move(old[next].v);
                r.stamp = old[next++].stamp;
            } else if (!old.empty()) {
                if (!indexed) {
                    indexed = true;
                    for (std::size_t k = 0; k < old.size(); ++k)
                        if (!old[k].deleted) at.insert(old[k].rowid, k);
                }
                const auto it = at.constFind(r.rowid);
                if (it != at.cend()) {
                    r.v = std::move(old[*it].v);
                    r.stamp = old[*it].stamp;
                }
            }
            if (r.stamp == 0) r.stamp = newStamp();
            rs.rows.push_back(std::move(r));
        }
        st.reset();
        rs.live = static_cast<int>(rs.rows.size());
        return;
    }
    // Sets that are not keyed (a join, a sum) are read whole at every re-query.
    Lease st(conn, translated);
    BindAll(*st, rs.params);
    rs.rows.clear();
    std::vector<bool> typed(rs.cols.size(), false);
    for (size_t i = 0; i < rs.cols.size(); ++i) typed[i] = rs.cols[i].declared;
    std::vector<TextPool> texts(rs.cols.size());
    while (st->executeStep()) {
        Row r;
        r.stamp = newStamp();
        r.v.reserve(rs.cols.size());
        for (size_t i = 0; i < rs.cols.size(); ++i) {
            const int c = static_cast<int>(i);
            const SQLite::Column cell = st->getColumn(c);
            QVariant raw = cell.getType() == SQLITE_TEXT
                               ? texts[i].text(cell.getText(), cell.getBytes())
                               : ColumnValue(*st, c);
            if (!typed[i] && first && !IsNull(raw) && rs.rows.empty()) rs.cols[i].type = typeFromValue(raw);
            r.v.push_back(typed[i] ? FromStorage(rs.cols[i].type, raw) : raw);
        }
        rs.rows.push_back(std::move(r));
    }
    // Untyped columns (expressions) are read as their values came.
    for (size_t i = 0; i < rs.cols.size(); ++i)
        if (!typed[i])
            for (Row& r : rs.rows) r.v[i] = FromStorage(rs.cols[i].type, r.v[i]);
    rs.live = static_cast<int>(rs.rows.size());
}

// Position of a row id: in a table-type set the first row at or after it (rows
// are in row-id order), in a dynaset the row itself or -1.
int positionOf(RowSet& rs, qint64 id) {
    if (rs.tableType()) {
        const auto it = std::lower_bound(rs.rows.begin(), rs.rows.end(), id,
                                         [](const Row& r, qint64 v) { return r.rowid < v; });
        return static_cast<int>(it - rs.rows.begin());
    }
    if (!rs.indexed) {
        rs.index.clear();
        rs.index.reserve(static_cast<qsizetype>(rs.rows.size()));
        for (int i = 0; i < static_cast<int>(rs.rows.size()); ++i) rs.index.insert(rs.rows[i].rowid, i);
        rs.indexed = true;
    }
    return rs.index.value(id, -1);
}

void flagDeleted(RowSet& rs, int i) {
    if (rs.rows[i].deleted) return;
    rs.rows[i].deleted = true;
    rs.rows[i].v.clear();
    --rs.live;
}

// Reads the rows of position i's chunk that are not read yet, in one statement. A
// row the table no longer has reads as deleted.
void fetch(Connection& conn, RowSet& rs, int i) {
    const int n = static_cast<int>(rs.rows.size());
    const int first = i - i % kChunk, last = std::min(n, first + kChunk);
    SQLite::Statement& st = rs.fetch.get(conn);
    std::vector<std::pair<qint64, int>> wanted;
    for (int k = first; k < last; ++k)
        if (rs.rows[k].v.empty() && !rs.rows[k].deleted) wanted.emplace_back(rs.rows[k].rowid, k);
    for (size_t k = 0; k < wanted.size(); ++k) st.bind(static_cast<int>(k) + 1, static_cast<int64_t>(wanted[k].first));
    std::sort(wanted.begin(), wanted.end());
    const size_t cols = rs.cols.size();
    while (st.executeStep()) {
        const qint64 id = st.getColumn(0).getInt64();
        const auto it = std::lower_bound(wanted.begin(), wanted.end(), std::make_pair(id, -1));
        if (it == wanted.end() || it->first != id) continue;
        std::vector<QVariant>& v = rs.rows[it->second].v;
        v.resize(cols);
        for (size_t c = 0; c < cols; ++c) v[c] = FromStorage(rs.cols[c].type, ColumnValue(st, static_cast<int>(c) + 1));
    }
    st.reset();
    for (const auto& [id, k] : wanted)
        if (rs.rows[k].v.empty()) flagDeleted(rs, k);
}

namespace {

// Orders rows as the engine orders the stored values of a column without collation:
// Null, then numbers, then texts (by their bytes), then binaries; ties by row id.
bool before(const QVariant& a, qint64 ida, const QVariant& b, qint64 idb) {
    const auto rank = [](const QVariant& v) {
        switch (v.typeId()) {
            case QMetaType::LongLong:
            case QMetaType::Double: return 1;
            case QMetaType::QString: return 2;
            case QMetaType::QByteArray: return 3;
            default: return 0;
        }
    };
    const int ra = rank(a), rb = rank(b);
    if (ra != rb) return ra < rb;
    if (ra == 1) {
        const double x = a.toDouble(), y = b.toDouble();
        if (x != y) return x < y;
    } else if (ra == 2) {
        const int c = a.toString().toUtf8().compare(b.toString().toUtf8());
        if (c != 0) return c < 0;
    } else if (ra == 3) {
        const int c = a.toByteArray().compare(b.toByteArray());
        if (c != 0) return c < 0;
    }
    return ida < idb;
}

}  // namespace

// A re-query that places only the rows changed since the query last ran: a table
// window's write touches the row written, not the whole set. False, with nothing
// changed, when that cannot be done exactly; the caller then runs the query again.
bool requeryChanged(Connection& conn, RowSet& rs) {
    if (rs.orderCol < 0 || rs.tableType() || !rs.log || !rs.current() || rs.loadedGen < rs.log->base) return false;
    const TableLog& log = *rs.log;
    std::vector<qint64> changed;
    for (auto e = log.entries.begin() + static_cast<std::ptrdiff_t>(rs.loadedGen - log.base);
         e != log.entries.end(); ++e)
        if (std::find(changed.begin(), changed.end(), e->first) == changed.end()) {
            changed.push_back(e->first);
            if (changed.size() > 8) return false;
        }
    QStringList marks;
    for (std::size_t k = 0; k < changed.size(); ++k) marks << QStringLiteral("?");
    // Which of them the query takes now, and the values they are ordered by: the
    // query's own condition over those rows alone.
    std::vector<std::pair<QVariant, qint64>> incoming;
    if (!changed.empty()) {
        Lease st(conn, QStringLiteral("SELECT rowid, %1 FROM %2 WHERE rowid IN (%3) AND (%4)")
                           .arg(quoteId(rs.cols[rs.orderCol].baseColumn), rs.quotedTable, marks.join(","), rs.where));
        if (st->getBindParameterCount() != static_cast<int>(changed.size() + rs.params.size())) return false;
        for (std::size_t k = 0; k < changed.size(); ++k) st->bind(static_cast<int>(k) + 1, static_cast<int64_t>(changed[k]));
        for (std::size_t k = 0; k < rs.params.size(); ++k)
            Bind(*st, static_cast<int>(changed.size() + k) + 1, rs.params[k]);
        while (st->executeStep()) incoming.emplace_back(ColumnValue(*st, 1), st->getColumn(0).getInt64());
    }
    // The rows not changed keep their places; the changed ones the query takes go
    // where their values put them.
    std::vector<Row> kept;
    kept.reserve(rs.rows.size() + incoming.size());
    for (Row& r : rs.rows)
        if (!r.deleted && std::find(changed.begin(), changed.end(), r.rowid) == changed.end())
            kept.push_back(std::move(r));
    rs.rows = std::move(kept);
    rs.live = static_cast<int>(rs.rows.size());
    ++rs.layout;
    rs.index.clear();
    rs.indexed = false;
    std::sort(incoming.begin(), incoming.end(),
              [](const auto& a, const auto& b) { return before(a.first, a.second, b.first, b.second); });
    // The stored values are compared, not the values as read (a text typed into a
    // number column reads as its number but sorts after every number).
    Lease stored(conn, QStringLiteral("SELECT %1 FROM %2 WHERE rowid=?")
                           .arg(quoteId(rs.cols[rs.orderCol].baseColumn), rs.quotedTable));
    for (const auto& [value, id] : incoming) {
        int lo = 0, hi = static_cast<int>(rs.rows.size());
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            stored->bind(1, static_cast<int64_t>(rs.rows[mid].rowid));
            // A row gone meanwhile: the set is no longer what it was read as.
            if (!stored->executeStep()) return false;
            const QVariant at = ColumnValue(*stored, 0);
            stored->reset();
            if (before(at, rs.rows[mid].rowid, value, id)) lo = mid + 1;
            else hi = mid;
        }
        Row r;
        r.rowid = id;
        r.stamp = newStamp();
        rs.rows.insert(rs.rows.begin() + lo, std::move(r));
        ++rs.live;
    }
    rs.loadedGen = log.gen;
    return true;
}

void removeRow(RowSet& rs, int i) {
    rs.rows.erase(rs.rows.begin() + i);
    --rs.live;
    ++rs.layout;
}

void insertRow(RowSet& rs, int i, qint64 id) {
    Row r;
    r.rowid = id;
    r.stamp = newStamp();
    rs.rows.insert(rs.rows.begin() + i, std::move(r));
    ++rs.live;
    ++rs.layout;
}

namespace {

// One row the log names: a table-type set takes the table's state of it, a dynaset
// only the values of a row it holds (a row it lost stays lost, even when its row
// id comes back with another row). Values are read again when next needed.
void followRow(RowSet& rs, qint64 id, bool deleted, bool lost) {
    const int i = positionOf(rs, id);
    const bool held = holds(rs, i, id);
    if (rs.tableType()) {
        if (deleted) {
            if (held) removeRow(rs, i);
        } else if (held) {
            rs.rows[i].v.clear();
            rs.rows[i].stamp = newStamp();
        } else {
            insertRow(rs, i, id);
        }
        return;
    }
    if (!held || rs.rows[i].deleted) return;
    if (lost || deleted) {
        flagDeleted(rs, i);
    } else {
        rs.rows[i].v.clear();
        rs.rows[i].stamp = newStamp();
    }
}

void rereadAll(Connection& conn, RowSet& rs) {
    if (rs.tableType()) {
        for (Row& r : rs.rows) {
            r.v.clear();
            r.stamp = 0;  // a new one as the re-read takes the row back
        }
        load(conn, rs, false);
        return;
    }
    // Which of its rows the table still has; their values are read when needed.
    QSet<qint64> present;
    Lease st(conn, "SELECT rowid FROM " + rs.quotedTable);
    while (st->executeStep()) present.insert(st->getColumn(0).getInt64());
    for (int i = 0; i < static_cast<int>(rs.rows.size()); ++i) {
        if (present.contains(rs.rows[i].rowid)) {
            rs.rows[i].v.clear();
            rs.rows[i].stamp = newStamp();
        } else {
            flagDeleted(rs, i);
        }
    }
}

}  // namespace

// Brings the rows up to the table's change log.
void catchUp(Connection& conn, RowSet& rs) {
    if (rs.current()) return;
    TableLog& log = *rs.log;
    const std::uint64_t target = log.gen;
    try {
        if (rs.seen < log.base) {
            rereadAll(conn, rs);
        } else {
            const auto from = log.entries.begin() + static_cast<std::ptrdiff_t>(rs.seen - log.base);
            const auto count = static_cast<std::size_t>(log.entries.end() - from);
            // Many rows of a table-type set: one query beats a query per row.
            if (rs.tableType() && count > 32 && count * 8 > rs.rows.size()) {
                rereadAll(conn, rs);
            } else {
                struct Fate {
                    bool deleted = false;
                    bool lost = false;  // deleted at some point, whatever came after
                };
                std::vector<std::pair<qint64, Fate>> fates;
                QHash<qint64, int> at;
                for (auto e = from; e != log.entries.end(); ++e) {
                    auto it = at.find(e->first);
                    if (it == at.end()) {
                        it = at.insert(e->first, static_cast<int>(fates.size()));
                        fates.push_back({e->first, {}});
                    }
                    Fate& f = fates[*it].second;
                    f.deleted = e->second == RowChange::Delete;
                    f.lost = f.lost || f.deleted;
                }
                for (const auto& [id, f] : fates) followRow(rs, id, f.deleted, f.lost);
            }
        }
    } catch (const std::exception& e) {
        Raise(e, rs.sql);
    }
    rs.seen = target;
}

// After a write through the set itself: when the log grew by exactly that write,
// the rows already show it.
void absorb(RowSet& rs, std::uint64_t before) {
    if (rs.log && rs.seen == before && rs.log->gen == before + 1) rs.seen = rs.log->gen;
}

}  // namespace detail

}  // namespace dao
