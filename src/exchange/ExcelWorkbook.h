#pragma once

// The spreadsheet export: one sheet per table window, planned cell by cell from the
// window's visible columns and rows (so a test reads the plan without opening a file),
// then written as an .xlsx workbook.
//
// A sheet: four merged title rows (the maker, the job description, the direction,
// the window's caption), the column captions in row 5, one row per record below,
// thin borders around and inside the table, columns as wide as their texts but never
// wider than the printed page holds (a longer text wraps in its cell and its row grows
// to hold it), the title rows merged across the columns of the first page. Cells
// are typed: numbers as numbers, dates as dates, texts as texts, never as formulas.
// A large table makes a large plan: a cell carries its value and the index of its
// style, the styles are kept once per sheet.

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

#include "exchange/TableLayout.h"

struct lxw_format;
struct lxw_workbook;

namespace exchange {

// What the title rows say besides the window's caption.
struct SheetTitles {
    QString company;
    QString remark;
    QString direction;  // the name of the current measurement direction
};

// The titles of the open job and direction.
SheetTitles CurrentSheetTitles();

struct CellStyle {
    enum class HAlign { General, Left, Center, Right };
    QString numberFormat;  // "" keeps the general format
    HAlign align = HAlign::General;
    bool vcenter = false;
    bool border = false;
    bool bold = false;
    bool italic = false;
    double size = 0;  // points; 0 keeps the workbook's size
    QString font;     // "" keeps the workbook's font
    bool greyFill = false;
    bool wrap = false;  // a text longer than its column's width runs on in more lines
    bool operator==(const CellStyle&) const = default;
};

struct SheetCell {
    enum class Kind : unsigned char { Blank, Text, Number, Date, Boolean };
    Kind kind = Kind::Blank;
    bool flag = false;
    int row = 0;    // from 0: row 1 of the sheet is 0
    int col = 0;    // from 0: column A is 0
    int style = 0;  // index into the sheet's styles; 0 is the general one
    // A number, or a date and time as the spreadsheet counts it (days since 30.12.1899).
    double number = 0;
    QString text;
};

// A date and time as the spreadsheet's day count, and back (to the minute's second).
double SheetDate(const QDateTime& at);
QDateTime SheetDateTime(double days);

struct SheetMerge {
    int row;
    int firstCol;
    int lastCol;
};

struct SheetPlan {
    QString name;
    bool landscape = false;
    std::vector<CellStyle> styles{CellStyle{}};
    std::vector<SheetCell> cells;
    std::vector<SheetMerge> merges;
    std::vector<std::pair<int, double>> rowHeights;  // row (from 0), points
    std::vector<double> widths;                      // per column, in characters
    // The range selected when the sheet opens (from 0): the title row with the caption.
    int selectedRow = 0;
    int selectedLastCol = 0;
    // Rows from the top that every printed page repeats (titles and captions).
    int repeatedRows = 0;

    const SheetCell* cell(int row, int col) const;
    const CellStyle& styleOf(const SheetCell& c) const {
        return styles[static_cast<size_t>(c.style)];
    }
    // The index of that style, added when new.
    int styleIndex(const CellStyle& style);
};

// "A" … "Z", "AA" … for the k-th column (k from 1).
QString ColumnLetters(int k);
// A sheet's name: the first 31 characters of the caption.
QString SheetName(const QString& caption);
// The width (in characters of the workbook's font) that fits these texts.
double FittedWidth(const std::vector<QString>& texts);
// The widest column (in characters of the workbook's font) a printed A4 page holds
// between its margins.
double PrintedWidth(bool landscape);
// The lines `text` takes in a cell `width` characters wide, its words kept whole where
// they fit, at `scale` times the workbook's font.
int WrappedLines(const QString& text, double width, double scale = 1.0);
// What a typed cell shows with its number format (for the column widths).
QString ShownText(const SheetCell& cell, const CellStyle& style);
inline QString ShownText(const SheetPlan& plan, const SheetCell& cell) {
    return ShownText(cell, plan.styleOf(cell));
}

// The sheet of one table window; nullopt for a window without records (no sheet).
std::optional<SheetPlan> ExcelBuildData(const TableData& table, bool landscape,
                                        const SheetTitles& titles);

// The sheets of an export in the workbook's order: each new sheet goes in front of the
// ones before it, and the workbook's own empty sheet stays last.
std::vector<SheetPlan> WorkbookOrder(std::vector<SheetPlan> exported);

// The library's format of a style, added to the workbook.
lxw_format* WorkbookFormat(lxw_workbook* wb, const CellStyle& style);

// Writes the workbook whole or not at all; false with the reason, in the user's words,
// on failure.
bool WriteWorkbook(const std::vector<SheetPlan>& sheets, const QString& path, QString& error);

}  // namespace exchange
