#include "exchange/TableLayout.h"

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
        fields.push_back(i);
        t.types.push_back(i >= 0 ? rows.Type(i) : dao::FieldType::Text);
    }
    const std::unique_ptr<dao::Recordset> clone = rows.Clone();
    if (clone->RecordCount() == 0) return t;
    for (clone->MoveFirst(); !clone->Eof(); clone->MoveNext()) {
        std::vector<QVariant> row;
        row.reserve(fields.size());
        for (int i : fields) row.push_back(i >= 0 ? clone->Value(i) : dao::Null());
        t.rows.push_back(std::move(row));
    }
    return t;
}

}  // namespace exchange
