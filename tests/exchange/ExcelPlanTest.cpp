/*
 * Checks the plan of a spreadsheet sheet, that is its cells, styles, merges, widths and heights,
 * which ExcelBuildData makes from a table before any file is written. The plan counts rows and
 * columns from 0: rows 0 to 3 hold the titles, row 4 the column captions, and the data start at
 * row 5, so a plan row is one less than the row number seen in the sheet. Helpers for dates,
 * widths, line wrapping, column letters and sheet names are also tested by themselves, since the
 * expected plans lean on some of them. The last tests cover the order of sheets and writing to an
 * impossible path.
 */
#include <gtest/gtest.h>

#include <map>

#include "ExportSamples.h"
#include "exchange/ExcelWorkbook.h"
#include "exchange/WordDocument.h"

namespace {

using exchange::CellStyle;
using exchange::SheetCell;
using exchange::SheetPlan;
using Kind = SheetCell::Kind;
using HAlign = CellStyle::HAlign;

// In the order company, job description, direction; these fill the first three rows of the sheet,
// the direction with a word put in front of it.
const exchange::SheetTitles kTitles{QStringLiteral("Лаборатория"), QStringLiteral("Пуск после ремонта"),
                                    QStringLiteral("Осевое")};

// "B6" -> row 5, column 1.
std::pair<int, int> at(const QString& ref) {
    // Letters are digits in base 26 with A as 1, so AA is 1 * 26 + 1 = 27, which becomes column 26
    // once counted from 0.
    int col = 0, i = 0;
    while (i < ref.size() && ref[i].isLetter()) col = col * 26 + (ref[i++].unicode() - 'A' + 1);
    // The loop stopped at the first digit, so the rest of the text is the row number.
    return {ref.mid(i).toInt() - 1, col - 1};
}

SheetPlan samplePlan(bool landscape = false) {
    auto plan = exchange::ExcelBuildData(SampleTable(), landscape, kTitles);
    EXPECT_TRUE(plan.has_value());
    // A build that gave nothing has already been reported above; the empty plan lets the calling
    // test go on to its own checks.
    return plan.value_or(SheetPlan{});
}

struct CellCase {
    const char* ref;
    Kind kind;
    const char* text;  // text cells, and what a typed cell shows
    const char* numberFormat;
    HAlign align;
};

// The test framework prints a parameter through this operator, so a failing case is named by its
// cell, such as B6.
std::ostream& operator<<(std::ostream& os, const CellCase& c) { return os << c.ref; }

class SheetCells : public ::testing::TestWithParam<CellCase> {};

TEST_P(SheetCells, AreTypedFormattedAndAligned) {
    const CellCase& c = GetParam();
    const SheetPlan plan = samplePlan();
    const auto [row, col] = at(QString::fromLatin1(c.ref));
    // Cells are expected to exist in the plan even where the table holds Null, because an empty
    // cell still has to carry the borders.
    const SheetCell* cell = plan.cell(row, col);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->kind, c.kind);
    // Compares the text after the number format is applied: 1.5 under 0.00 shows as 1.50, with a
    // point and not the comma of the copied text.
    EXPECT_EQ(exchange::ShownText(plan, *cell), QString::fromUtf8(c.text));
    EXPECT_EQ(plan.styleOf(*cell).numberFormat, QString::fromLatin1(c.numberFormat));
    EXPECT_EQ(plan.styleOf(*cell).align, c.align);
    // Row 4 holds the column captions, so the frame starts there; for the title rows above it
    // nothing is claimed about borders.
    if (row >= 4) {
        EXPECT_TRUE(plan.styleOf(*cell).border) << "the table has borders around and inside";
        EXPECT_TRUE(plan.styleOf(*cell).vcenter);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Plan, SheetCells,
    ::testing::Values(
        CellCase{"A1", Kind::Text, "Лаборатория", "", HAlign::Center},
        CellCase{"A2", Kind::Text, "Пуск после ремонта", "", HAlign::General},
        CellCase{"A3", Kind::Text, "Направление: Осевое", "", HAlign::General},
        CellCase{"A4", Kind::Text, "Таблица режимов", "", HAlign::General},
        CellCase{"A5", Kind::Text, "№ режима", "", HAlign::Center},
        CellCase{"D5", Kind::Text, "Режим", "", HAlign::Center},
        CellCase{"A6", Kind::Number, "1", "0", HAlign::Center},
        CellCase{"B6", Kind::Number, "1.50", "0.00", HAlign::Right},
        CellCase{"C6", Kind::Date, "12/17/26 14:05", "m/d/yy h:mm", HAlign::Left},
        // Texts stay as typed: no formula, no number, no date.
        CellCase{"D6", Kind::Text, "=A1+1", "", HAlign::Left},
        CellCase{"D7", Kind::Text, "0001", "", HAlign::Left},
        CellCase{"D8", Kind::Text, "1-2", "", HAlign::Left},
        // Null: an empty cell, still inside the table's borders.
        CellCase{"B7", Kind::Blank, "", "", HAlign::Center},
        CellCase{"C7", Kind::Blank, "", "", HAlign::Center},
        CellCase{"B8", Kind::Number, "2.30", "0.00", HAlign::Right}));

TEST(SheetPlanTest, SingleValuesKeepTheirSevenDigits) {
    const SheetPlan plan = samplePlan();
    // Row 7, column 1 is B8. Its number is compared exactly, since the format would show 2.30 even
    // for the value widened from single precision.
    const SheetCell* cell = plan.cell(7, 1);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->number, 2.3) << "not 2.2999999523…";
}

