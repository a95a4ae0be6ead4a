#include "dao/Statement.h"

#include <sqlite3.h>

#include <cstring>
#include <string>

#include "dao/Connection.h"
#include "dao/Database.h"
#include "dao/JetSql.h"

namespace dao {

struct Statement::Impl {
    Impl(Connection& conn, const QString& sql) : sql(sql), st(conn, jet::Translate(sql)) {}
    QString sql;
    Lease st;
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
    try {
        // A failed step reports its error again on reset; it was raised already.
        d_->st->tryReset();
        d_->st->clearBindings();
        BindAll(*d_->st, params);
    } catch (const std::exception& e) {
        Raise(e, d_->sql);
    }
}

void Statement::Bind(int index, const QVariant& value) {
    try {
        dao::Bind(*d_->st, index, value);
    } catch (const std::exception& e) {
        Raise(e, d_->sql);
    }
}

void Statement::bindReal(int index, double value) {
    try {
        d_->st->bind(index, value);
    } catch (const std::exception& e) {
        Raise(e, d_->sql);
    }
}

void Statement::bindInteger(int index, qint64 value) {
    try {
        d_->st->bind(index, static_cast<int64_t>(value));
    } catch (const std::exception& e) {
        Raise(e, d_->sql);
    }
}

bool Statement::Step() {
    try {
        return d_->st->executeStep();
    } catch (const std::exception& e) {
        RaiseWrite(*conn_, e, d_->sql);
    }
}

int Statement::Exec() {
    int changed = 0;
    conn_->guardWrite();
    try {
        changed = d_->st->exec();
        d_->st->tryReset();
    } catch (const std::exception& e) {
        d_->st->tryReset();
        conn_->changes.announce();
        RaiseWrite(*conn_, e, d_->sql);
    }
    // The engine logged the rows; observers hear of them once the statement is done.
    conn_->changes.announce();
    return changed;
}

int Statement::ColumnCount() const { return d_->st->getColumnCount(); }

QVariant Statement::Value(int column) const { return ColumnValue(*d_->st, column); }

qint64 Statement::LastInsertId() const { return conn_->get().getLastInsertRowid(); }

Statement::Stored Statement::Peek(int column) const {
    const SQLite::Column c = d_->st->getColumn(column);
    switch (c.getType()) {
        case SQLITE_INTEGER:
            return {Stored::Integer, c.getInt64(), 0, nullptr, 0};
        case SQLITE_FLOAT:
            return {Stored::Real, 0, c.getDouble(), nullptr, 0};
        case SQLITE_TEXT: {
            const char* text = c.getText();
            return {Stored::Text, 0, 0, text, c.getBytes()};
        }
        case SQLITE_BLOB: {
            const void* blob = c.getBlob();
            return {Stored::Bytes, 0, 0, blob, c.getBytes()};
        }
        default:
            return {};
    }
}

void Statement::BindUtf8(int index, const char* utf8, int bytes) {
    try {
        // The engine's own text ends in a zero byte; one that holds zeros goes by its size.
        if (std::strlen(utf8) == static_cast<size_t>(bytes))
            d_->st->bind(index, utf8);
        else
            d_->st->bind(index, std::string(utf8, static_cast<size_t>(bytes)));
    } catch (const std::exception& e) {
        Raise(e, d_->sql);
    }
}

void Statement::BindBytes(int index, const void* data, int bytes) {
    try {
        d_->st->bind(index, data, bytes);
    } catch (const std::exception& e) {
        Raise(e, d_->sql);
    }
}

}  // namespace dao
