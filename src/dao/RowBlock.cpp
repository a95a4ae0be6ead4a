// The table kv_rows(?): the rows of a RowBlock bound to a statement, read by the engine
// as any table is, so that a copy of many rows hands its values over without a bind for
// every one of them.

#include <sqlite3.h>

#include <string>

#include "dao/Connection.h"
#include "dao/Statement.h"

namespace dao {

namespace {

struct BlockTable {
    sqlite3_vtab base{};
};

struct BlockCursor {
    sqlite3_vtab_cursor base{};
    const RowBlock* block = nullptr;
    int row = 0;
};

constexpr int kBlockArgument = RowBlock::kColumns;  // the hidden column the block is given to

int connect(sqlite3* db, void*, int, const char* const*, sqlite3_vtab** table, char**) {
    std::string sql = "CREATE TABLE x(";
    for (int i = 0; i < RowBlock::kColumns; ++i) sql += 'c' + std::to_string(i) + ',';
    sql += "block HIDDEN)";
    if (const int rc = sqlite3_declare_vtab(db, sql.c_str()); rc != SQLITE_OK) return rc;
    *table = &(new BlockTable)->base;
    return SQLITE_OK;
}

int disconnect(sqlite3_vtab* table) {
    delete reinterpret_cast<BlockTable*>(table);
    return SQLITE_OK;
}

// Only a block given as the argument makes rows: without one the table cannot be read.
int bestIndex(sqlite3_vtab*, sqlite3_index_info* info) {
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& c = info->aConstraint[i];
        if (c.iColumn == kBlockArgument && c.op == SQLITE_INDEX_CONSTRAINT_EQ && c.usable) {
            info->aConstraintUsage[i].argvIndex = 1;
            info->aConstraintUsage[i].omit = 1;
            info->estimatedCost = 10;
            info->estimatedRows = 10;
            return SQLITE_OK;
        }
    }
    return SQLITE_CONSTRAINT;
}

int open(sqlite3_vtab*, sqlite3_vtab_cursor** cursor) {
    *cursor = &(new BlockCursor)->base;
    return SQLITE_OK;
}

int close(sqlite3_vtab_cursor* cursor) {
    delete reinterpret_cast<BlockCursor*>(cursor);
    return SQLITE_OK;
}

int filter(sqlite3_vtab_cursor* cursor, int, const char*, int argc, sqlite3_value** argv) {
    auto* c = reinterpret_cast<BlockCursor*>(cursor);
    c->block = argc > 0
                   ? static_cast<const RowBlock*>(sqlite3_value_pointer(argv[0], kRowBlockType))
                   : nullptr;
    c->row = 0;
    return SQLITE_OK;
}

int next(sqlite3_vtab_cursor* cursor) {
    ++reinterpret_cast<BlockCursor*>(cursor)->row;
    return SQLITE_OK;
}

int eof(sqlite3_vtab_cursor* cursor) {
    const auto* c = reinterpret_cast<BlockCursor*>(cursor);
    return !c->block || c->row >= c->block->rows;
}

int column(sqlite3_vtab_cursor* cursor, sqlite3_context* ctx, int i) {
    const auto* c = reinterpret_cast<BlockCursor*>(cursor);
    if (i >= c->block->columns) {
        sqlite3_result_null(ctx);
        return SQLITE_OK;
    }
    const Cell& v = c->block->cells[static_cast<size_t>(c->row) * c->block->columns + i];
    switch (v.kind) {
        case Cell::Null:
            sqlite3_result_null(ctx);
            break;
        case Cell::Integer:
            sqlite3_result_int64(ctx, v.integer);
            break;
        case Cell::Real:
            sqlite3_result_double(ctx, v.real);
            break;
        case Cell::Text:
            sqlite3_result_text(ctx, v.data, v.bytes, SQLITE_STATIC);
            break;
        case Cell::Bytes:
            sqlite3_result_blob(ctx, v.data, v.bytes, SQLITE_STATIC);
            break;
    }
    return SQLITE_OK;
}

int rowid(sqlite3_vtab_cursor* cursor, sqlite3_int64* id) {
    *id = reinterpret_cast<BlockCursor*>(cursor)->row;
    return SQLITE_OK;
}

// Eponymous only (no xCreate): the table is there on every connection and in no schema.
sqlite3_module blockModule() {
    sqlite3_module m{};
    m.xConnect = connect;
    m.xBestIndex = bestIndex;
    m.xDisconnect = disconnect;
    m.xDestroy = disconnect;
    m.xOpen = open;
    m.xClose = close;
    m.xFilter = filter;
    m.xNext = next;
    m.xEof = eof;
    m.xColumn = column;
    m.xRowid = rowid;
    return m;
}

}  // namespace

void RegisterRowBlocks(sqlite3* db) {
    static const sqlite3_module module = blockModule();
    sqlite3_create_module_v2(db, "kv_rows", &module, nullptr, nullptr);
}

}  // namespace dao
