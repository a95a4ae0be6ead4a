#pragma once

// Writing a computed table over its stored rows: only the rows that differ are written,
// so the windows that follow the table read and repaint only those.

#include <QString>
#include <QStringList>
#include <cstddef>
#include <functional>
#include <vector>

#include "dao/Types.h"

namespace dao {
class Database;
class Statement;
}  // namespace dao

namespace calc {

// The rows a table is to hold, in order. `bind` binds row k's values from '?' number
// `first` on, in column order; `same` says whether the stored row a statement stands on
// (its row id first, then the columns in order) already holds row k.
struct RowSource {
    std::size_t count = 0;
    std::function<void(dao::Statement&, int first, std::size_t k)> bind;
    std::function<bool(const dao::Statement&, std::size_t k)> same;
};

// Makes `table` hold the rows in this order, read in the order they were added: the k-th
// stored row is made the k-th one, rows past the last go, and rows beyond the stored ones
// are added after them. The caller holds the transaction.
void RewriteRows(dao::Database& db, const QString& table, const QStringList& columns, const RowSource& rows);

// The same for rows given as values: numbers are compared as numbers (the engine may keep
// a whole real as an integer), texts as they are, Null with Null.
void RewriteRows(dao::Database& db, const QString& table, const QStringList& columns,
                 const std::vector<dao::Params>& rows);

}  // namespace calc
