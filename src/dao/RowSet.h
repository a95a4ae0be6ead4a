#pragma once

// Internal to the engine layer: the rows of a query that a recordset shares with its
// clones (the row cache), and the work on them that the recordset's files share.
// Nothing outside src/dao includes it.

#include <SQLiteCpp/SQLiteCpp.h>

#include <QHash>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "dao/Connection.h"
#include "dao/Recordset.h"

namespace dao {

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
std::uint64_t newStamp();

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

// The work on the rows that the recordset's files share; each is explained where
// RowSet.cpp defines it.
namespace detail {

void loadTableInfo(SQLite::Database& db, RowSet& rs);
void load(Connection& conn, RowSet& rs, bool first);
int positionOf(RowSet& rs, qint64 id);

// Whether place i holds row `id`; inline, as every read of a row by its mark asks it.
inline bool holds(const RowSet& rs, int i, qint64 id) {
    return i >= 0 && i < static_cast<int>(rs.rows.size()) && rs.rows[i].rowid == id;
}

void flagDeleted(RowSet& rs, int i);
void fetch(Connection& conn, RowSet& rs, int i);
bool requeryChanged(Connection& conn, RowSet& rs);
void removeRow(RowSet& rs, int i);
void insertRow(RowSet& rs, int i, qint64 id);
void catchUp(Connection& conn, RowSet& rs);
void absorb(RowSet& rs, std::uint64_t before);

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

}  // namespace detail

}  // namespace dao
