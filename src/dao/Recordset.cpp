#include "dao/Recordset.h"

#include <sqlite3.h>
#include <strings.h>

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>

#include "dao/Connection.h"
#include "dao/JetSql.h"
#include "dao/Vb.h"

namespace dao {

namespace {
const QString kRowidAlias = QStringLiteral("kv_rowid__");
}

struct Column {
    QString name;
    FieldType type = FieldType::Text;
    QString baseColumn;  // column of the base table it reads, empty for expressions
    bool declared = false;  // false for expressions: typed by their first value
    int size = 0;           // declared size of a text column, 0 when none
};

// A row of a keyed set is read when first needed: v stays empty until then, and is
// emptied again when the row changes elsewhere.
struct Row {
    qint64 rowid = 0;
    std::vector<QVariant> v;
    bool deleted = false;
    std::uint64_t stamp = 0;  // see RowMark
};

// Stamps are unique across every row set, so that a grid given a new recordset of the
// same rows sees every row as possibly changed.
std::uint64_t newStamp() {
    static std::atomic<std::uint64_t> next{0};
    return ++next;
}

// Rows read together by row id, in one statement.
constexpr int kChunk = 64;

struct TableColumn {
    QString name;
    FieldType type;
    QString defaultExpr;
    bool pk = false;
};

// A statement a row set reuses; the connection owns it, so that it goes before the
// connection does.
struct CachedStatement {
    QString sql;
    std::weak_ptr<SQLite::Statement> st;

    SQLite::Statement& get(Connection& conn) {
        std::shared_ptr<SQLite::Statement> sp = st.lock();
        if (sp) {
            // A failed write reports its failure again on reset; it was raised already.
            sp->tryReset();
            sp->clearBindings();
        } else {
            sp = conn.preparedPtr(sql);
            st = sp;
        }
        return *sp;
    }
};

// The rows of a query; shared by a recordset and its clones. Rows of one base table
// are known by their row id (keyed) and follow the table's change log: a table-type
// set holds the table's rows in row-id order, a dynaset keeps the rows it was
// opened with and flags those deleted.
struct RowSet {
    QString sql;  // as the caller gave it
    Params params;
    RecordsetType type = RecordsetType::Dynaset;
    std::vector<Column> cols;
    std::vector<std::string> utf8Names;  // of cols, for names written in the code
    std::vector<Row> rows;
    int live = 0;
    QString baseTable;
    bool keyed = false;
    bool updatable = false;
    std::vector<TableColumn> tableCols;  // of the base table, read on first write
    std::vector<QVariant> defaults;      // per column of the query, in read form
    QString autoColumn;                  // the base table's AutoNumber column, if any
    int autoIndex = -1;                  // its column in the query
    // Write statements by the set of columns they write ('1' per written column).
    std::unordered_map<std::string, CachedStatement> insertSql, updateSql;
    CachedStatement* lastInsert = nullptr;  // of insertSql: nodes stay where they are
    std::string lastInsertMask;
    QString quotedTable;

    // Following the table
    TableLog* log = nullptr;
    std::uint64_t seen = 0;    // the log's counter the rows reflect
    std::uint64_t layout = 0;  // grows whenever rows change position
    QHash<qint64, int> index;  // dynaset: row id -> position, made when first needed
    bool indexed = false;
    QString keysetSql;       // the query giving only the row ids, in its order
    CachedStatement keyset;  // of keysetSql: a re-query runs it again unprepared
    // A re-query after a few row changes places only those rows, when a row's place
    // depends on nothing but its own values: one table, no subquery, ordered by one
    // numeric column ascending (ties by row id, as the engine gives them).
    int orderCol = -1;
    QString where;                // the query's condition, "1" when it has none
    std::uint64_t loadedGen = 0;  // the log's counter when the query last ran
    CachedStatement fetch;   // the base columns of up to kChunk rows by row id

    bool tableType() const { return type == RecordsetType::Table; }
    bool current() const { return !log || log->gen == seen; }
};

namespace {

const QString kSelectPrefix = QStringLiteral("SELECT");

QString quoteId(const QString& id) { return "[" + id + "]"; }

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

FieldType typeFromValue(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::LongLong: return FieldType::Long;
        case QMetaType::Double: return FieldType::Double;
        case QMetaType::QByteArray: return FieldType::Binary;
        default: return FieldType::Text;
    }
}

QString withRowid(const QString& translated, const QString& table) {
    return translated.trimmed().mid(6).prepend(
        QStringLiteral("SELECT %1.rowid AS %2, ").arg(quoteId(table), kRowidAlias));
}

// The query with its column list replaced by the row id: the engine neither reads
// nor sorts the other columns. Empty when the column list cannot be found.
QString keysetOf(const QString& translated, const QString& table) {
    const QString t = translated.trimmed();
    int depth = 0;
    for (int i = 6; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == u'\'' || c == u'"' || c == u'[') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            const int e = t.indexOf(close, i + 1);
            if (e < 0) return QString();
            i = e;
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            --depth;
        } else if (depth == 0 && (c == u'F' || c == u'f') && t.mid(i, 4).compare(u"FROM", Qt::CaseInsensitive) == 0 &&
                   !t[i - 1].isLetterOrNumber() && t[i - 1] != u'_' &&
                   (i + 4 >= t.size() || (!t[i + 4].isLetterOrNumber() && t[i + 4] != u'_'))) {
            return QStringLiteral("SELECT %1.rowid AS %2 ").arg(quoteId(table), kRowidAlias) + t.mid(i);
        }
    }
    return QString();
}

