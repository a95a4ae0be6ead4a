#pragma once

// What the merge knows of the tables of both files, and how a value read from the other
// file becomes what a field of ours stores.

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

#include "dao/Database.h"
#include "dao/Statement.h"
#include "dao/Types.h"
#include "exchange/MergeSource.h"

namespace exchange::merging {

inline const QString kManualStatus = QStringLiteral("Ручной ввод");

// Identifiers go in brackets: several of ours are words of the SQL language.
QString bracketed(const QString& name);
QString bracketedList(const QStringList& names);

struct ColumnInfo {
    QString name;
    dao::FieldType type;
    QString defaultSql;  // as the schema writes it; empty when there is none
    int size = 0;        // of a text column; 0 when none is declared
};

// The columns of a table, in order; none when the file has no such table.
std::vector<ColumnInfo> columnsOf(dao::Database& db, const QString& table);

// Column names compare without case, as the engine compares them.
class ColumnSet {
public:
    ColumnSet(MergeSource& src, const QString& table) {
        for (const QString& c : src.columns(table)) names_.insert(c.toUpper());
    }
    bool has(const QString& name) const { return names_.contains(name.toUpper()); }
    bool empty() const { return names_.isEmpty(); }

private:
    QSet<QString> names_;
};

// A source date as the program stores it; empty when it is none.
QString storedDate(const QVariant& raw);

// A source value as the target column stores it; one the column cannot hold counts as
// missing, so the column takes its default.
QVariant converted(dao::FieldType type, const QVariant& v);

// Whether a whole-number field of this type holds `whole`.
bool holdsWhole(dao::FieldType type, double whole);

// A key read from the file against a job's key, in the engine's order: numbers by their
// value, texts and bytes after every number.
int compareKey(const dao::Statement::Stored& k, qint64 key);

}  // namespace exchange::merging
