#pragma once

// Edit > "Вставить": a block of tab-separated cells from the clipboard, as a spreadsheet
// copies a range, written into the table of the active table window. Row i of the
// block overwrites the i-th row of the table or is appended, with run number i; rows
// of the table beyond the block stay as they are. The whole paste is one transaction,
// and all or nothing: a cell that is no number where a number belongs, or rows of
// different widths, refuse the block with a message naming the place.

#include <QList>
#include <QString>
#include <QStringList>

#include "state/TableDescriptions.h"

namespace exchange {

// The block: rows of cells, every row `width` cells wide (cells beyond the last row's
// width dropped, missing ones empty). Rows end at CR LF, at CR and at a lone LF; text
// after the last row end is not part of the block. Refused: more than 16 cells in a
// row or more than 101 rows.
struct PasteBlock {
    QList<QStringList> rows;
    int width = 0;
    bool refused = false;
    // Each row's own number of cells, before the rows were made `width` wide.
    QList<int> cells;
};
PasteBlock ParseBlock(const QString& text);

// The paste target of a data table: its fields in the order the cells fill them and the
// widest block it takes; empty fields for a window that takes none.
struct PasteTarget {
    QStringList fields;
    int maxWidth = 0;
    bool directional = false;
};
using PasteTable = state::PasteTable;
PasteTarget TargetOf(const state::TableDescription& table);

// The command (installed as the main window's "PasteData").
void PasteData();

}  // namespace exchange