bool isNumeric(FieldType t) {
    return t == FieldType::Byte || t == FieldType::Integer || t == FieldType::Long || t == FieldType::Single ||
           t == FieldType::Double;
}

// The column a keyed query is ordered by when a changed row can be placed by its own
// values alone, with the query's condition in `where`; -1 otherwise.
int placeableOrder(const QString& translated, const RowSet& rs, QString& where) {
    static const QRegularExpression word(R"(\b(SELECT|JOIN|UNION|INTERSECT|EXCEPT|GROUP|LIMIT)\b)",
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression source(R"(\bFROM\s+(\[[^\]]+\]|\w+)\s*(WHERE\b|ORDER\b))",
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression order(R"(\bORDER\s+BY\s+(?:(?:\[[^\]]+\]|\w+)\.)?\[?(\w+)\]?(\s+ASC)?\s*$)",
                                          QRegularExpression::CaseInsensitiveOption);
    int selects = 0;
    for (auto it = word.globalMatch(translated); it.hasNext();) {
        if (it.next().captured(1).compare(u"SELECT", Qt::CaseInsensitive) != 0) return -1;
        ++selects;
    }
    const QRegularExpressionMatch from = source.match(translated);
    const QRegularExpressionMatch m = order.match(translated);
    if (selects != 1 || !from.hasMatch() || !m.hasMatch()) return -1;
    if (from.captured(2).compare(u"WHERE", Qt::CaseInsensitive) == 0)
        where = translated.mid(from.capturedEnd(2), m.capturedStart(0) - from.capturedEnd(2)).trimmed();
    else
        where = QStringLiteral("1");
    // A function call could depend on more than the row (the time, another table).
    static const QRegularExpression call(R"(\w\s*\()");
    if (where.isEmpty() || call.match(where).hasMatch()) return -1;
    for (size_t i = 0; i < rs.cols.size(); ++i)
        if (rs.cols[i].baseColumn.compare(m.captured(1), Qt::CaseInsensitive) == 0 && isNumeric(rs.cols[i].type))
            return static_cast<int>(i);
    return -1;
}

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
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, QVariant, Hash, std::equal_to<>> pool_;
    int distinct_ = 0;
    bool closed_ = false;
};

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
            QVariant raw = cell.getType() == SQLITE_TEXT ? texts[i].text(cell.getText(), cell.getBytes())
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

bool holds(const RowSet& rs, int i, qint64 id) {
    return i >= 0 && i < static_cast<int>(rs.rows.size()) && rs.rows[i].rowid == id;
}

void flagDeleted(RowSet& rs, int i) {
    if (rs.rows[i].deleted) return;
    rs.rows[i].deleted = true;
    rs.rows[i].v.clear();
    --rs.live;
}

// Reads the rows of position i's chunk that are not read yet, in one statement. A
// row the table no longer has reads as deleted.
// Runs engine work for a recordset so that its failure reaches the caller as the
// layer's own error, in Russian with the engine's text and the query.
template <class F>
decltype(auto) engineCall(const QString& sql, F&& work) {
    try {
        return work();
    } catch (const Error&) {
        throw;
    } catch (const std::exception& e) {
        Raise(e, sql);
    }
}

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

bool isIdentStart(QChar c) { return c.isLetter() || c == '_'; }
bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == '_'; }

// A criterion compiled against the fields of a recordset: field names become
// named parameters, the caller's '?' placeholders become :pN.
struct Criterion {
    QString sql;
    std::vector<std::pair<QString, int>> fields;  // parameter name, column index
    int userParams = 0;
};

