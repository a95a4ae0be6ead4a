/*
 * Turns the active child window into clipboard text, or lets the window place its own picture
 * there. The command handler empties the clipboard, offers the window the picture route, and
 * otherwise picks a text builder by the copy layout in the window's table description. One builder
 * walks a clone of a shared recordset under the grid's visible columns; the other walks a freshly
 * opened result set with a fixed set of fields. Both return the whole text before anything is set,
 * so an exception halfway never leaves a partial table on the clipboard.
 */
#include "exchange/Copy.h"

#include <stdexcept>

#include "dao/Recordset.h"
#include "exchange/TableLayout.h"
#include "forms/Clipboard.h"
#include "forms/DataControl.h"
#include "forms/DataGrid.h"
#include "forms/RecordsetModel.h"
#include "shell/ChildWindow.h"
#include "shell/MainWindow.h"

namespace exchange {

namespace {

const QString kEol = QStringLiteral("\r\n");
const QChar kTab = u'\t';
// Valid column indexes run from 0 to 100; index 101 makes TableText throw.
constexpr int kFieldSlots = 101;

QString valueText(const dao::Recordset& rows, const QString& field) {
    return forms::cellEditText(rows.Value(field), rows.Type(field));
}

}  // namespace

// The result points at the shared pointer itself, which may still be empty, so a caller tests both
// levels before dereferencing twice.
RecordsetPtr* CopySource(const state::TableDescription& table) {
    return table.copy == state::CopyLayout::Grid ? table.rows : nullptr;
}

QString TableText(const QString& caption, const forms::DataGrid& grid, const dao::Recordset& rows) {
    QString text = caption + kEol;
    if (!grid.Caption().isEmpty()) text += grid.Caption() + kEol;
    const QList<ShownColumn> shown = ShownColumns(grid);
    for (const ShownColumn& column : shown) {
        // The test is on the column's own index, not on how many columns are shown, so a single
        // visible column with index 101 is enough to throw.
        if (column.index >= kFieldSlots)
            throw std::out_of_range("grid column beyond the copy's field list");
        text += column.caption + kTab;
    }
    text += kEol;
    // A clone: the window's row and the shared recordset's record stay where they are.
    const std::unique_ptr<dao::Recordset> clone = rows.Clone();
    if (clone->RecordCount() != 0) {
        for (clone->MoveFirst(); !clone->Eof(); clone->MoveNext()) {
            for (const ShownColumn& column : shown) text += valueText(*clone, column.field) + kTab;
            text += kEol;
        }
    }
    return text;
}

// Moves the cursor of `rows` itself and leaves it at the end, so pass a recordset whose position
// nobody relies on.
QString ChuvAllText(const QString& caption, dao::Recordset& rows) {
    QString text = caption + kEol;
    static const char16_t* const heads[] = {u"Дата", u"Станция", u"Агрегат", u"Тип", u"Описание",
                                            u"Специалист", u"Плоскость уст.", u"Направление"};
    for (const char16_t* h : heads) text += QString::fromUtf16(h) + kTab;
    for (int i = 1; i <= 8; ++i) text += QStringLiteral("А\tФ\t");
    text += QStringLiteral("Статус") + kEol;
    if (rows.RecordCount() == 0) return text;
    // Same order as the first eight heads; change both lists together or values land under the
    // wrong caption.
    static const char* const fields[] = {"Date", "Stancia", "Agregat", "TypeAgr",
                                         "Remark", "Men", "P", "Direction"};
    for (rows.MoveFirst(); !rows.Eof(); rows.MoveNext()) {
        QString first, second;
        for (const char* f : fields) {
            first += valueText(rows, QString::fromLatin1(f)) + kTab;
            second += kTab;
        }
        // Each set takes two columns: Name3 goes to column 13 (8 + 2 * 2 + 1) with a blank after
        // it, and A3 and F3 sit below in columns 13 and 14. Status follows in column 25, on the
        // first line only.
        for (int i = 1; i <= 8; ++i) {
            const QString n = QString::number(i);
            first += valueText(rows, QStringLiteral("Name") + n) + kTab + kTab;
            second += valueText(rows, QStringLiteral("A") + n) + kTab +
                      valueText(rows, QStringLiteral("F") + n) + kTab;
        }
        text += first + valueText(rows, QStringLiteral("Status")) + kEol + second + kEol;
    }
    return text;
}

void mnuEditCopy_Click() {
    forms::clipboard().Clear();
    shell::MainWindow* m = shell::Main();
    QWidget* child = m ? m->CurrentChild() : nullptr;
    if (!child) return;
    const QString caption = child->windowTitle();
    // Whatever fails, the command says nothing and the clipboard keeps what it has.
    try {
        // The drawing windows copy their pictures themselves; the table windows are
        // laid out as their table's description says.
        shell::ChildWindow* c = shell::AsChildWindow(child);
        if (!c || c->CopyPicture()) return;
        const state::TableDescription* table = c->Table();
        if (!table) return;
        if (table->copy == state::CopyLayout::Sensitivities) {
            const forms::DataControl* data = c->Data();
            if (!data || !gDB) return;
            // Replaces whatever the shared rsTemp held; the query is run anew, so the walk does
            // not move the data control's own rows.
            rsTemp = gDB->OpenRecordset(data->RecordSource(), data->RecordSourceParams());
            const QString text = ChuvAllText(caption, *rsTemp);
            forms::clipboard().SetText(text);
            return;
        }
        RecordsetPtr* source = CopySource(*table);
        const forms::DataGrid* grid = c->Grid();
        if (!source || !*source || !grid) return;
        const QString text = TableText(caption, *grid, **source);
        forms::clipboard().SetText(text);
    } catch (...) {
    }
}

}  // namespace exchange
