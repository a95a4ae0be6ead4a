#pragma once

// Edit > "Копировать": the active child window goes to the clipboard: the tables as
// tab-separated text laid out as their description says, under the window's caption,
// the views as pictures drawn without their gradient background. The clipboard is
// emptied first; a window that is neither, or any failure on the way, leaves it empty.

#include <QString>

#include "state/State.h"
#include "state/TableDescriptions.h"

namespace dao {
class Recordset;
}
namespace forms {
class DataGrid;
}

namespace exchange {

// The shared recordset whose rows the copy of a table's window walks; nullptr for a
// table not copied from its grid.
RecordsetPtr* CopySource(const state::TableDescription& table);

// The text of a table window: its caption, the grid's caption when there is one, the
// captions of the visible grid columns, then one line per row of `rows` (walked on a
// clone, so nobody's current row moves) with the fields the visible columns show.
// Every cell is followed by a TAB, every line ends with CR LF. Raises dao::Error for a
// visible column whose field the rows lack, std::out_of_range past column 100.
QString TableText(const QString& caption, const forms::DataGrid& grid, const dao::Recordset& rows);

// The extended sensitivity table's text: the caption, a header line and two lines per
// coefficient set (names and amplitudes, then phases) from `rows`, a result set of
// the window's own query.
QString ChuvAllText(const QString& caption, dao::Recordset& rows);

// The command itself (installed as the main window's "mnuEditCopy").
void mnuEditCopy_Click();

}  // namespace exchange