// With `table` given, field names become that table's columns (for a query over
// the table itself) instead of parameters bound per row.
Criterion compileCriterion(const QString& criterion, const std::vector<Column>& cols,
                           const QString& table = QString()) {
    auto columnOf = [&](const QString& name) {
        for (size_t i = 0; i < cols.size(); ++i)
            if (cols[i].name.compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
        return -1;
    };
    Criterion c;
    const QString s = jet::Translate(criterion);
    QString out;
    auto fieldRef = [&](int col) {
        if (!table.isEmpty()) {
            const QString ref = table + "." + quoteId(cols[col].baseColumn);
            return cols[col].type == FieldType::Text ? "(" + ref + " COLLATE NOCASE)" : ref;
        }
        const QString p = QStringLiteral(":f%1").arg(col);
        bool seen = false;
        for (auto& f : c.fields)
            if (f.second == col) seen = true;
        if (!seen) c.fields.push_back({p, col});
        return cols[col].type == FieldType::Text ? "(" + p + " COLLATE NOCASE)" : p;
    };
    for (int i = 0; i < s.size();) {
        const QChar ch = s[i];
        if (ch == '\'') {
            int j = i + 1;
            while (j < s.size()) {
                if (s[j] == '\'') {
                    if (j + 1 < s.size() && s[j + 1] == '\'') {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            out += s.mid(i, j + 1 - i);
            i = j + 1;
        } else if (ch == '?') {
            out += QStringLiteral(":p%1").arg(c.userParams++);
            ++i;
        } else if (ch == '[' || isIdentStart(ch)) {
            // Possibly qualified: Table.Field or [Table].[Field]
            int j = i;
            QString last;
            while (j < s.size()) {
                if (s[j] == '[') {
                    const int e = s.indexOf(']', j);
                    if (e < 0) break;
                    last = s.mid(j + 1, e - j - 1);
                    j = e + 1;
                } else if (isIdentStart(s[j])) {
                    int e = j;
                    while (e < s.size() && isIdentChar(s[e])) ++e;
                    last = s.mid(j, e - j);
                    j = e;
                } else {
                    break;
                }
                if (j < s.size() && s[j] == '.' && j + 1 < s.size() && (s[j + 1] == '[' || isIdentStart(s[j + 1])))
                    ++j;
                else
                    break;
            }
            const int col = columnOf(last);
            const bool call = j < s.size() && s[j] == '(';
            if (col >= 0 && !call) out += fieldRef(col);
            else out += s.mid(i, j - i);
            i = j;
        } else if (ch.isDigit()) {
            int j = i;
            while (j < s.size() && (isIdentChar(s[j]) || s[j] == '.')) ++j;
            out += s.mid(i, j - i);
            i = j;
        } else {
            out += ch;
            ++i;
        }
    }
    c.sql = "SELECT (" + out + ")";
    return c;
}

}  // namespace

// ---------------------------------------------------------------------------

Recordset::Recordset(std::shared_ptr<Connection> conn, const QString& sql, const Params& params,
                     RecordsetType type)
    : conn_(std::move(conn)), rs_(std::make_shared<RowSet>()) {
    rs_->sql = sql;
    rs_->params = params;
    rs_->type = type;
    try {
        load(*conn_, *rs_, true);
    } catch (const std::exception& e) {
        Raise(e, sql);
    }
    MoveFirst();
}

Recordset::~Recordset() = default;

RecordsetType Recordset::type() const { return rs_ ? rs_->type : RecordsetType::Dynaset; }

void Recordset::sync() const {
    if (closed_ || !rs_) return;
    if (!rs_->current() && conn_ && conn_->db) engineCall(rs_->sql, [&] { catchUp(*conn_, *rs_); });
    if (layoutSeen_ != rs_->layout) relocate();
}

void Recordset::relocate() const {
    layoutSeen_ = rs_->layout;
    const int n = static_cast<int>(rs_->rows.size());
    if (bof_ && eof_) return;
    if (bof_) {
        pos_ = -1;
        return;
    }
    if (eof_) {
        pos_ = n;
        return;
    }
    const int i = positionOf(*rs_, curId_);
    if (holds(*rs_, i, curId_)) {
        pos_ = i;
        ghost_ = false;
        return;
    }
    // The row is gone: a table-type set stands where it was, before the row that
    // followed it; a re-queried dynaset before its first row.
    ghost_ = true;
    pos_ = rs_->tableType() ? i : 0;
}

void Recordset::place(int i) const {
    const int n = static_cast<int>(rs_->rows.size());
    ghost_ = false;
    if (i < 0 || i >= n) {
        pos_ = -1;
        bof_ = eof_ = true;
        return;
    }
    pos_ = i;
    bof_ = eof_ = false;
    curId_ = rs_->rows[i].rowid;
}

void Recordset::requireOpen() const {
    if (closed_ || !rs_) throw Error(QStringLiteral("Набор записей закрыт."));
    sync();
}

void Recordset::requireCurrent() const {
    requireOpen();
    if (bof_ || eof_ || pos_ < 0 || pos_ >= static_cast<int>(rs_->rows.size()))
        throw Error(QStringLiteral("Нет текущей записи."));
    if (ghost_ || rs_->rows[pos_].deleted) throw Error(QStringLiteral("Запись удалена."));
}

int Recordset::nextLive(int from, int step) const {
    const int n = static_cast<int>(rs_->rows.size());
    for (int i = from; i >= 0 && i < n; i += step)
        if (!rs_->rows[i].deleted) return i;
    return -1;
}

void Recordset::MoveFirst() {
    requireOpen();
    place(nextLive(0, 1));
}

void Recordset::MoveLast() {
    requireOpen();
    place(nextLive(static_cast<int>(rs_->rows.size()) - 1, -1));
}

void Recordset::MoveNext() {
    requireOpen();
    if (eof_) return;
    // From a row deleted under us, the next row is the one that followed it.
    const int i = nextLive(bof_ ? 0 : ghost_ ? pos_ : pos_ + 1, 1);
    if (i < 0) {
        pos_ = static_cast<int>(rs_->rows.size());
        bof_ = false;
        eof_ = true;
        ghost_ = false;
    } else {
        place(i);
    }
}

void Recordset::MovePrevious() {
    requireOpen();
    if (bof_) return;
    const int i = nextLive(eof_ ? static_cast<int>(rs_->rows.size()) - 1 : pos_ - 1, -1);
    if (i < 0) {
        pos_ = -1;
        eof_ = false;
        bof_ = true;
        ghost_ = false;
    } else {
        place(i);
    }
}

bool Recordset::Eof() const {
    sync();
    return eof_ || (rs_ && pos_ >= static_cast<int>(rs_->rows.size()));
}

bool Recordset::Bof() const {
    sync();
    return bof_;
}

int Recordset::RecordCount() const {
    requireOpen();
    return rs_->live;
}

int Recordset::livePosition(int index) const {
    if (rs_->live == static_cast<int>(rs_->rows.size())) return index;
    int k = 0;
    for (int i = 0; i < index; ++i)
        if (!rs_->rows[i].deleted) ++k;
    return k;
}

int Recordset::AbsolutePosition() const {
    sync();
    if (!rs_ || bof_ || eof_ || ghost_ || pos_ < 0) return -1;
    return livePosition(pos_);
}

void Recordset::SetAbsolutePosition(int p) {
    requireOpen();
    const int n = static_cast<int>(rs_->rows.size());
    if (p >= 0 && rs_->live == n && p < n) {
        place(p);
        return;
    }
    int k = 0;
    for (int i = 0; i < n; ++i) {
        if (rs_->rows[i].deleted) continue;
        if (k++ == p) {
            place(i);
            return;
        }
    }
    throw Error(QStringLiteral("Неверная позиция записи."));
}

int Recordset::LastModified() const {
    sync();
    if (!hasLastModified_ || !rs_) return -1;
    const int i = positionOf(*rs_, lastModifiedId_);
    if (!holds(*rs_, i, lastModifiedId_) || rs_->rows[i].deleted) return -1;
    return livePosition(i);
}

void Recordset::find(const QString& criterion, const Params& params, int start, int step) {
    requireOpen();
    try {
        const int at = rs_->keyed && rs_->live > kChunk ? findInTable(criterion, params, start, step)
                                                        : findInRows(criterion, params, start, step);
        noMatch_ = at < 0;
        if (at >= 0) place(at);
    } catch (const std::exception& e) {
        Raise(e, criterion);
    }
}

// Row by row over the values read: for small sets.
int Recordset::findInRows(const QString& criterion, const Params& params, int start, int step) const {
    const Criterion c = compileCriterion(criterion, rs_->cols);
    SQLite::Statement st(conn_->get(), c.sql.toStdString());
    for (int k = 0; k < c.userParams && k < static_cast<int>(params.size()); ++k)
        Bind(st, st.getIndex(QStringLiteral(":p%1").arg(k).toUtf8().constData()), params[k]);
    std::vector<int> index;
    for (const auto& f : c.fields) index.push_back(st.getIndex(f.first.toUtf8().constData()));
    for (int i = start; i >= 0 && i < static_cast<int>(rs_->rows.size()); i += step) {
        if (rs_->rows[i].deleted) continue;
        if (rs_->rows[i].v.empty()) fetch(*conn_, *rs_, i);
        const Row& r = rs_->rows[i];
        if (r.deleted) continue;
        for (size_t k = 0; k < c.fields.size(); ++k)
            Bind(st, index[k], ToStorage(rs_->cols[c.fields[k].second].type, r.v[c.fields[k].second]));
        bool hit = false;
        if (st.executeStep()) {
            SQLite::Column v = st.getColumn(0);
            hit = !v.isNull() && v.getDouble() != 0.0;
        }
        st.reset();
        if (hit) return i;
    }
    return -1;
}

// In the table, a chunk of rows at a time in the set's order: nothing is read or
// converted that the search does not reach.
int Recordset::findInTable(const QString& criterion, const Params& params, int start, int step) const {
    const Criterion c = compileCriterion(criterion, rs_->cols, rs_->quotedTable);
    QStringList marks;
    for (int k = 1; k <= kChunk; ++k) marks << QStringLiteral("?%1").arg(k);
    const QString sql = QStringLiteral("SELECT rowid FROM %1 WHERE rowid IN (%2) AND %3")
                            .arg(rs_->quotedTable, marks.join(","), c.sql.mid(7));
    SQLite::Statement st(conn_->get(), sql.toStdString());
    for (int k = 0; k < c.userParams && k < static_cast<int>(params.size()); ++k)
        Bind(st, st.getIndex(QStringLiteral(":p%1").arg(k).toUtf8().constData()), params[k]);
    const int n = static_cast<int>(rs_->rows.size());
    QSet<qint64> hits;
    {
        // One look at the whole table first: a criterion few rows meet (a key) is
        // answered by the engine at once, and the set's own order does the rest.
        SQLite::Statement probe(conn_->get(), QStringLiteral("SELECT rowid FROM %1 WHERE %2 LIMIT %3")
                                                  .arg(rs_->quotedTable, c.sql.mid(7))
                                                  .arg(kChunk + 1)
                                                  .toStdString());
        for (int k = 0; k < c.userParams && k < static_cast<int>(params.size()); ++k)
            Bind(probe, probe.getIndex(QStringLiteral(":p%1").arg(k).toUtf8().constData()), params[k]);
        while (probe.executeStep()) hits.insert(probe.getColumn(0).getInt64());
        if (hits.size() <= kChunk) {
            for (int i = start; i >= 0 && i < n; i += step)
                if (!rs_->rows[i].deleted && hits.contains(rs_->rows[i].rowid)) return i;
            return -1;
        }
    }
    std::vector<int> chunk;
    for (int i = start; i >= 0 && i < n;) {
        chunk.clear();
        for (; i >= 0 && i < n && static_cast<int>(chunk.size()) < kChunk; i += step)
            if (!rs_->rows[i].deleted) chunk.push_back(i);
        for (int k = 0; k < kChunk; ++k) {
            if (k < static_cast<int>(chunk.size())) st.bind(k + 1, static_cast<int64_t>(rs_->rows[chunk[k]].rowid));
            else st.bind(k + 1);
        }
        hits.clear();
        while (st.executeStep()) hits.insert(st.getColumn(0).getInt64());
        st.reset();
        for (int p : chunk)
            if (hits.contains(rs_->rows[p].rowid)) return p;
    }
    return -1;
}

void Recordset::FindFirst(const QString& criterion, const Params& params) { find(criterion, params, 0, 1); }
void Recordset::FindLast(const QString& criterion, const Params& params) {
    sync();
    find(criterion, params, static_cast<int>(rs_ ? rs_->rows.size() : 0) - 1, -1);
}
void Recordset::FindNext(const QString& criterion, const Params& params) {
    sync();
    find(criterion, params, bof_ ? 0 : ghost_ ? pos_ : pos_ + 1, 1);
}
void Recordset::FindPrevious(const QString& criterion, const Params& params) {
    sync();
    find(criterion, params, eof_ ? static_cast<int>(rs_->rows.size()) - 1 : pos_ - 1, -1);
}

std::unique_ptr<Recordset> Recordset::Clone() const {
    requireOpen();
    std::unique_ptr<Recordset> c(new Recordset());
    c->conn_ = conn_;
    c->rs_ = rs_;
    c->layoutSeen_ = rs_->layout;
    c->MoveFirst();
    return c;
}

void Recordset::Requery() {
    requireOpen();
    try {
        if (!requeryChanged(*conn_, *rs_)) load(*conn_, *rs_, false);
    } catch (const std::exception& e) {
        Raise(e, rs_->sql);
    }
    mode_ = EditMode::None;
    hasLastModified_ = false;
    layoutSeen_ = rs_->layout;
    MoveFirst();
}

void Recordset::Close() {
    closed_ = true;
    mode_ = EditMode::None;
}

bool Recordset::isOpen() const { return !closed_ && rs_ && conn_ && conn_->db; }

bool Recordset::updatable() const { return rs_ && rs_->updatable; }

void Recordset::AddNew() {
    requireOpen();
    if (!rs_->updatable) throw Error(QStringLiteral("Набор записей не допускает изменений."));
    SQLite::Database& db = conn_->get();
    engineCall(rs_->sql, [&] { loadTableInfo(db, *rs_); });
    // The defaults are not copied: Value() reads them until a field is set.
    storage_.assign(rs_->cols.size(), QVariant());
    dirty_.assign(rs_->cols.size(), false);
    // The AutoNumber is known as soon as the row is started, as the old engine gave it.
    if (rs_->autoIndex >= 0) engineCall(rs_->sql, [&] {
        qint64 next = 0;
        SQLite::Statement& seq = conn_->prepared(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name=?"));
        seq.bind(1, rs_->baseTable.toStdString());
        if (seq.executeStep()) next = seq.getColumn(0).getInt64();
        seq.reset();
        SQLite::Statement& mx = conn_->prepared("SELECT max(rowid) FROM " + quoteId(rs_->baseTable));
        if (mx.executeStep() && !mx.getColumn(0).isNull()) next = std::max<qint64>(next, mx.getColumn(0).getInt64());
        mx.reset();
        storage_[rs_->autoIndex] = QVariant(next + 1);
        dirty_[rs_->autoIndex] = true;
    });
    mode_ = EditMode::AddNew;
}

void Recordset::Edit() {
    requireCurrent();
    if (!rs_->updatable) throw Error(QStringLiteral("Набор записей не допускает изменений."));
    if (rs_->rows[pos_].v.empty()) fetch(*conn_, *rs_, pos_);
    requireCurrent();
    storage_.assign(rs_->cols.size(), QVariant());
    dirty_.assign(rs_->cols.size(), false);
    mode_ = EditMode::Edit;
}

void Recordset::CancelUpdate() {
    mode_ = EditMode::None;
    dirty_.clear();
}

void Recordset::Update() {
    requireOpen();
    if (mode_ == EditMode::None) throw Error(QStringLiteral("Операция Update без AddNew или Edit."));
    SQLite::Database& db = conn_->get();
    conn_->guardWrite();
    // Which columns are written ('1' each) chooses the statement.
    std::string& mask = mask_;
    mask.assign(rs_->cols.size(), '0');
    int written = 0;
    for (size_t i = 0; i < rs_->cols.size(); ++i)
        if (dirty_[i] && !rs_->cols[i].baseColumn.isEmpty()) {
            mask[i] = '1';
            ++written;
        }
    auto columnList = [&](const QString& suffix) {
        QStringList names;
        for (size_t i = 0; i < mask.size(); ++i)
            if (mask[i] == '1') names << quoteId(rs_->cols[i].baseColumn) + suffix;
        return names;
    };
    auto bindWritten = [&](SQLite::Statement& st) {
        int k = 0;
        for (size_t i = 0; i < mask.size(); ++i)
            if (mask[i] == '1') Bind(st, ++k, storage_[i]);
    };
    const QString& table = rs_->quotedTable;
    RowSet& set = *rs_;
    const std::uint64_t before = set.log ? set.log->gen : 0;
    try {
        if (mode_ == EditMode::AddNew) {
            // Rows added one after another write the same columns.
            if (!set.lastInsert || set.lastInsertMask != mask) {
                set.lastInsert = &set.insertSql[mask];
                set.lastInsertMask = mask;
            }
            CachedStatement& w = *set.lastInsert;
            if (w.sql.isEmpty()) {
                const QStringList names = columnList(QString());
                if (names.isEmpty()) {
                    w.sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table);
                } else {
                    QStringList marks;
                    for (int k = 0; k < names.size(); ++k) marks << "?";
                    w.sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(", "), marks.join(", "));
                }
            }
            SQLite::Statement& st = w.get(*conn_);
            bindWritten(st);
            st.exec();
            st.reset();
            // The new row is read when somebody reads it: a long run of additions
            // holds only their row ids.
            const qint64 id = db.getLastInsertRowid();
            int at = static_cast<int>(set.rows.size());
            if (set.tableType()) {
                at = positionOf(set, id);
                if (holds(set, at, id)) removeRow(set, at);  // a row id taken over
            }
            if (at == static_cast<int>(set.rows.size())) {
                Row r;
                r.rowid = id;
                r.stamp = newStamp();
                set.rows.push_back(std::move(r));
                ++set.live;
                if (set.indexed) set.index.insert(id, at);
            } else {
                insertRow(set, at, id);
            }
            absorb(set, before);
            lastModifiedId_ = id;
            hasLastModified_ = true;
            // An empty recordset had no current row: the new one is not made current,
            // but the position must not read as past the end of a grown list.
            if (eof_ && bof_) pos_ = -1;
            // A row put before the current one moves it: follow it by its id.
            sync();
        } else {
            requireCurrent();
            Row& r = set.rows[pos_];
            if (written > 0) {
                CachedStatement& w = set.updateSql[mask];
                if (w.sql.isEmpty())
                    w.sql = QStringLiteral("UPDATE %1 SET %2 WHERE rowid=?").arg(table, columnList("=?").join(", "));
                SQLite::Statement& st = w.get(*conn_);
                bindWritten(st);
                st.bind(written + 1, static_cast<int64_t>(r.rowid));
                st.exec();
                st.reset();
            }
            // A row whose values were dropped meanwhile is read again when needed.
            if (!r.v.empty())
                for (size_t i = 0; i < mask.size(); ++i)
                    if (dirty_[i]) r.v[i] = FromStorage(rs_->cols[i].type, storage_[i]);
            r.stamp = newStamp();
            absorb(set, before);
            lastModifiedId_ = r.rowid;
            hasLastModified_ = true;
        }
    } catch (const std::exception& e) {
        conn_->changes.announce();
        RaiseWrite(*conn_, e, QString());
    }
    mode_ = EditMode::None;
    dirty_.clear();
    conn_->changes.announce();
}

void Recordset::Delete() {
    requireCurrent();
    if (!rs_->updatable) throw Error(QStringLiteral("Набор записей не допускает изменений."));
    RowSet& set = *rs_;
    const qint64 id = set.rows[pos_].rowid;
    const std::uint64_t before = set.log ? set.log->gen : 0;
    conn_->guardWrite();
    try {
        SQLite::Statement st(conn_->get(), QStringLiteral("DELETE FROM %1 WHERE rowid=?").arg(set.quotedTable).toStdString());
        st.bind(1, static_cast<int64_t>(id));
        st.exec();
    } catch (const std::exception& e) {
        conn_->changes.announce();
        RaiseWrite(*conn_, e, QString());
    }
    if (set.tableType()) {
        // The position stays between the rows around the deleted one.
        removeRow(set, pos_);
        layoutSeen_ = set.layout;
        ghost_ = true;
    } else {
        flagDeleted(set, pos_);
    }
    absorb(set, before);
    mode_ = EditMode::None;
    conn_->changes.announce();
}

int Recordset::FieldCount() const { return rs_ ? static_cast<int>(rs_->cols.size()) : 0; }

QString Recordset::FieldName(int i) const {
    requireOpen();
    if (i < 0 || i >= FieldCount()) throw Error(QStringLiteral("Поле %1 не найдено.").arg(i));
    return rs_->cols[i].name;
}

int Recordset::FieldIndex(const QString& name) const {
    if (!rs_) return -1;
    for (size_t i = 0; i < rs_->cols.size(); ++i)
        if (rs_->cols[i].name == name) return static_cast<int>(i);
    for (size_t i = 0; i < rs_->cols.size(); ++i)
        if (rs_->cols[i].name.compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    return -1;
}

int Recordset::colIndex(const char* name) const {
    if (rs_) {
        // The exact spelling first: it is the common case and much the cheapest.
        const std::vector<std::string>& names = rs_->utf8Names;
        for (size_t i = 0; i < names.size(); ++i)
            if (std::strcmp(names[i].c_str(), name) == 0) return static_cast<int>(i);
        for (size_t i = 0; i < names.size(); ++i)
            if (strcasecmp(names[i].c_str(), name) == 0) return static_cast<int>(i);
    }
    return colIndex(QString::fromUtf8(name));
}

int Recordset::colIndex(const QString& name) const {
    const int i = FieldIndex(name);
    if (i < 0) throw Error(QStringLiteral("Элемент не найден в этой коллекции: %1").arg(name));
    return i;
}

FieldType Recordset::Type(int i) const {
    requireOpen();
    if (i < 0 || i >= FieldCount()) throw Error(QStringLiteral("Поле %1 не найдено.").arg(i));
    return rs_->cols[i].type;
}

FieldType Recordset::Type(const QString& name) const { return Type(colIndex(name)); }

QVariant Recordset::Value(int i) const {
    requireOpen();
    if (i < 0 || i >= FieldCount()) throw Error(QStringLiteral("Поле %1 не найдено.").arg(i));
    if (mode_ != EditMode::None) {
        if (dirty_[i]) return FromStorage(rs_->cols[i].type, storage_[i]);
        if (mode_ == EditMode::AddNew) return rs_->defaults[i];
    }
    requireCurrent();
    Row& r = rs_->rows[pos_];
    if (r.v.empty()) {
        engineCall(rs_->sql, [&] { fetch(*conn_, *rs_, pos_); });
        requireCurrent();
    }
    return r.v[i];
}

QVariant Recordset::Value(const QString& name) const { return Value(colIndex(name)); }

void Recordset::SetValue(int i, const QVariant& v) {
    requireOpen();
    if (mode_ == EditMode::None) throw Error(QStringLiteral("Операция требует AddNew или Edit."));
    if (i < 0 || i >= FieldCount()) throw Error(QStringLiteral("Поле %1 не найдено.").arg(i));
    if (rs_->cols[i].baseColumn.isEmpty())
        throw Error(QStringLiteral("Поле %1 нельзя изменить.").arg(rs_->cols[i].name));
    // Convert now so that a bad value is refused at once and reads back as stored.
    QVariant stored = ToStorage(rs_->cols[i].type, v);
    // The old engine refused a text longer than its field; cutting it would lose
    // what the user typed without a word.
    const Column& c = rs_->cols[i];
    if (c.size > 0 && stored.typeId() == QMetaType::QString) {
        const qsizetype length = stored.toString().size();
        if (length > c.size) throw TextTooLong(c.baseColumn, c.size, static_cast<int>(length));
    }
    storage_[i] = std::move(stored);
    dirty_[i] = true;
}

void Recordset::SetValue(const QString& name, const QVariant& v) { SetValue(colIndex(name), v); }

void Recordset::SetText(const QString& name, const QString& text) {
    const int i = colIndex(name);
    if (text.trimmed().isEmpty() && rs_->cols[i].type != FieldType::Text) SetValue(i, QVariant());
    else SetValue(i, QVariant(text));
}

QString Recordset::sql() const { return rs_ ? rs_->sql : QString(); }

std::vector<RowMark> Recordset::RowMarks() const {
    requireOpen();
    std::vector<RowMark> marks;
    marks.reserve(static_cast<std::size_t>(rs_->live));
    for (const Row& r : rs_->rows)
        if (!r.deleted) marks.push_back({r.rowid, r.stamp});
    return marks;
}

void Recordset::ForEachRow(const std::function<void(const std::vector<QVariant>&)>& row) const {
    requireOpen();
    RowSet& set = *rs_;
    for (std::size_t i = 0; i < set.rows.size(); ++i) {
        if (set.rows[i].deleted) continue;
        if (set.rows[i].v.empty()) {
            engineCall(set.sql, [&] { fetch(*conn_, set, static_cast<int>(i)); });
            if (set.rows[i].deleted) continue;
        }
        row(set.rows[i].v);
    }
}

bool Recordset::ReadRow(const RowMark& row, int hint, std::vector<QVariant>& values) const {
    requireOpen();
    RowSet& set = *rs_;
    // Where no row was deleted under the set, a live place is the row's index.
    int i = hint;
    if (!holds(set, i, row.id)) {
        if (!set.keyed) return false;
        i = positionOf(set, row.id);
        if (!holds(set, i, row.id)) return false;
    }
    if (set.rows[i].deleted) return false;
    if (set.rows[i].v.empty()) {
        engineCall(set.sql, [&] { fetch(*conn_, set, i); });
        if (set.rows[i].deleted) return false;
    }
    values = set.rows[i].v;
    return true;
}

RowMark Recordset::CurrentMark() const {
    requireCurrent();
    const Row& r = rs_->rows[pos_];
    return {r.rowid, r.stamp};
}

// ---------------------------------------------------------------------------

namespace {

QString dateToText(const QDateTime& dt) {
    if (dt.time() == QTime(0, 0)) return dt.date().toString(Qt::ISODate);
    return dt.date().toString(Qt::ISODate) + " " + dt.time().toString("HH:mm:ss");
}

int digits(QStringView s, qsizetype at, int count) {
    int v = 0;
    for (int k = 0; k < count; ++k) {
        const char16_t c = s[at + k].unicode();
        if (c < u'0' || c > u'9') return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}

// The stored form, "yyyy-MM-dd" with an optional " HH:mm[:ss[.zzz]]" (or "T"
// between): read digit by digit, with no format table and no locale.
std::optional<QDateTime> storedDate(QStringView s) {
    const qsizetype n = s.size();
    if (n < 10 || s[4] != u'-' || s[7] != u'-') return std::nullopt;
    const int y = digits(s, 0, 4), mo = digits(s, 5, 2), d = digits(s, 8, 2);
    if (y < 0 || mo < 0 || d < 0 || !QDate::isValid(y, mo, d)) return std::nullopt;
    int h = 0, mi = 0, sec = 0, ms = 0;
    if (n > 10) {
        if ((s[10] != u' ' && s[10] != u'T') || n < 16 || s[13] != u':') return std::nullopt;
        h = digits(s, 11, 2);
        mi = digits(s, 14, 2);
        qsizetype at = 16;
        if (n > at) {
            if (s[at] != u':' || n < at + 3) return std::nullopt;
            sec = digits(s, at + 1, 2);
            at += 3;
            if (n > at) {
                if (s[at] != u'.' || n == at + 1) return std::nullopt;
                int scale = 100;
                for (qsizetype k = at + 1; k < n; ++k, scale /= 10) {
                    const int dg = digits(s, k, 1);
                    if (dg < 0) return std::nullopt;
                    ms += dg * scale;
                }
            }
        }
        if (h < 0 || mi < 0 || sec < 0 || !QTime::isValid(h, mi, sec, ms)) return std::nullopt;
    }
    return QDateTime(QDate(y, mo, d), QTime(h, mi, sec, ms));
}

std::optional<QDateTime> parseDate(const QString& text) {
    if (auto dt = storedDate(text)) return dt;
    const QString s = text.trimmed();
    static const char* formats[] = {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd",
                                    "dd.MM.yyyy H:mm:ss",  "dd.MM.yyyy H:mm",     "dd.MM.yyyy",
                                    "d.M.yyyy",            "dd.MM.yy"};
    for (const char* f : formats) {
        QDateTime dt = QDateTime::fromString(s, QString::fromLatin1(f));
        if (dt.isValid()) return dt;
        const QDate d = QDate::fromString(s, QString::fromLatin1(f));
        if (d.isValid()) return QDateTime(d, QTime(0, 0));
    }
    return std::nullopt;
}

bool isTextVariant(const QVariant& v) { return v.typeId() == QMetaType::QString; }

std::optional<double> asNumber(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::Int: return v.toInt();
        case QMetaType::LongLong: return static_cast<double>(v.toLongLong());
        case QMetaType::Double: return v.toDouble();
        default: break;
    }
    if (isTextVariant(v)) return vb::ParseNumber(v.toString());
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? -1.0 : 0.0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok) return std::nullopt;
    return d;
}

[[noreturn]] void mismatch() { throw Error(QStringLiteral("Несоответствие типа")); }
[[noreturn]] void overflow() { throw Error(QStringLiteral("Переполнение")); }

qint64 wholeNumber(double d, qint64 lo, qint64 hi) {
    if (!std::isfinite(d)) overflow();
    const double r = vb::RoundHalfEven(d);
    if (r < static_cast<double>(lo) || r > static_cast<double>(hi)) overflow();
    return static_cast<qint64>(r);
}

}  // namespace

QVariant ToStorage(FieldType t, const QVariant& v) {
    // A Yes/No field has no Null: the old engine stored No.
    if (IsNull(v)) return t == FieldType::Boolean ? QVariant(0) : QVariant();
    switch (t) {
        case FieldType::Byte:
        case FieldType::Integer:
        case FieldType::Long: {
            const auto d = asNumber(v);
            if (!d) mismatch();
            if (t == FieldType::Byte) return QVariant(wholeNumber(*d, 0, 255));
            if (t == FieldType::Integer) return QVariant(wholeNumber(*d, -32768, 32767));
            return QVariant(wholeNumber(*d, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
        }
        case FieldType::Single: {
            const auto d = asNumber(v);
            if (!d || !std::isfinite(*d)) mismatch();
            if (std::fabs(*d) > std::numeric_limits<float>::max()) overflow();
            return QVariant(static_cast<double>(static_cast<float>(*d)));
        }
        case FieldType::Double: {
            const auto d = asNumber(v);
            if (!d || !std::isfinite(*d)) mismatch();
            return QVariant(*d);
        }
        case FieldType::Date: {
            if (v.typeId() == QMetaType::QDateTime) return dateToText(v.toDateTime());
            if (v.typeId() == QMetaType::QDate) return v.toDate().toString(Qt::ISODate);
            const auto dt = parseDate(v.toString());
            if (!dt) mismatch();
            return dateToText(*dt);
        }
        case FieldType::Boolean: {
            if (v.typeId() == QMetaType::Bool) return QVariant(v.toBool() ? 1 : 0);
            if (isTextVariant(v)) {
                const QString s = v.toString().trimmed();
                if (s.compare("True", Qt::CaseInsensitive) == 0 || s.compare("Истина", Qt::CaseInsensitive) == 0 ||
                    s.compare("Да", Qt::CaseInsensitive) == 0)
                    return QVariant(1);
                if (s.compare("False", Qt::CaseInsensitive) == 0 || s.compare("Ложь", Qt::CaseInsensitive) == 0 ||
                    s.compare("Нет", Qt::CaseInsensitive) == 0)
                    return QVariant(0);
            }
            const auto d = asNumber(v);
            if (!d) mismatch();
            return QVariant(*d != 0.0 ? 1 : 0);
        }
        case FieldType::Text: {
            switch (v.typeId()) {
                case QMetaType::Double: return vb::DoubleText(v.toDouble());
                case QMetaType::Float: return vb::SingleText(v.toFloat());
                case QMetaType::Bool: return vb::BoolText(v.toBool());
                case QMetaType::QDateTime: return vb::DateText(v.toDateTime());
                case QMetaType::QDate: return vb::DateOnlyText(v.toDate());
                default: return v.toString();
            }
        }
        case FieldType::Binary:
            if (v.typeId() != QMetaType::QByteArray) mismatch();
            return v;
    }
    return v;
}

QVariant FromStorage(FieldType t, const QVariant& stored) {
    if (IsNull(stored)) return QVariant();
    switch (t) {
        case FieldType::Byte:
        case FieldType::Integer:
        case FieldType::Long: {
            if (stored.typeId() == QMetaType::LongLong) return QVariant(static_cast<int>(stored.toLongLong()));
            const auto d = asNumber(stored);
            if (!d) return stored;
            return QVariant(static_cast<int>(vb::RoundHalfEven(*d)));
        }
        case FieldType::Single:
        case FieldType::Double: {
            const auto d = asNumber(stored);
            if (!d) return stored;
            return QVariant(*d);
        }
        case FieldType::Date: {
            if (stored.typeId() == QMetaType::QDateTime) return stored;
            const auto dt = parseDate(stored.toString());
            return dt ? QVariant(*dt) : stored;
        }
        case FieldType::Boolean: {
            const auto d = asNumber(stored);
            return QVariant(d ? *d != 0.0 : false);
        }
        case FieldType::Text:
            if (stored.typeId() == QMetaType::QString) return stored;
            if (stored.typeId() == QMetaType::Double) return vb::DoubleText(stored.toDouble());
            return QVariant(stored.toString());
        case FieldType::Binary: return stored;
    }
    return stored;
}

}  // namespace dao
