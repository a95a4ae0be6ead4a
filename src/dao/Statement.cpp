#include "dao/Statement.h"

#include <sqlite3.h>

#include "dao/Connection.h"
#include "dao/Database.h"
#include "dao/JetSql.h"

namespace dao {

// The engine's statement itself, lent by the connection: rows are copied by the hundred
// thousand through it, and a wrapper's checks and shared handles for every value would
// cost more than the engine's own work.
struct Statement::Impl {
    Impl(Connection& conn, const QString& sql)
        : conn(conn),
          db(conn.get().getHandle()),
          sql(sql),
          text(jet::Translate(sql)),
          lentIn(conn.generation),
          st(conn.lendEngine(text)) {}
    ~Impl() { conn.takeBackEngine(text, std::move(st), lentIn); }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    // The engine's failure `rc` as the wrapper raises it, for Raise and RaiseWrite.
    [[noreturn]] void fail(int rc) const { throw SQLite::Exception(db, rc); }

    Connection& conn;
    sqlite3* db;
    QString sql, text;  // as the caller wrote it, and in the engine's dialect
    unsigned lentIn;
    EngineStatement st;
};

Statement::Statement(Database& db, const QString& sql) : conn_(db.connection()) {
    try {
        d_ = std::make_unique<Impl>(*conn_, sql);
    } catch (const std::exception& e) {
        Raise(e, sql);
    }
}

Statement::~Statement() = default;

void Statement::Reset(const Params& params) {
    // A failed step reports its error again on reset; it was raised already.
    sqlite3_reset(d_->st.get());
    sqlite3_clear_bindings(d_->st.get());
    for (size_t i = 0; i < params.size(); ++i) Bind(static_cast<int>(i) + 1, params[i]);
}

void Statement::Bind(int index, const QVariant& value) {
    const Bound b = Bound::of(value);
    switch (b.kind) {
        case Bound::Null:
            return bindNull(index);
        case Bound::Integer:
            return bindInteger(index, b.integer);
        case Bound::Real:
            return bindReal(index, b.real);
        case Bound::Text:
            return BindUtf8(index, b.data.constData(), static_cast<int>(b.data.size()));
        case Bound::Bytes:
            return BindBytes(index, b.data.constData(), static_cast<int>(b.data.size()));
    }
}

void Statement::raiseBind(int rc) const {
    try {
        d_->fail(rc);
    } catch (const std::exception& e) {
        Raise(e, d_->sql);
    }
}

void Statement::bindNull(int index) {
    if (const int rc = sqlite3_bind_null(d_->st.get(), index); rc != SQLITE_OK) raiseBind(rc);
}

void Statement::bindReal(int index, double value) {
    if (const int rc = sqlite3_bind_double(d_->st.get(), index, value); rc != SQLITE_OK)
        raiseBind(rc);
}

void Statement::bindInteger(int index, qint64 value) {
    if (const int rc = sqlite3_bind_int64(d_->st.get(), index, value); rc != SQLITE_OK)
        raiseBind(rc);
}

void Statement::BindUtf8(int index, const char* utf8, int bytes) {
    // The engine keeps a copy: the text may go with the source's next row.
    if (const int rc = sqlite3_bind_text(d_->st.get(), index, utf8, bytes, SQLITE_TRANSIENT);
        rc != SQLITE_OK)
        raiseBind(rc);
}

void Statement::BindBytes(int index, const void* data, int bytes) {
    if (const int rc = sqlite3_bind_blob(d_->st.get(), index, data, bytes, SQLITE_TRANSIENT);
        rc != SQLITE_OK)
        raiseBind(rc);
}

Cell CellOf(const QVariant& v, QByteArray& data) {
    Bound b = Bound::of(v);
    Cell c;
    switch (b.kind) {
        case Bound::Null:
            break;
        case Bound::Integer:
            c.kind = Cell::Integer;
            c.integer = b.integer;
            break;
        case Bound::Real:
            c.kind = Cell::Real;
            c.real = b.real;
            break;
        case Bound::Text:
        case Bound::Bytes:
            c.kind = b.kind == Bound::Text ? Cell::Text : Cell::Bytes;
            data = std::move(b.data);
            c.data = data.constData();
            c.bytes = static_cast<int>(data.size());
            break;
    }
    return c;
}

void Statement::BindRows(int index, const RowBlock& block) {
    if (const int rc = sqlite3_bind_pointer(d_->st.get(), index, const_cast<RowBlock*>(&block),
                                            kRowBlockType, nullptr);
        rc != SQLITE_OK)
        raiseBind(rc);
}

bool Statement::Step() {
    const int rc = sqlite3_step(d_->st.get());
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    try {
        d_->fail(rc);
    } catch (const std::exception& e) {
        RaiseWrite(*conn_, e, d_->sql);
    }
}

int Statement::Exec() {
    conn_->guardWrite();
    sqlite3_stmt* st = d_->st.get();
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_DONE) {
        try {
            if (rc == SQLITE_ROW)
                throw SQLite::Exception("exec() does not expect results. Use executeStep.");
            d_->fail(rc);
        } catch (const std::exception& e) {
            sqlite3_reset(st);
            conn_->changes.announce();
            RaiseWrite(*conn_, e, d_->sql);
        }
    }
    const int changed = sqlite3_changes(d_->db);
    sqlite3_reset(st);
    // The engine logged the rows; observers hear of them once the statement is done.
    conn_->changes.announce();
    return changed;
}

int Statement::ColumnCount() const { return sqlite3_column_count(d_->st.get()); }

QVariant Statement::Value(int column) const {
    sqlite3_stmt* st = d_->st.get();
    switch (sqlite3_column_type(st, column)) {
        case SQLITE_INTEGER:
            return QVariant(static_cast<qlonglong>(sqlite3_column_int64(st, column)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(st, column));
        case SQLITE_TEXT: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
            return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(st, column)));
        }
        case SQLITE_BLOB: {
            const auto* blob = static_cast<const char*>(sqlite3_column_blob(st, column));
            return QVariant(QByteArray(blob, sqlite3_column_bytes(st, column)));
        }
        default:
            return QVariant();
    }
}

qint64 Statement::LastInsertId() const { return sqlite3_last_insert_rowid(d_->db); }

Statement::Stored Statement::Peek(int column) const {
    // The value itself, asked once: each column call of the engine's looks the column up
    // again. A connection is used by one thread, so the value needs no protection.
    sqlite3_value* v = sqlite3_column_value(d_->st.get(), column);
    switch (sqlite3_value_type(v)) {
        case SQLITE_INTEGER:
            return {Stored::Integer, sqlite3_value_int64(v), 0, nullptr, 0};
        case SQLITE_FLOAT:
            return {Stored::Real, 0, sqlite3_value_double(v), nullptr, 0};
        case SQLITE_TEXT: {
            const unsigned char* text = sqlite3_value_text(v);
            return {Stored::Text, 0, 0, text, sqlite3_value_bytes(v)};
        }
        case SQLITE_BLOB: {
            const void* blob = sqlite3_value_blob(v);
            return {Stored::Bytes, 0, 0, blob, sqlite3_value_bytes(v)};
        }
        default:
            return {};
    }
}

}  // namespace dao
