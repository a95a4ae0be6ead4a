#include "exchange/ExcelWorkbook.h"

#include <xlsxwriter.h>

#include <QFileInfo>
#include <algorithm>
#include <memory>

#include "Maker.h"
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

// A value as a typed cell: Single values as the seven digits they hold, so the sheet
// carries 2.3 and not its binary neighbour.
SheetCell typedCell(const QVariant& value, dao::FieldType type) {
    SheetCell c;
    if (dao::IsNull(value)) return c;
    switch (type) {
        case dao::FieldType::Byte:
        case dao::FieldType::Integer:
        case dao::FieldType::Long:
            c.kind = SheetCell::Kind::Number;
            c.number = static_cast<double>(value.toLongLong());
            c.style.numberFormat = kIntegerFormat;
            break;
        case dao::FieldType::Single:
            c.kind = SheetCell::Kind::Number;
            c.number = QString::number(static_cast<float>(value.toDouble()), 'g', 7).toDouble();
            c.style.numberFormat = kDecimalFormat;
            break;
        case dao::FieldType::Double:
            c.kind = SheetCell::Kind::Number;
            c.number = value.toDouble();
            c.style.numberFormat = kDecimalFormat;
            break;
        case dao::FieldType::Date:
            c.kind = SheetCell::Kind::Date;
            c.date = value.toDateTime();
            c.style.numberFormat = kDateFormat;
            break;
        case dao::FieldType::Boolean:
            c.kind = SheetCell::Kind::Boolean;
            c.flag = value.toBool();
            break;
        case dao::FieldType::Binary:
            break;
        case dao::FieldType::Text:
            // Whatever the text looks like ("=…", "1-2", "0001") it stays the text typed.
            c.kind = SheetCell::Kind::Text;
            c.text = value.toString();
            break;
    }
    return c;
}

SheetCell textCell(int row, int col, const QString& text, const CellStyle& style) {
    SheetCell c;
    c.row = row;
    c.col = col;
    c.kind = SheetCell::Kind::Text;
    c.text = text;
    c.style = style;
    return c;
}

}  // namespace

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
    // A little over a character each, and room for the cell's margins.
    return std::clamp(static_cast<double>(longest) * 1.1 + 1.0, 3.0, 255.0);
}

