#pragma once

// Internal to the engine layer: the SQLite connection shared by a database and
// its recordsets, and the value binding both use.

#include <SQLiteCpp/SQLiteCpp.h>

#include <QHash>
#include <QString>
#include <QVariant>
#include <memory>

#include "dao/Changes.h"
#include "dao/Types.h"

namespace dao {

struct Connection {
    std::unique_ptr<SQLite::Database> db;
    QString path;
    bool readOnly = false;
    ChangeHub changes;

    // Prepared statements the recordsets reuse for their writes; they must go
    // before the connection does.
    QHash<QString, std::shared_ptr<SQLite::Statement>> statements;

    SQLite::Database& get() {
        if (!db) throw Error(QStringLiteral("База данных закрыта."));
        return *db;
    }
    SQLite::Statement& prepared(const QString& sql) { return *preparedPtr(sql); }
    std::shared_ptr<SQLite::Statement> preparedPtr(const QString& sql) {
        auto it = statements.find(sql);
        if (it == statements.end())
            it = statements.insert(sql, std::make_shared<SQLite::Statement>(get(), sql.toStdString()));
        (*it)->reset();
        (*it)->clearBindings();
        return *it;
    }
    void close() {
        statements.clear();
        db.reset();
    }
};

void Bind(SQLite::Statement& st, int index, const QVariant& v);
void BindAll(SQLite::Statement& st, const Params& params);
QVariant ColumnValue(SQLite::Statement& st, int i);
// Wraps an engine failure with the SQL text it came from.
[[noreturn]] void Raise(const std::exception& e, const QString& sql);
// The Russian sentence for an engine result code: what is wrong and what to do.
QString EngineSentence(int code, const QString& engineText);
// Raises the failure of code `code`: the sentence, then the engine's text and the SQL.
[[noreturn]] void RaiseEngine(int code, const QString& engineText, const QString& sql);

}  // namespace dao
