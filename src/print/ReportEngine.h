#pragma once

// Produces the pages of a report: the rows it prints (a snapshot read once), the page
// plan (worked out before the first page is drawn, so "%P" is known on every page),
// and the drawing of one page onto a canvas in twips.

#include <QDateTime>
#include <QSize>
#include <QString>
#include <QStringList>
#include <vector>

#include "dao/Types.h"
#include "print/ReportCanvas.h"
#include "print/ReportDesign.h"

class QPagedPaintDevice;

namespace dao {
class Database;
}

namespace print {

// The rows of a report, read once and kept: the report reads no database while it
// draws its pages.
struct ReportData {
    QStringList fields;
    std::vector<dao::FieldType> types;
    std::vector<std::vector<QVariant>> rows;

    int fieldIndex(const QString& name) const;  // -1 when absent (case-insensitive)
};

// Opens the query with its bound values, reads every row and closes it again, also
// when reading fails. Raises dao::Error.
ReportData ReadReportData(dao::Database& db, const QString& sql, const dao::Params& params = {});

// One page of the plan: the report header on the first page only, then the page header,
// `rowCount` detail rows from `firstRow`, and the page footer at the bottom.
struct PagePlan {
    bool reportHeader = false;
    int firstRow = 0;
    int rowCount = 0;
};

// Splits `rows` detail rows onto pages whose printable height (paper height less the
// top and bottom margins) is `bodyHeight` twips. Always at least one page, and at least
// one row on every page that has rows, however small the page.
std::vector<PagePlan> Paginate(const ReportDesign& design, int rows, int bodyHeight);

// How a design goes onto paper: a design wider than the paper (a landscape report on a
// portrait sheet) is drawn smaller, as a whole, rather than cut at the paper's edge.
struct PageSetup {
    double scale = 1.0;
    QSize paper;   // in the design's twips: the real paper divided by the scale
    int body = 0;  // the paper's height less the top and bottom margins
};
PageSetup PageSetupFor(const ReportDesign& design, const QSize& paperTwips);

// A design wider than the paper, where the paper turned is wider, goes on the paper
// turned (a landscape report after the landscape offer was declined), printed and
// previewed alike: its type stays the size it was fitted to, never under 6 pt.
bool TurnsPaper(const ReportDesign& design, const QSize& paperTwips);
QSize PaperFor(const ReportDesign& design, const QSize& paperTwips);

// The paper of a device in twips.
QSize PaperTwips(const QPagedPaintDevice& device);

// The one font of every text box of the detail band, chosen from the widest of its
// values over all rows so that a column prints in one size on every page, and the
// values as text (per detail control, per row).
struct ColumnFonts {
    struct Column {
        int field = -1;  // -1: not a text box, or a field the rows lack
        ReportFont font;
        bool wrap = false;  // a text that breaks over the lines its box holds
        std::vector<QString> texts;
    };
    std::vector<Column> columns;
};
ColumnFonts FitColumns(const ReportDesign& design, const ReportData& data, ReportCanvas& canvas);

// Draws page `page` (1-based) of `pages` onto the canvas, whose origin is the paper's
// top-left corner; the page footer stands at the bottom margin of a paper
// `paperHeight` twips high. `columns` comes from FitColumns for these rows; without it
// the page works them out itself.
void RenderPage(const ReportDesign& design, const ReportData& data, const PagePlan& plan,
                int page, int pages, const QDateTime& now, ReportCanvas& canvas,
                int paperHeight, const ColumnFonts* columns = nullptr);

// Every page onto a paged device (printer or PDF writer). False, with a message fit
// for the user in *error, when the device cannot be drawn on.
bool PrintPages(const ReportDesign& design, const ReportData& data, QPagedPaintDevice& device,
                QString* error = nullptr, const QDateTime& now = QDateTime::currentDateTime());

}  // namespace print

namespace print {

// Every page on the program's printer, without a dialog. A failure is told to the user
// in a message box ("Печать"); the result is whether the pages went out.
bool PrintReport(const ReportDesign& design, const ReportData& data);

}  // namespace print
