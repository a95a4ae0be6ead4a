#pragma once

// A table window as the copy and the exports lay it out: the grid's visible columns in
// their order, and the rows of the window's data read on a clone with their types, so
// nobody's current row moves.

#include <QList>
#include <QString>
#include <QVariant>
#include <vector>

#include "dao/Types.h"

namespace dao {
class Recordset;
}
namespace forms {
class DataGrid;
}

namespace exchange {

struct ShownColumn {
    int index = 0;  // place among all the grid's columns
    QString caption;
    QString field;
    int alignment = 0;  // forms::dbgLeft … dbgGeneral
};

// The grid's visible columns, in display order.
QList<ShownColumn> ShownColumns(const forms::DataGrid& grid);

struct TableData {
    QString caption;
    QList<ShownColumn> columns;
    // Per column: the field's type; Text where the rows have no such field.
    std::vector<dao::FieldType> types;
    // Per row, per column: the stored value; Null where the rows have no such field
    // (the grid shows such a column empty too).
    std::vector<std::vector<QVariant>> rows;
};

// Every row of `rows`, whatever its current position.
TableData ReadTable(const QString& caption, const forms::DataGrid& grid, const dao::Recordset& rows);

}  // namespace exchange
