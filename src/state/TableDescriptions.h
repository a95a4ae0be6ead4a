#pragma once

// Each table of the job, and each drawing window, described once: what its window is
// called and keyed by, where its rows live, which columns it shows, and how it prints,
// pastes, copies and exports. The table windows, the copy, the paste, the export, the
// print and the chart read these descriptions; nobody recognises a window by its caption.

#include <QString>
#include <QStringList>
#include <vector>

#include "state/State.h"

namespace state {

struct Column {
    QString header;
    QString field;
    QString format;  // number format; empty: as typed
};

// The rows a table's report reads.
enum class ReportRows {
    None,             // the table prints no report
    KeyAndDirection,  // the open job's rows of the current direction, both bound
    Key,              // the open job's rows, the key bound
    Whole,            // a scratch table, all of it
    PerPoint,         // one value per point: the shared report handed its query and title
    Shown,            // the window's own query, exactly as it holds it
};

// The calculation that brings a scratch table up to date before its report reads it.
enum class Calculation { None, Prirar, PrirarMax, Corelation };

struct ReportRule {
    QString report;  // the report's name
    QString sql;     // with ? for what `rows` binds; empty for PerPoint and Shown
    ReportRows rows = ReportRows::None;
    Calculation calculation = Calculation::None;
};

// The table a block of pasted cells goes into.
enum class PasteTable { None, Vectors, Mode, Gruz, Speed, LowFreq, HighFreq };

// How many cells a row of a pasted block may have.
enum class PasteWidth {
    Fields,       // one per field
    Points,       // one per point in use
    TwoPerPoint,  // amplitude and phase per point in use
};

struct PasteRule {
    PasteTable table = PasteTable::None;
    QStringList fields;  // in the order a row's cells fill them
    PasteWidth width = PasteWidth::Fields;
};

// How Edit > Copy lays a table out: the grid's visible columns over the shared
// recordset, or the sensitivities' two lines per row over the window's own query.
enum class CopyLayout { None, Grid, Sensitivities };

struct TableDescription {
    QString caption;     // the window's caption (without a view's word); the export's entry
    QString view;        // the word in brackets after the caption, for a table with views
    QString name;        // the window's object name: the frame switches commands by it
    QString tag;         // key of the saved position
    QString table;       // the database table
    QString gridTitle;   // the grid's title bar
    bool directional;    // one set of rows per measurement direction
    RecordsetPtr* rows;  // the global recordset of the table; nullptr for none
    bool* openFlag;
    std::vector<Column> columns;
    ReportRule report;
    PasteRule paste;
    CopyLayout copy;
    int chartSource;  // the chart's source number (1…4), 0 for a table it never draws
};

extern const TableDescription kTableVectors, kTableMode, kTablePrirar, kTablePrirarMax, kTableGruz,
    kTableChuv, kTableChuvAll, kTableSpeed, kTableLowFreq, kTableHighFreq, kTableCorelation;

// The caption of a table's window in a view, the view's word in brackets after the
// table's caption (empty brackets for no word yet).
QString WindowCaption(const TableDescription& table, const QString& view);
// The caption of the table's window: its caption, with its view's word when it has one.
QString WindowCaption(const TableDescription& table);

// The chart's source: 2 velocities, 3 low-, 4 high-frequency components, else the vectors.
const TableDescription& ChartSource(int source);

// The sheet a drawing window prints and previews as.
enum class Sheet { None, Diagram, ShaftLine, Graphik, Picture };

struct ViewDescription {
    QString caption;
    Sheet sheet;
};

extern const ViewDescription kViewDiagram, kViewLine, kViewGraphik, kViewPicture;

// What File > Print or Print preview was last asked for: a drawing window's sheet, a
// table's report, or nothing. The preview and the export read it.
struct Printed {
    Sheet sheet = Sheet::None;
    const TableDescription* table = nullptr;
};

}  // namespace state

extern state::Printed gPrinted;
