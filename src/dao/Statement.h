#pragma once

#include <QString>
#include <QVariant>
#include <memory>
#include <type_traits>

#include "dao/Types.h"

namespace dao {

class Database;
struct Connection;

// A value handed to the engine among many: a number, or where a text (UTF-8) or bytes lie.
struct Cell {
    enum Kind : quint8 { Null, Integer, Real, Text, Bytes } kind = Null;
    int bytes = 0;  // of a text or bytes
    union {
        qint64 integer = 0;
        double real;
        const char* data;
    };
};

// A variant as Statement::Bind hands it to the engine; a text's UTF-8 or the bytes are put
// in `data`, which the cell then points to.
Cell CellOf(const QVariant& v, QByteArray& data);

// Rows of cells, one row after another, read by a statement as the table kv_rows(?) with
// the columns c0, c1, … (up to kColumns): "INSERT INTO t (…) SELECT c0, c1, … FROM
// kv_rows(?)" writes them all in one run, without a bind for every value. The cells, and
// the texts they point to, stay as they are until that run has ended.
struct RowBlock {
    static constexpr int kColumns = 128;
    const Cell* cells = nullptr;
    int columns = 0;
    int rows = 0;
};

// One SQL text prepared once and run for many rows: bulk reads and writes that a
// recordset per row would make slow. Values are always bound by position.
class Statement {
public:
    Statement(Database& db, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Starts the statement afresh with these values (1-based '?' order).
    void Reset(const Params& params = {});
    void Bind(int index, const QVariant& value);
    // A number bound as it is: no variant between, as rows are written by the hundred.
    template <typename T>
    requires std::is_arithmetic_v<T>
    void Bind(int index, T value) {
        if constexpr (std::is_floating_point_v<T>)
            bindReal(index, static_cast<double>(value));
        else
            bindInteger(index, static_cast<qint64>(value));
    }

    // The next row of a query; false when there is none left.
    bool Step();
    // Runs a statement that returns no rows; the number of rows it changed. The
    // statement is then ready for the next values (those not bound again stay).
    int Exec();

    int ColumnCount() const;
    // The value as stored (integer, real, text, bytes), Null as the empty variant.
    QVariant Value(int column) const;

    // Key of the last row inserted on this statement's connection.
    qint64 LastInsertId() const;

    // A column of the current row as the engine holds it, for code that copies rows by the
    // hundred thousand without a variant between: its kind, its number, its text (UTF-8)
    // or bytes, which stay valid until the next step.
    struct Stored {
        enum Kind { Null, Integer, Real, Text, Bytes } kind = Null;
        qint64 integer = 0;
        double real = 0;
        const void* data = nullptr;
        int bytes = 0;
    };
    Stored Peek(int column) const;
    void BindUtf8(int index, const char* utf8, int bytes);
    void BindBytes(int index, const void* data, int bytes);
    // The rows that kv_rows(?) yields at this place; `block` outlives the run.
    void BindRows(int index, const RowBlock& block);

private:
    void bindNull(int index);
    void bindReal(int index, double value);
    void bindInteger(int index, qint64 value);
    [[noreturn]] void raiseBind(int rc) const;

    std::shared_ptr<Connection> conn_;
    struct Impl;
    std::unique_ptr<Impl> d_;
};

}  // namespace dao
