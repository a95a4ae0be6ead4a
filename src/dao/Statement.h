#pragma once

#include <QString>
#include <QVariant>
#include <memory>
#include <type_traits>

#include "dao/Types.h"

namespace dao {

class Database;
struct Connection;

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

private:
    void bindReal(int index, double value);
    void bindInteger(int index, qint64 value);

    std::shared_ptr<Connection> conn_;
    struct Impl;
    std::unique_ptr<Impl> d_;
};

}  // namespace dao
