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

namespace dao {
class Statement;
}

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
    // The statement whose current row holds the asked columns from its column 1 on, when
    // the rows are read from a file of this program; null otherwise.
    virtual const dao::Statement* statement() const { return nullptr; }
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

    // The rows of a table in the order they are stored, where the columns `equal` hold
    // `values` and `key` is not Null: a merge reads each table once, front to back, beside
    // the jobs in key order, as long as it finds each job's rows together. The key follows
    // the asked columns. Null when the file cannot be read so.
    virtual std::unique_ptr<SourceRows> rowsInKeyOrder(const QString& /*table*/,
                                                       const QStringList& /*columns*/,
                                                       const QString& /*key*/,
                                                       const QStringList& /*equal*/,
                                                       const dao::Params& /*values*/) {
        return nullptr;
    }
};

// A file of this program, opened read-only.
std::unique_ptr<MergeSource> DatabaseSource(std::shared_ptr<dao::Database> db);

// Rows held in memory, for a file read whole. Equality follows the engine: numbers by
// value, texts without regard to case.
// A file of the old engine holds millions of values, most of them numbers: they are kept
// in sixteen bytes each, row after row, and become variants only when asked for.
class MemoryTable {
public:
    QString name;
    QStringList columns;
    std::vector<dao::FieldType> types;  // of the columns, where known

    MemoryTable() = default;
    MemoryTable(QString name, QStringList columns, std::vector<dao::FieldType> types,
                const std::vector<std::vector<QVariant>>& rows = {});

    size_t rowCount() const {
        return columns.isEmpty() ? 0 : cells_.size() / static_cast<size_t>(columns.size());
    }
    QVariant value(size_t row, int column) const {
        return valueOf(
            cells_[row * static_cast<size_t>(columns.size()) + static_cast<size_t>(column)]);
    }
    std::vector<QVariant> row(size_t row) const;

    // A row is made by appending one value for each column, in order.
    void reserve(size_t rows) { cells_.reserve(rows * static_cast<size_t>(columns.size())); }
    void appendNull() { cells_.push_back({Cell::Null, {}}); }
    void appendInteger(qint64 v) { cells_.push_back({Cell::Integer, {.integer = v}}); }
    void appendReal(double v) { cells_.push_back({Cell::Real, {.real = v}}); }
    void appendBool(bool v) { cells_.push_back({v ? Cell::True : Cell::False, {}}); }
    void append(const QVariant& v);

private:
    struct Cell {
        enum Kind : quint8 { Null, Integer, Real, False, True, Other } kind;
        union {
            qint64 integer;
            double real;
            size_t other;  // in others_
        };
    };
    QVariant valueOf(const Cell& c) const {
        switch (c.kind) {
            case Cell::Null:
                return {};
            case Cell::Integer:
                return QVariant(c.integer);
            case Cell::Real:
                return QVariant(c.real);
            case Cell::False:
                return QVariant(false);
            case Cell::True:
                return QVariant(true);
            case Cell::Other:
                break;
        }
        return others_[c.other];
    }
    std::vector<Cell> cells_;
    std::vector<QVariant> others_;  // texts, dates, bytes
};
std::unique_ptr<MergeSource> MemorySource(std::vector<MemoryTable> tables);

}  // namespace exchange
