#include "exchange/ExcelWorkbook.h"

#include <xlsxwriter.h>

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <memory>

#include "Maker.h"
#include "forms/WholeFile.h"
#include "state/State.h"

namespace exchange {

namespace {

constexpr int kCaptionRow = 4;  // row 5 of the sheet
constexpr int kSheetNameLength = 31;
const QString kIntegerFormat = QStringLiteral("0");
const QString kDecimalFormat = QStringLiteral("0.00");
const QString kDateFormat = QStringLiteral("m/d/yy h:mm");

CellStyle::HAlign alignOfColumn(int alignment) {
    switch (alignment) {
        case 0: return CellStyle::HAlign::Left;
        case 1: return CellStyle::HAlign::Right;
        default: return CellStyle::HAlign::Center;
    }
}

// The spreadsheet counts 1.1.1900 as day 1 and has a 29.2.1900 that never was: from
// 1.3.1900 on, its day is the days since 30.12.1899.
constexpr qint64 kDayZero = 2415019;       // Julian day of 30.12.1899
constexpr qint64 kFirstTrueDay = 2415080;  // Julian day of 1.3.1900
constexpr double kSecondsPerDay = 86400.0;

// A Single value as the seven digits it holds, so the sheet carries 2.3 and not its
// binary neighbour: rounded at the seventh digit by a power of ten, which the division
// or product makes the double nearest to those digits (as printing them and reading
// them back would, many times faster).
double singleValue(double stored) {
    const double d = static_cast<float>(stored);
    if (d == 0 || !std::isfinite(d)) return d;
    static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                         1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const int shift = 6 - static_cast<int>(std::floor(std::log10(std::fabs(d))));
    if (shift >= 0 && shift <= 22) return std::nearbyint(d * kPowers[shift]) / kPowers[shift];
    if (shift < 0 && shift >= -22) return std::nearbyint(d / kPowers[-shift]) * kPowers[-shift];
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, static_cast<float>(d),
                                   std::chars_format::general, 7);
    double value = d;
    std::from_chars(digits, end.ptr, value);
    return value;
}

// The longest text a column shows. A number's text grows with its size and a minus, so
// only the largest and the most negative number of a column are written out, at the end.
class LongestShown {
public:
    void add(const SheetCell& c) {
        switch (c.kind) {
            case SheetCell::Kind::Blank:
                return;
            case SheetCell::Kind::Number:
                high_ = numbers_ ? std::max(high_, c.number) : c.number;
                low_ = numbers_ ? std::min(low_, c.number) : c.number;
                numbers_ = true;
                return;
            case SheetCell::Kind::Text: {
                qsizetype line = 0;
                for (QChar ch : c.text) {
                    line = ch == u'\n' ? 0 : line + 1;
                    longest_ = std::max(longest_, line);
                }
                return;
            }
            default:
                longest_ = std::max(longest_, ShownText(c, CellStyle{}).size());
        }
    }