// Dates go into the sheet as its day count: 1.1.1900 is day 1, and after the 29.2.1900
// the spreadsheet believes in, days count from 30.12.1899.
struct DateCase {
    QDateTime at;
    // Whole days before the point, the time of day as a fraction of 24 hours after it.
    double days;
};
class SheetDates : public ::testing::TestWithParam<DateCase> {};
TEST_P(SheetDates, AreTheSpreadsheetsDayCountBothWays) {
    EXPECT_DOUBLE_EQ(exchange::SheetDate(GetParam().at), GetParam().days);
    // The way back must hit the exact second, so a fraction that cannot be held exactly has to be
    // rounded and not cut off.
    EXPECT_EQ(exchange::SheetDateTime(GetParam().days), GetParam().at);
}
// 28 February is 31 + 28 = 59 and 1 March is 61, as 60 is taken by the day that never existed.
// 14:05 is 845 minutes of 1440. The last case, one second before midnight, must not slip into the
// next day.
INSTANTIATE_TEST_SUITE_P(Plan, SheetDates,
                         ::testing::Values(DateCase{QDateTime(QDate(1900, 1, 1), QTime(0, 0)), 1},
                                           DateCase{QDateTime(QDate(1900, 2, 28), QTime(0, 0)), 59},
                                           DateCase{QDateTime(QDate(1900, 3, 1), QTime(0, 0)), 61},
                                           DateCase{QDateTime(QDate(2026, 12, 17), QTime(14, 5)),
                                                    46373 + (14 * 60 + 5) / 1440.0},
                                           DateCase{
                                               QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)),
                                               46387 + 86399 / 86400.0}));

TEST(SheetPlanTest, TitleRowsAreMergedAcrossTheTableWithTheirFonts) {
    const SheetPlan plan = samplePlan();
    // One merge for each title row, in row order, covering columns 0 to 3 of the four-column
    // sample.
    ASSERT_EQ(plan.merges.size(), 4u);
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(plan.merges[row].row, row);
        EXPECT_EQ(plan.merges[row].firstCol, 0);
        EXPECT_EQ(plan.merges[row].lastCol, 3);
    }
    EXPECT_TRUE(plan.styleOf(*plan.cell(0, 0)).greyFill);
    EXPECT_FALSE(plan.styleOf(*plan.cell(0, 0)).font.isEmpty());
    EXPECT_TRUE(plan.styleOf(*plan.cell(1, 0)).bold);
    EXPECT_FALSE(plan.styleOf(*plan.cell(1, 0)).italic);
    EXPECT_EQ(plan.styleOf(*plan.cell(1, 0)).size, 12);
    // The direction row has the default style in all respects, so any attribute set on it would
    // fail here.
    EXPECT_EQ(plan.styleOf(*plan.cell(2, 0)), CellStyle{});
    EXPECT_TRUE(plan.styleOf(*plan.cell(3, 0)).bold);
    EXPECT_TRUE(plan.styleOf(*plan.cell(3, 0)).italic);
    // Pairs of row and height. Rows not listed keep the spreadsheet's own height, so an extra
    // entry is as wrong as a missing one.
    const std::vector<std::pair<int, double>> heights{{1, 30.0}, {3, 30.0}};
    EXPECT_EQ(plan.rowHeights, heights);
    EXPECT_EQ(plan.selectedRow, 3);
    EXPECT_EQ(plan.selectedLastCol, 3);
}