QString ShownText(const SheetCell& c) {
    switch (c.kind) {
        case SheetCell::Kind::Blank: return {};
        case SheetCell::Kind::Text: return c.text;
        case SheetCell::Kind::Boolean: return c.flag ? QStringLiteral("ИСТИНА") : QStringLiteral("ЛОЖЬ");
        case SheetCell::Kind::Date: {
            const QDate d = c.date.date();
            const QTime t = c.date.time();
            return QStringLiteral("%1/%2/%3 %4:%5")
                .arg(d.month())
                .arg(d.day())
                .arg(d.year() % 100, 2, 10, QChar(u'0'))
                .arg(t.hour())
                .arg(t.minute(), 2, 10, QChar(u'0'));
        }
        case SheetCell::Kind::Number:
            if (c.style.numberFormat == kIntegerFormat) return QString::number(qRound64(c.number));
            if (c.style.numberFormat == kDecimalFormat) return QString::number(c.number, 'f', 2);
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
    std::vector<std::vector<QString>> shown(v);

    CellStyle header;
    header.align = CellStyle::HAlign::Center;
    header.vcenter = true;
    header.border = true;
    for (int k = 0; k < v; ++k) {
        plan.cells.push_back(textCell(kCaptionRow, k, table.columns[k].caption, header));
        shown[k].push_back(table.columns[k].caption);
    }
    for (size_t r = 0; r < table.rows.size(); ++r) {
        for (int k = 0; k < v; ++k) {
            SheetCell c = typedCell(table.rows[r][k], table.types[k]);
            c.row = kCaptionRow + 1 + static_cast<int>(r);
            c.col = k;
            // An empty cell still carries the table's borders and alignment.
            c.style.align = c.kind == SheetCell::Kind::Blank ? CellStyle::HAlign::Center
                                                             : alignOfColumn(table.columns[k].alignment);
            c.style.vcenter = true;
            c.style.border = true;
            shown[k].push_back(ShownText(c));
            plan.cells.push_back(std::move(c));
        }
    }
    for (int k = 0; k < v; ++k) plan.widths.push_back(FittedWidth(shown[k]));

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
    for (int row = 0; row < 4; ++row) {
        plan.cells.push_back(textCell(row, 0, titleRows[row].first, titleRows[row].second));
        if (v > 1) plan.merges.push_back({row, 0, v - 1});
    }
    plan.rowHeights = {{1, 30.0}, {3, 30.0}};
    plan.selectedRow = 3;
    plan.repeatedRows = kCaptionRow + 1;
    plan.selectedLastCol = v - 1;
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

class Formats {
public:
    explicit Formats(lxw_workbook* wb) : wb_(wb) {}

    lxw_format* operator()(const CellStyle& s) {
        if (s == CellStyle{}) return nullptr;
        for (const auto& [style, format] : made_)
            if (style == s) return format;
        lxw_format* f = workbook_add_format(wb_);
        if (!s.numberFormat.isEmpty()) format_set_num_format(f, s.numberFormat.toUtf8().constData());
        switch (s.align) {
            case CellStyle::HAlign::General: break;
            case CellStyle::HAlign::Left: format_set_align(f, LXW_ALIGN_LEFT); break;
            case CellStyle::HAlign::Center: format_set_align(f, LXW_ALIGN_CENTER); break;
            case CellStyle::HAlign::Right: format_set_align(f, LXW_ALIGN_RIGHT); break;
        }
        if (s.vcenter) format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
        if (s.border) format_set_border(f, LXW_BORDER_THIN);
        if (s.bold) format_set_bold(f);
        if (s.italic) format_set_italic(f);
        if (s.size > 0) format_set_font_size(f, s.size);
        if (!s.font.isEmpty()) format_set_font_name(f, s.font.toUtf8().constData());
        if (s.greyFill) {
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_bg_color(f, 0xC0C0C0);
        }
        made_.emplace_back(s, f);
        return f;
    }

private:
    lxw_workbook* wb_;
    std::vector<std::pair<CellStyle, lxw_format*>> made_;
};

lxw_error writeCell(lxw_worksheet* ws, const SheetCell& c, lxw_format* f) {
    const auto row = static_cast<lxw_row_t>(c.row);
    const auto col = static_cast<lxw_col_t>(c.col);
    switch (c.kind) {
        case SheetCell::Kind::Blank: return f ? worksheet_write_blank(ws, row, col, f) : LXW_NO_ERROR;
        case SheetCell::Kind::Text: return worksheet_write_string(ws, row, col, c.text.toUtf8().constData(), f);
        case SheetCell::Kind::Number: return worksheet_write_number(ws, row, col, c.number, f);
        case SheetCell::Kind::Boolean: return worksheet_write_boolean(ws, row, col, c.flag, f);
        case SheetCell::Kind::Date: {
            const QDate d = c.date.date();
            const QTime t = c.date.time();
            lxw_datetime dt{d.year(), d.month(), d.day(), t.hour(), t.minute(),
                            t.second() + t.msec() / 1000.0};
            return worksheet_write_datetime(ws, row, col, &dt, f);
        }
    }
    return LXW_NO_ERROR;
}

QString reason(lxw_error e) { return QString::fromUtf8(lxw_strerror(e)); }

}  // namespace

bool WriteWorkbook(const std::vector<SheetPlan>& sheets, const QString& path, QString& error) {
    const QByteArray file = path.toUtf8();
    const QByteArray folder = QFileInfo(path).absolutePath().toUtf8();
    lxw_workbook_options options{};
    options.constant_memory = LXW_FALSE;
    // The library's scratch files go beside the result, in the export's private folder.
    options.tmpdir = const_cast<char*>(folder.constData());
    lxw_workbook* raw = workbook_new_opt(file.constData(), &options);
    if (!raw) {
        error = QStringLiteral("книга не создана");
        return false;
    }
    std::unique_ptr<lxw_workbook, WorkbookCloser> wb(raw);
    Formats formats(raw);
    lxw_error failed = LXW_NO_ERROR;
    auto check = [&](lxw_error e) {
        if (e != LXW_NO_ERROR && failed == LXW_NO_ERROR) failed = e;
    };
    for (const SheetPlan& plan : sheets) {
        lxw_worksheet* ws = workbook_add_worksheet(raw, plan.name.toUtf8().constData());
        if (!ws) {
            error = QStringLiteral("лист «%1» не создан").arg(plan.name);
            return false;
        }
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
        std::vector<const SheetCell*> mergedFirst;
        for (const SheetMerge& m : plan.merges) {
            const SheetCell* first = plan.cell(m.row, m.firstCol);
            if (!first) continue;
            mergedFirst.push_back(first);
            check(worksheet_merge_range(ws, static_cast<lxw_row_t>(m.row), static_cast<lxw_col_t>(m.firstCol),
                                        static_cast<lxw_row_t>(m.row), static_cast<lxw_col_t>(m.lastCol),
                                        first->text.toUtf8().constData(), formats(first->style)));
        }
        for (const SheetCell& c : plan.cells)
            if (std::find(mergedFirst.begin(), mergedFirst.end(), &c) == mergedFirst.end())
                check(writeCell(ws, c, formats(c.style)));
        if (!plan.cells.empty())
            worksheet_set_selection(ws, static_cast<lxw_row_t>(plan.selectedRow), 0,
                                    static_cast<lxw_row_t>(plan.selectedRow),
                                    static_cast<lxw_col_t>(plan.selectedLastCol));
    }
    if (failed != LXW_NO_ERROR) {
        error = reason(failed);
        return false;
    }
    const lxw_error closed = workbook_close(wb.release());
    if (closed != LXW_NO_ERROR) {
        error = reason(closed);
        return false;
    }
    return true;
}

}  // namespace exchange
