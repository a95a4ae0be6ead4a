#pragma once

// What the merge reads from the file it merges: the columns of a table and its rows, as
// typed values (a number, a text, a date, bytes, Null). A file of this program and a
// file of the old engine both come through this, so the merge is one and the same for
// either.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

#include "dao/Database.h"
#include "dao/Types.h"

namespace exchange {

// The rows of one table, some of its columns, where other columns equal given values,
// in the order the file keeps them. start() (again) begins a new pass.
class SourceRows {
public:
    virtual ~SourceRows() = default;
    // One value for each of the columns the rows were asked for with `equal`.
    virtual void start(const dao::Params& equal) = 0;
    virtual bool next() = 0;
    // The value of the i-th asked column in the current row.
    virtual QVariant value(int column) const = 0;
    // Lets go of what the pass holds (a statement half-run, say).
    virtual void stop() {}
};

class MergeSource {
public:
    virtual ~MergeSource() = default;
    // The table's column names in their order; none when there is no such table.
    virtual QStringList columns(const QString& table) = 0;
    // Names compare without case. Every column named must be among columns(table).
    virtual std::unique_ptr<SourceRows> rows(const QString& table, const QStringList& columns,
                                             const QStringList& equal = {}) = 0;
    virtual void close() {}
};

// A file of this program, opened read-only.
std::unique_ptr<MergeSource> DatabaseSource(std::shared_ptr<dao::Database> db);

// Rows held in memory, for a file read whole. Equality follows the engine: numbers by
// value, texts without regard to case.
struct MemoryTable {
    QString name;
    QStringList columns;
    std::vector<dao::FieldType> types;  // of the columns, where known
    std::vector<std::vector<QVariant>> rows;
};
std::unique_ptr<MergeSource> MemorySource(std::vector<MemoryTable> tables);

}  // namespace exchange