TEST(SheetPlanTest, ColumnsAreAsWideAsTheirWidestText) {
    const SheetPlan plan = samplePlan();
    ASSERT_EQ(plan.widths.size(), 4u);
    // The title rows do not widen the columns.
    EXPECT_EQ(plan.widths[0], exchange::FittedWidth({QStringLiteral("№ режима")}));
    // The caption decides here, as the values below it, 1.50 and 2.30, are no wider.
    EXPECT_EQ(plan.widths[1], exchange::FittedWidth({QStringLiteral("1(А)")}));
    // The width follows the date as it is shown, not the day number stored in the cell.
    EXPECT_EQ(plan.widths[2], exchange::FittedWidth({QStringLiteral("12/17/26 14:05")}));
    EXPECT_EQ(plan.widths[3], exchange::FittedWidth({QStringLiteral("=A1+1")}));
    EXPECT_LT(exchange::FittedWidth({QStringLiteral("1")}), exchange::FittedWidth({QStringLiteral("12345")}));
    EXPECT_EQ(exchange::FittedWidth({QStringLiteral("12345"), QStringLiteral("1")}),
              exchange::FittedWidth({QStringLiteral("12345")}));
    // A text with line breaks needs only the width of its longest line, not of all its characters
    // together.
    EXPECT_EQ(exchange::FittedWidth({QStringLiteral("длинная строка\nкороткая")}),
              exchange::FittedWidth({QStringLiteral("длинная строка")}));
}

TEST(SheetPlanTest, OrientationFollowsTheMark) {
    EXPECT_FALSE(samplePlan(false).landscape);
    EXPECT_TRUE(samplePlan(true).landscape);
}

TEST(SheetPlanTest, AWindowWithoutRecordsGivesNoSheet) {
    // No data rows means no plan at all, rather than a sheet with titles only.
    EXPECT_FALSE(exchange::ExcelBuildData(WideTable(3, 0), false, kTitles).has_value());
}

// The sum of the columns' widths as the workbook writes them, each with its padding.
double across(const SheetPlan& plan, int first, int last) {
    double sum = 0;
    // Both ends are included, so the last index passed in must be an existing column.
    for (int k = first; k <= last; ++k) sum += plan.widths[static_cast<size_t>(k)] + 5.0 / 7.0;
    return sum;
}

TEST(SheetPlanTest, TwentySevenColumnsReachColumnAA) {
    for (const bool landscape : {false, true}) {
        const auto plan = exchange::ExcelBuildData(WideTable(27, 2), landscape, kTitles);
        ASSERT_TRUE(plan.has_value());
        // Index 26 is the 27th column, AA, and row 6 is the second of the two data rows; the next
        // index must find no cell.
        EXPECT_NE(plan->cell(6, 26), nullptr);
        EXPECT_EQ(plan->cell(6, 27), nullptr);
        // Wider than a page: the titles are merged across the columns the first page
        // holds, not split over two pages.
        const double page = exchange::PrintedWidth(landscape);
        const int last = plan->merges.front().lastCol;
        EXPECT_LT(last, 26);
        EXPECT_LE(across(*plan, 0, last), page);
        // Together with the line above this pins the merge exactly: the columns up to last fit on
        // the page, and one more would not.
        EXPECT_GT(across(*plan, 0, last + 1), page);
        EXPECT_EQ(plan->selectedLastCol, last);
    }
}