    // With the number format of the column's values.
    qsizetype longest(const CellStyle& numbers) const {
        qsizetype n = longest_;
        if (numbers_) {
            SheetCell c;
            c.kind = SheetCell::Kind::Number;
            for (double v : {high_, low_}) {
                c.number = v;
                n = std::max(n, ShownText(c, numbers).size());
            }
        }
        return n;
    }

private:
    qsizetype longest_ = 0;
    bool numbers_ = false;
    double high_ = 0, low_ = 0;
};

// A column's width counts characters of the workbook's font, 7 pixels at 96 dpi where
// that font is installed; an office program without it counts them in its stand-in's,
// up to 9.33 pixels (DejaVu Sans at 11 points). The columns are measured so, with a
// little room for the programs' own rounding, to fit the page wherever it is printed.
constexpr double kCharacterPixels = 9.33;
constexpr double kPrintedShare = 0.97;
// What a column of a width takes across: the workbook adds a cell's 5 pixels of padding
// to the width it writes.
double across(double width) { return width + 5.0 / 7.0; }
constexpr double kLinePoints = 15.0;       // a line of the workbook's font, 11 points
constexpr double kTitleLinePoints = 16.0;  // a line of the titles' 12 points
constexpr double kTitleRowPoints = 30.0;

double widthFor(qsizetype longest) {
    // A little over a character each, and room for the cell's margins.
    return std::clamp(static_cast<double>(longest) * 1.1 + 1.0, 3.0, 255.0);
}

SheetCell textCell(int row, int col, const QString& text, int style) {
    SheetCell c;
    c.row = row;
    c.col = col;
    c.kind = SheetCell::Kind::Text;
    c.text = text;
    c.style = style;
    return c;
}

// The styles of a table column's cells: a value by its type and the column's
// alignment, an empty cell centred; both bordered and centred vertically.
struct ColumnStyles {
    int value = 0;
    int blank = 0;
};

ColumnStyles columnStyles(SheetPlan& plan, dao::FieldType type, int alignment) {
    CellStyle s;
    s.vcenter = true;
    s.border = true;
    s.align = CellStyle::HAlign::Center;
    ColumnStyles out;
    out.blank = plan.styleIndex(s);
    switch (type) {
        case dao::FieldType::Byte:
        case dao::FieldType::Integer:
        case dao::FieldType::Long:
            s.numberFormat = kIntegerFormat;
            break;
        case dao::FieldType::Single:
        case dao::FieldType::Double:
            s.numberFormat = kDecimalFormat;
            break;
        case dao::FieldType::Date:
            s.numberFormat = kDateFormat;
            break;
        default:
            break;
    }
    s.align = alignOfColumn(alignment);
    out.value = plan.styleIndex(s);
    return out;
}

// A stored value as a typed cell of the column; false for an empty cell.
bool typedValue(const QVariant& value, dao::FieldType type, SheetCell& c) {
    if (dao::IsNull(value)) return false;
    switch (type) {
        case dao::FieldType::Byte:
        case dao::FieldType::Integer:
        case dao::FieldType::Long:
            c.kind = SheetCell::Kind::Number;
            c.number = static_cast<double>(value.toLongLong());
            return true;
        case dao::FieldType::Single:
            c.kind = SheetCell::Kind::Number;
            c.number = singleValue(value.toDouble());
            return true;
        case dao::FieldType::Double:
            c.kind = SheetCell::Kind::Number;
            c.number = value.toDouble();
            return true;
        case dao::FieldType::Date:
            c.kind = SheetCell::Kind::Date;
            c.number = SheetDate(value.toDateTime());
            return true;
        case dao::FieldType::Boolean:
            c.kind = SheetCell::Kind::Boolean;
            c.flag = value.toBool();
            return true;
        case dao::FieldType::Binary:
            return false;
        case dao::FieldType::Text:
            // Whatever the text looks like ("=…", "1-2", "0001") it stays the text typed.
            c.kind = SheetCell::Kind::Text;
            c.text = value.toString();
            return true;
    }
    return false;
}

}  // namespace

double SheetDate(const QDateTime& at) {
    const QDate d = at.date();
    const QTime t = at.time();
    const qint64 jd = d.toJulianDay();
    const qint64 days = jd - kDayZero - (jd < kFirstTrueDay ? 1 : 0);
    return static_cast<double>(days) + t.msecsSinceStartOfDay() / 1000.0 / kSecondsPerDay;
}

QDateTime SheetDateTime(double days) {
    qint64 whole = static_cast<qint64>(std::floor(days));
    qint64 seconds = std::llround((days - static_cast<double>(whole)) * kSecondsPerDay);
    if (seconds >= static_cast<qint64>(kSecondsPerDay)) {
        ++whole;
        seconds = 0;
    }
    qint64 jd = whole + kDayZero;
    if (jd < kFirstTrueDay) ++jd;
    return QDateTime(QDate::fromJulianDay(jd), QTime(0, 0).addSecs(static_cast<int>(seconds)));
}

SheetTitles CurrentSheetTitles() {
    SheetTitles t;
    t.company = QString::fromUtf8(korvanta::kMakerOrganisation);
    t.remark = gRemark;
    if (gDirection >= 1 && gDirection <= 6) t.direction = gDirectionName[gDirection];
    return t;
}

