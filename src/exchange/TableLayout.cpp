/*
 * Picks the grid's visible columns, matches each to a field index of the recordset, then copies
 * the rows through those indices. Columns, types and row values keep the same order, so one
 * position serves all three.
 */
#include "exchange/TableLayout.h"

#include <algorithm>

#include "dao/Recordset.h"
#include "forms/DataGrid.h"

namespace exchange {

QList<ShownColumn> ShownColumns(const forms::DataGrid& grid) {
    QList<ShownColumn> shown;
    for (int p = 0; p < grid.Columns().Count(); ++p) {
        const forms::GridColumn& column = grid.Columns()[p];
        if (column.Visible())
            shown.append({p, column.Caption(), column.DataField(), column.Alignment()});
    }
    return shown;
}

TableData ReadTable(const QString& caption, const forms::DataGrid& grid, const dao::Recordset& rows) {
    TableData t;
    t.caption = caption;
    t.columns = ShownColumns(grid);
    std::vector<int> fields;
    for (const ShownColumn& c : t.columns) {
        const int i = rows.FieldIndex(c.field);
        // A field the rows lack stays in the list as a negative index, so the later positions do
        // not shift: its column gets type Text and Null values.
        fields.push_back(i);
        t.types.push_back(i >= 0 ? rows.Type(i) : dao::FieldType::Text);
    }
    // The shared rows as they are, read in order without moving anybody's row.
    t.rows.reserve(static_cast<size_t>(std::max(0, rows.RecordCount())));
    rows.ForEachRow([&](const std::vector<QVariant>& values) {
        std::vector<QVariant>& row = t.rows.emplace_back();
        row.reserve(fields.size());
        for (int i : fields) row.push_back(i >= 0 ? values[static_cast<size_t>(i)] : dao::Null());
    });
    return t;
}

}  // namespace exchange