// A job description of 255 characters: its column takes half the printed page, its
// text wraps, its row grows to hold it; the titles wrap within the page the same way.
TEST(SheetPlanTest, LongTextsWrapWithinThePrintedPage) {
    exchange::TableData t = SampleTable();
    QString description;
    while (description.size() < 250) description += QStringLiteral("пробный груз в плоскости ");
    description = description.left(255);
    // The first data row and fourth column, which is cell D6 of the sheet and (5, 3) in the plan.
    t.rows[0][3] = description;
    const QString remark = description.left(140);
    for (const bool landscape : {false, true}) {
        const auto plan = exchange::ExcelBuildData(
            t, landscape, exchange::SheetTitles{kTitles.company, remark, kTitles.direction});
        ASSERT_TRUE(plan.has_value());
        const double page = exchange::PrintedWidth(landscape);
        EXPECT_LE(across(*plan, 3, 3), page / 2);
        EXPECT_LE(across(*plan, 0, 3), page);
        EXPECT_TRUE(plan->styleOf(*plan->cell(5, 3)).wrap);
        EXPECT_TRUE(plan->styleOf(*plan->cell(4, 3)).wrap) << "the caption of that column";
        EXPECT_FALSE(plan->styleOf(*plan->cell(5, 1)).wrap) << "a column of numbers";
        // The whole column wraps; nothing else of its look changes.
        const CellStyle& wrapped = plan->styleOf(*plan->cell(7, 3));
        EXPECT_TRUE(wrapped.wrap);
        EXPECT_EQ(wrapped.align, HAlign::Left);
        EXPECT_TRUE(wrapped.border);
        EXPECT_TRUE(wrapped.vcenter);

        // Counted with the width the plan itself chose, so the expected height agrees with the
        // column whatever the page orientation.
        const int lines = exchange::WrappedLines(description, plan->widths[3]);
        EXPECT_GE(lines, 4);
        std::map<int, double> heights(plan->rowHeights.begin(), plan->rowHeights.end());
        // Every wrapped line adds 15, so four lines would give 60.
        EXPECT_EQ(heights[5], 15.0 * lines);
        EXPECT_EQ(heights.count(6), 0u) << "a short row keeps its height";
        EXPECT_TRUE(plan->styleOf(*plan->cell(1, 0)).wrap);
        // The description row is 30 high when its text is short; here the merged width is too
        // small for 140 characters in one line.
        EXPECT_GT(heights[1], 30.0);
        EXPECT_FALSE(plan->styleOf(*plan->cell(0, 0)).wrap);
    }
}

struct WrapCase {
    const char* text;
    double width;
    int lines;
};

class WrappedLines : public ::testing::TestWithParam<WrapCase> {};

// With 10 characters a line, "ротор опора" has 11 and needs two lines, while "опора вал" has 9 and
// shares one. A word of 14 is cut into 10 and 4; one of 17 after "вал" starts a new line and is
// cut into 10 and 7, three lines in all. An empty text still counts as one line, and a line break
// counts even where the width would do.
TEST_P(WrappedLines, KeepWordsWholeWhereTheyFit) {
    const WrapCase& c = GetParam();
    EXPECT_EQ(exchange::WrappedLines(QString::fromUtf8(c.text), c.width), c.lines) << c.text;
}

// A width of 12 holds 10 characters a line.
INSTANTIATE_TEST_SUITE_P(
    Plan, WrappedLines,
    ::testing::Values(WrapCase{"", 12, 1}, WrapCase{"ротор", 12, 1}, WrapCase{"ротор опора", 12, 2},
                      WrapCase{"ротор опора вал", 12, 2}, WrapCase{"турбогенератор", 12, 2},
                      WrapCase{"вал турбогенераторный", 12, 3}, WrapCase{"вал\nопора", 40, 2}));