const SheetCell* SheetPlan::cell(int row, int col) const {
    for (const SheetCell& c : cells)
        if (c.row == row && c.col == col) return &c;
    return nullptr;
}

int SheetPlan::styleIndex(const CellStyle& style) {
    for (size_t i = 0; i < styles.size(); ++i)
        if (styles[i] == style) return static_cast<int>(i);
    styles.push_back(style);
    return static_cast<int>(styles.size() - 1);
}

QString ColumnLetters(int k) {
    QString letters;
    for (int n = k; n > 0; n = (n - 1) / 26) letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}

QString SheetName(const QString& caption) { return caption.left(kSheetNameLength); }

double FittedWidth(const std::vector<QString>& texts) {
    qsizetype longest = 0;
    for (const QString& t : texts)
        for (const QString& line : t.split(u'\n')) longest = std::max(longest, line.size());
    return widthFor(longest);
}

double PrintedWidth(bool landscape) {
    // A4 less the library's margins of 0.7 inch each side.
    const double inches = (landscape ? 297.0 : 210.0) / 25.4 - 2 * 0.7;
    return std::floor(inches * 96.0 / kCharacterPixels * kPrintedShare);
}

int WrappedLines(const QString& text, double width, double scale) {
    // The same characters per width as the column widths take, less the cell's margins.
    const qsizetype room =
        std::max<qsizetype>(1, static_cast<qsizetype>((width - 1.0) / (1.1 * scale)));
    int lines = 0;
    for (const QString& paragraph : text.split(u'\n')) {
        qsizetype used = 0;
        int here = 1;
        for (const QString& word : paragraph.split(u' ', Qt::SkipEmptyParts)) {
            const qsizetype need = used == 0 ? word.size() : used + 1 + word.size();
            if (need <= room) {
                used = need;
                continue;
            }
            if (used > 0) ++here;
            // A word longer than the line is broken where the line ends.
            here += static_cast<int>((word.size() - 1) / room);
            used = (word.size() - 1) % room + 1;
        }
        lines += here;
    }
    return std::max(lines, 1);
}

QString ShownText(const SheetCell& c, const CellStyle& style) {
    switch (c.kind) {
        case SheetCell::Kind::Blank: return {};
        case SheetCell::Kind::Text: return c.text;
        case SheetCell::Kind::Boolean: return c.flag ? QStringLiteral("ИСТИНА") : QStringLiteral("ЛОЖЬ");
        case SheetCell::Kind::Date: {
            const QDateTime at = SheetDateTime(c.number);
            const QDate d = at.date();
            const QTime t = at.time();
            return QStringLiteral("%1/%2/%3 %4:%5")
                .arg(d.month())
                .arg(d.day())
                .arg(d.year() % 100, 2, 10, QChar(u'0'))
                .arg(t.hour())
                .arg(t.minute(), 2, 10, QChar(u'0'));
        }
        case SheetCell::Kind::Number:
            if (style.numberFormat == kIntegerFormat)
                return QString::number(std::llround(c.number));
            if (style.numberFormat == kDecimalFormat) return QString::number(c.number, 'f', 2);
            return QString::number(c.number, 'g', 15);
    }
    return {};
}

