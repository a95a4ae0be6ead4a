#pragma once

// The export of the chosen views of the open job into a new spreadsheet workbook or
// word-processor document. Each export writes a new file, with a name nobody can
// guess, into a folder of this program run that only the user can open, and hands it
// to the desktop's default program for that kind of file. The file is written whole
// or not at all; a failure to write or to open it is told to the user with the
// file's path and the reason.

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include "exchange/TableLayout.h"

#include "state/TableDescriptions.h"

class QWidget;

namespace exchange {

// The vector diagram's entry text: the diagram's caption.
QString DiagramEntry();

// An entry offered: the table it exports (its description), or the vector diagram
// (nullptr), with the text the dialog shows for it.
struct ExportSource {
    const state::TableDescription* table = nullptr;
    QString text;
};

struct ExportEntry {
    const state::TableDescription* table = nullptr;  // nullptr: the vector diagram
    bool landscape = false;
};

// The entries offered, in the order the dialog adds them: the diagram, then the tables.
const QList<ExportSource>& ExportEntries();

// The table window of an entry: the open one as it stands, else opened as a child of
// the main window (it stays open). nullptr for the diagram and a table not exported.
QWidget* EntryWindow(const state::TableDescription* table);
// The window's caption, and the columns and rows its grid shows, with the captions
// shown there; nothing for a window that shows no table.
TableData WindowTable(const QWidget& window);

// The vector diagram's pages as the print preview makes them on opening: the printer's
// page in its orientation at the screen's resolution, with the legend and stamp, and
// the run list's continuation when it does not fit on the first.
QList<QImage> DiagramPages();

// An existing folder for temporary files, where this program's private folders go:
// the system's temporary folder, or a standard one when that names no folder. Empty
// when there is none; never the root.
QString PrivateTempParent();

// The private folder of this program run (made on first use).
QString ExportFolder();
// A new empty file there with that suffix ("xlsx"); "" and a reason on failure.
QString NewExportFile(const QString& suffix, QString& error);

// The exports themselves; false when nothing was opened (the user was told why).
bool ExportToExcel(const QList<ExportEntry>& entries);
bool ExportToWord(const QList<ExportEntry>& entries);

}  // namespace exchange