TEST(SheetPlanTest, OneColumnIsNotMerged) {
    const auto plan = exchange::ExcelBuildData(WideTable(1, 1), false, kTitles);
    ASSERT_TRUE(plan.has_value());
    // A merge needs at least two cells, so a table of one column gets none; its titles are still
    // written to column 0.
    EXPECT_TRUE(plan->merges.empty());
    EXPECT_EQ(plan->cell(3, 0)->text, "Таблица векторов");
}

struct LetterCase {
    // Counted from 1, unlike the column indexes of the plan.
    int k;
    const char* letters;
};
class ColumnLetters : public ::testing::TestWithParam<LetterCase> {};
TEST_P(ColumnLetters, NameTheColumn) {
    EXPECT_EQ(exchange::ColumnLetters(GetParam().k), QLatin1String(GetParam().letters));
}
// There is no zero digit, which is where the carry is easy to get wrong: 26 is Z, 52 is 1 * 26 +
// 26 and so AZ, and 53 is 2 * 26 + 1 and so BA.
INSTANTIATE_TEST_SUITE_P(Plan, ColumnLetters,
                         ::testing::Values(LetterCase{1, "A"}, LetterCase{26, "Z"}, LetterCase{27, "AA"},
                                           LetterCase{52, "AZ"}, LetterCase{53, "BA"}));

struct NameCase {
    const char* caption;
    const char* name;
};
class SheetNames : public ::testing::TestWithParam<NameCase> {};
TEST_P(SheetNames, AreTheCaptionsFirst31Characters) {
    const QString name = exchange::SheetName(QString::fromUtf8(GetParam().caption));
    EXPECT_EQ(name, QString::fromUtf8(GetParam().name));
    // A spreadsheet accepts no longer sheet name. Two of the captions below have 32 characters and
    // lose just their last one.
    EXPECT_LE(name.size(), 31);
    const auto plan = exchange::ExcelBuildData(SampleTable(QString::fromUtf8(GetParam().caption)), false, kTitles);
    EXPECT_EQ(plan->name, name);
    EXPECT_EQ(plan->cell(3, 0)->text, QString::fromUtf8(GetParam().caption)) << "row 4 keeps it whole";
}
INSTANTIATE_TEST_SUITE_P(
    Plan, SheetNames,
    ::testing::Values(NameCase{"Таблица векторов", "Таблица векторов"},
                      NameCase{"Таблица коэффициентов корреляции", "Таблица коэффициентов корреляци"},
                      NameCase{"Таблица чувствительностей (Расширенная)", "Таблица чувствительностей (Расш"},
                      NameCase{"Таблица приращений (Расширенная)", "Таблица приращений (Расширенная"}));

TEST(WorkbookOrderTest, NewSheetsGoInFrontAndTheWorkbooksOwnSheetStaysLast) {
    std::vector<SheetPlan> exported(3);
    exported[0].name = "Таблица векторов";
    exported[1].name = "Таблица грузов";
    exported[2].name = "Таблица НЧ";
    std::vector<QString> names;
    for (const SheetPlan& p : exchange::WorkbookOrder(exported)) names.push_back(p.name);
    // The sheets come out in the reverse of the order they were exported in, with the workbook's
    // own sheet behind them.
    EXPECT_EQ(names, (std::vector<QString>{"Таблица НЧ", "Таблица грузов", "Таблица векторов", "Лист1"}));
    EXPECT_EQ(exchange::WorkbookOrder({}).size(), 1u) << "only the diagram chosen: the workbook's own sheet";
}

}  // namespace

namespace {

TEST(WriteFailureTest, AWorkbookOrDocumentThatCannotBeWrittenSaysWhy) {
    // The folder does not exist, so both writers fail on opening the file, whatever the content.
    const QString missing = QStringLiteral("/nonexistent-korvanta-folder/книга");
    QString error;
    EXPECT_FALSE(exchange::WriteWorkbook(exchange::WorkbookOrder({}), missing + ".xlsx", error));
    EXPECT_FALSE(error.isEmpty());
    // Cleared so that the second check cannot pass on the message left by the first writer.
    error.clear();
    EXPECT_FALSE(exchange::WriteDocx(exchange::WordDocument(), missing + ".docx", error));
    EXPECT_FALSE(error.isEmpty());
}

}  // namespace