std::optional<SheetPlan> ExcelBuildData(const TableData& table, bool landscape,
                                        const SheetTitles& titles) {
    if (table.rows.empty() || table.columns.isEmpty()) return std::nullopt;
    SheetPlan plan;
    plan.name = SheetName(table.caption);
    plan.landscape = landscape;
    const int v = static_cast<int>(table.columns.size());
    plan.cells.reserve(4 + static_cast<size_t>(v) * (table.rows.size() + 1));

    // The title rows first: a writer meets the merged cells before the table's.
    CellStyle company;
    company.greyFill = true;
    company.align = CellStyle::HAlign::Center;
    company.font = QStringLiteral("Arial");
    CellStyle remark;
    remark.size = 12;
    remark.bold = true;
    CellStyle caption = remark;
    caption.italic = true;
    const std::pair<QString, CellStyle> titleRows[] = {
        {titles.company, company},
        {titles.remark, remark},
        {QStringLiteral("Направление: ") + titles.direction, CellStyle{}},
        {table.caption, caption},
    };
    // Their cells come first (a writer meets the merged cells before the table's); their
    // styles and merges once the columns' widths are known.
    for (int row = 0; row < 4; ++row)
        plan.cells.push_back(textCell(row, 0, titleRows[row].first, 0));

    CellStyle header;
    header.align = CellStyle::HAlign::Center;
    header.vcenter = true;
    header.border = true;
    const int headerStyle = plan.styleIndex(header);
    std::vector<LongestShown> longest(static_cast<size_t>(v));
    std::vector<ColumnStyles> styles;
    styles.reserve(static_cast<size_t>(v));
    for (int k = 0; k < v; ++k) {
        plan.cells.push_back(textCell(kCaptionRow, k, table.columns[k].caption, headerStyle));
        longest[static_cast<size_t>(k)].add(plan.cells.back());
        styles.push_back(
            columnStyles(plan, table.types[static_cast<size_t>(k)], table.columns[k].alignment));
    }
    int row = kCaptionRow + 1;
    for (const std::vector<QVariant>& values : table.rows) {
        for (int k = 0; k < v; ++k) {
            SheetCell& c = plan.cells.emplace_back();
            c.row = row;
            c.col = k;
            const auto column = static_cast<size_t>(k);
            // An empty cell still carries the table's borders and alignment.
            if (!typedValue(values[column], table.types[column], c)) {
                c.style = styles[column].blank;
                continue;
            }
            c.style = styles[column].value;
            longest[column].add(c);
        }
        ++row;
    }
    // No column wider than the printed page: a text longer than half the page wraps in
    // a column of half its width, which leaves room beside it for the run's number and
    // the title above.
    const double page = PrintedWidth(landscape);
    std::vector<bool> wraps(static_cast<size_t>(v), false);
    for (size_t k = 0; k < longest.size(); ++k) {
        const double width =
            widthFor(longest[k].longest(plan.styles[static_cast<size_t>(styles[k].value)]));
        wraps[k] = across(width) > page / 2;
        plan.widths.push_back(wraps[k] ? std::floor(page / 2 - across(0)) : width);
    }
    std::vector<int> lines(table.rows.size() + 1, 1);  // the captions' row, then the records'
    std::vector<int> wrapping(plan.styles.size(), -1);
    for (SheetCell& c : plan.cells) {
        if (c.row < kCaptionRow || !wraps[static_cast<size_t>(c.col)]) continue;
        const auto was = static_cast<size_t>(c.style);
        if (wrapping[was] < 0) {
            CellStyle s = plan.styles[was];
            s.wrap = true;
            const int index = plan.styleIndex(s);
            wrapping.resize(plan.styles.size(), -1);
            wrapping[was] = index;
        }
        c.style = wrapping[was];
        if (c.kind == SheetCell::Kind::Text) {
            int& n = lines[static_cast<size_t>(c.row - kCaptionRow)];
            n = std::max(n, WrappedLines(c.text, plan.widths[static_cast<size_t>(c.col)]));
        }
    }

    // The titles merged across the columns the first page holds, wrapped when longer.
    int last = 0;
    double merged = across(plan.widths[0]);
    while (last + 1 < v && merged + across(plan.widths[static_cast<size_t>(last) + 1]) <= page)
        merged += across(plan.widths[static_cast<size_t>(++last)]);
    const double scales[] = {1.15, 1.2, 1.0, 1.25};  // Arial, 12 points bold, italic too
    for (int row = 0; row < 4; ++row) {
        CellStyle style = titleRows[row].second;
        const int n = WrappedLines(titleRows[row].first, merged, scales[row]);
        style.wrap = n > 1;
        plan.cells[static_cast<size_t>(row)].style = plan.styleIndex(style);
        if (last > 0) plan.merges.push_back({row, 0, last});
        const bool large = row == 1 || row == 3;
        if (large)
            plan.rowHeights.emplace_back(row, std::max(kTitleRowPoints, n * kTitleLinePoints));
        else if (n > 1)
            plan.rowHeights.emplace_back(row, n * kLinePoints);
    }
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i] > 1)
            plan.rowHeights.emplace_back(kCaptionRow + static_cast<int>(i), lines[i] * kLinePoints);

    plan.selectedRow = 3;
    plan.repeatedRows = kCaptionRow + 1;
    plan.selectedLastCol = last;
    return plan;
}

std::vector<SheetPlan> WorkbookOrder(std::vector<SheetPlan> exported) {
    std::reverse(exported.begin(), exported.end());
    SheetPlan own;
    own.name = QStringLiteral("Лист1");
    exported.push_back(std::move(own));
    return exported;
}

namespace {

struct WorkbookCloser {
    void operator()(lxw_workbook* wb) const {
        if (wb) workbook_close(wb);
    }
};

}  // namespace

lxw_format* WorkbookFormat(lxw_workbook* wb, const CellStyle& s) {
    lxw_format* f = workbook_add_format(wb);
    if (!s.numberFormat.isEmpty()) format_set_num_format(f, s.numberFormat.toUtf8().constData());
    switch (s.align) {
        case CellStyle::HAlign::General:
            break;
        case CellStyle::HAlign::Left:
            format_set_align(f, LXW_ALIGN_LEFT);
            break;
        case CellStyle::HAlign::Center:
            format_set_align(f, LXW_ALIGN_CENTER);
            break;
        case CellStyle::HAlign::Right:
            format_set_align(f, LXW_ALIGN_RIGHT);
            break;
    }
    if (s.vcenter) format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
    if (s.border) format_set_border(f, LXW_BORDER_THIN);
    if (s.bold) format_set_bold(f);
    if (s.italic) format_set_italic(f);
    if (s.size > 0) format_set_font_size(f, s.size);
    if (!s.font.isEmpty()) format_set_font_name(f, s.font.toUtf8().constData());
    if (s.wrap) format_set_text_wrap(f);
    if (s.greyFill) {
        format_set_pattern(f, LXW_PATTERN_SOLID);
        format_set_bg_color(f, 0xC0C0C0);
    }
    return f;
}

namespace {

// The library's format of each of a sheet's styles, made once per workbook.
class Formats {
public:
    explicit Formats(lxw_workbook* wb) : wb_(wb) {}

    std::vector<lxw_format*> of(const std::vector<CellStyle>& styles) {
        std::vector<lxw_format*> formats;
        formats.reserve(styles.size());
        for (const CellStyle& s : styles) formats.push_back((*this)(s));
        return formats;
    }

private:
    lxw_format* operator()(const CellStyle& s) {
        if (s == CellStyle{}) return nullptr;
        for (const auto& [style, format] : made_)
            if (style == s) return format;
        lxw_format* f = WorkbookFormat(wb_, s);
        made_.emplace_back(s, f);
        return f;
    }

    lxw_workbook* wb_;
    std::vector<std::pair<CellStyle, lxw_format*>> made_;
};

lxw_error writeCell(lxw_worksheet* ws, const SheetCell& c, lxw_format* f) {
    const auto row = static_cast<lxw_row_t>(c.row);
    const auto col = static_cast<lxw_col_t>(c.col);
    switch (c.kind) {
        case SheetCell::Kind::Blank: return f ? worksheet_write_blank(ws, row, col, f) : LXW_NO_ERROR;
        case SheetCell::Kind::Text: return worksheet_write_string(ws, row, col, c.text.toUtf8().constData(), f);
        // A date is the day count under a date format, as the library writes one too.
        case SheetCell::Kind::Number:
        case SheetCell::Kind::Date:
            return worksheet_write_number(ws, row, col, c.number, f);
        case SheetCell::Kind::Boolean:
            return worksheet_write_boolean(ws, row, col, c.flag, f);
    }
    return LXW_NO_ERROR;
}

// The sheets into the workbook; the first failure of the library, or none.
lxw_error addSheets(lxw_workbook* wb, const std::vector<SheetPlan>& sheets) {
    Formats made(wb);
    lxw_error failed = LXW_NO_ERROR;
    auto check = [&](lxw_error e) {
        if (e != LXW_NO_ERROR && failed == LXW_NO_ERROR) failed = e;
    };
    for (const SheetPlan& plan : sheets) {
        lxw_worksheet* ws = workbook_add_worksheet(wb, plan.name.toUtf8().constData());
        if (!ws) return LXW_ERROR_SHEETNAME_ALREADY_USED;
        if (plan.landscape)
            worksheet_set_landscape(ws);
        else
            worksheet_set_portrait(ws);
        // A4 (the library's paper 9): without it office programs print on their own default.
        worksheet_set_paper(ws, 9);
        if (plan.repeatedRows > 0)
            check(worksheet_repeat_rows(ws, 0, static_cast<lxw_row_t>(plan.repeatedRows - 1)));
        for (size_t k = 0; k < plan.widths.size(); ++k)
            check(worksheet_set_column(ws, static_cast<lxw_col_t>(k), static_cast<lxw_col_t>(k),
                                       plan.widths[k], nullptr));
        for (const auto& [row, height] : plan.rowHeights)
            check(worksheet_set_row(ws, static_cast<lxw_row_t>(row), height, nullptr));
        const std::vector<lxw_format*> formats = made.of(plan.styles);
        // A merged range carries the text of its first cell, which is not written again.
        auto mergedFirst = [&](const SheetCell& c) {
            for (const SheetMerge& m : plan.merges)
                if (m.row == c.row && m.firstCol == c.col) return true;
            return false;
        };
        for (const SheetMerge& m : plan.merges) {
            const SheetCell* first = plan.cell(m.row, m.firstCol);
            if (!first) continue;
            check(worksheet_merge_range(
                ws, static_cast<lxw_row_t>(m.row), static_cast<lxw_col_t>(m.firstCol),
                static_cast<lxw_row_t>(m.row), static_cast<lxw_col_t>(m.lastCol),
                first->text.toUtf8().constData(), formats[static_cast<size_t>(first->style)]));
        }
        const int mergedRows = plan.merges.empty() ? 0 : plan.merges.back().row + 1;
        for (const SheetCell& c : plan.cells)
            if (c.row >= mergedRows || !mergedFirst(c))
                check(writeCell(ws, c, formats[static_cast<size_t>(c.style)]));
        if (!plan.cells.empty())
            worksheet_set_selection(ws, static_cast<lxw_row_t>(plan.selectedRow), 0,
                                    static_cast<lxw_row_t>(plan.selectedRow),
                                    static_cast<lxw_col_t>(plan.selectedLastCol));
    }
    return failed;
}

// Why the library refused the sheets, which it builds in memory before any write.
QString buildFailure(lxw_error e) {
    switch (e) {
        case LXW_ERROR_MEMORY_MALLOC_FAILED:
            return QStringLiteral("не хватает памяти");
        case LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE:
            return QStringLiteral("таблица больше, чем вмещает лист книги");
        case LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED:
            return QStringLiteral("текст ячейки длиннее, чем вмещает книга");
        default:
            return QStringLiteral("листы книги не составлены");
    }
}

}  // namespace

bool WriteWorkbook(const std::vector<SheetPlan>& sheets, const QString& path, QString& error) {
    forms::WholeFile file(path);
    if (!file.Open()) {
        error = file.ReasonText();
        return false;
    }
    const QByteArray name = QFile::encodeName(file.Path());
    const QByteArray folder = QFile::encodeName(QFileInfo(file.Path()).absolutePath());
    lxw_workbook_options options{};
    options.constant_memory = LXW_FALSE;
    // The library's scratch files go beside the result, in the same folder.
    options.tmpdir = const_cast<char*>(folder.constData());
    std::unique_ptr<lxw_workbook, WorkbookCloser> wb(workbook_new_opt(name.constData(), &options));
    if (!wb) {
        error = QStringLiteral("не хватает памяти");
        return false;
    }
    if (const lxw_error e = addSheets(wb.get(), sheets); e != LXW_NO_ERROR) {
        error = buildFailure(e);
        return false;
    }
    errno = 0;
    if (workbook_close(wb.release()) != LXW_NO_ERROR) {
        // The library says only which step failed; the system's error number says why.
        file.Fail(errno);
        error = file.ReasonText();
        return false;
    }
    if (!file.Commit()) {
        error = file.ReasonText();
        return false;
    }
    return true;
}

}  // namespace exchange
