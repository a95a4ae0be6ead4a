// The report engine: data formats, caption codes, pagination and drawing of pages,
// and one report printed to a PDF file and read back.
#include <gtest/gtest.h>

#include <QPdfWriter>
#include <QTemporaryDir>

#include "ReportSupport.h"
#include "print/ReportEngine.h"
#include "print/Reports.h"
#include "print/TextFit.h"

using namespace print;
using dao::FieldType;

namespace {

const QString nb(QChar(0x00A0));

struct FormatCase {
    QVariant value;
    FieldType type;
    DataFormat format;
    QString text;
};

class Formats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(Formats, RussianLocale) {
    const FormatCase& c = GetParam();
    EXPECT_EQ(FormatValue(c.value, c.type, c.format), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Values, Formats,
    ::testing::Values(
        FormatCase{0.5, FieldType::Single, DataFormat::Grouped2, "0,50"},
        FormatCase{1234.5, FieldType::Double, DataFormat::Grouped2, "1" + nb + "234,50"},
        FormatCase{1234.567, FieldType::Double, DataFormat::Grouped2, "1" + nb + "234,57"},
        FormatCase{-0.754, FieldType::Single, DataFormat::Grouped2, "-0,75"},
        FormatCase{1234567.0, FieldType::Double, DataFormat::Grouped2, "1" + nb + "234" + nb + "567,00"},
        // A Single is rounded as typed, not as its binary neighbour 0.28499999…
        FormatCase{double(0.285f), FieldType::Single, DataFormat::Grouped2, "0,29"},
        FormatCase{QVariant(), FieldType::Single, DataFormat::Grouped2, ""},
        FormatCase{QVariant(), FieldType::Long, DataFormat::General, ""},
        FormatCase{1234.5, FieldType::Double, DataFormat::Fixed2, "1234,50"},
        FormatCase{1234.6, FieldType::Double, DataFormat::GroupedWhole, "1" + nb + "235"},
        FormatCase{1500, FieldType::Long, DataFormat::GroupedWhole, "1" + nb + "500"},
        FormatCase{12, FieldType::Long, DataFormat::GroupedWhole, "12"},
        FormatCase{45, FieldType::Long, DataFormat::General, "45"},
        FormatCase{double(0.1f), FieldType::Single, DataFormat::General, "0,1"},
        FormatCase{QString("П-1"), FieldType::Text, DataFormat::General, "П-1"},
        FormatCase{QString("П-1"), FieldType::Text, DataFormat::Grouped2, "П-1"}));

TEST(Captions, CodesAreReplacedPerPage) {
    const QDateTime now(QDate(2026, 12, 17), QTime(9, 5, 30));
    EXPECT_EQ(ExpandCaption("%D", 1, 1, now), "17 декабря 2026 г.");
    EXPECT_EQ(ExpandCaption("%T", 1, 1, now), "09:05:30");
    EXPECT_EQ(ExpandCaption("Лист %p из %P", 2, 5, now), "Лист 2 из 5");
    EXPECT_EQ(ExpandCaption("100%", 1, 1, now), "100%");
    EXPECT_EQ(ExpandCaption("%x%", 1, 1, now), "%x%");
}

// 16838 twips of A4 less two margins of 500.
constexpr int kPortraitBody = 15838;
constexpr int kLandscapeBody = 10906;

struct PageCase {
    int rows;
    int body;
    std::vector<int> perPage;
};

class Pagination : public ::testing::TestWithParam<PageCase> {};

TEST_P(Pagination, RowsPerPage) {
    const PageCase& c = GetParam();
    const ReportDesign d = rptVectors(pointContext());
    const std::vector<PagePlan> plan = Paginate(d, c.rows, c.body);
    std::vector<int> perPage;
    int next = 0;
    for (size_t i = 0; i < plan.size(); ++i) {
        EXPECT_EQ(plan[i].reportHeader, i == 0);
        EXPECT_EQ(plan[i].firstRow, next);
        next += plan[i].rowCount;
        perPage.push_back(plan[i].rowCount);
    }
    EXPECT_EQ(perPage, c.perPage);
}

// First page: (15838 - 870 - 1800 - 600) / 300 = 41 rows; later pages (15838 - 870 - 600)
// / 300 = 47; landscape 25 and 31.
INSTANTIATE_TEST_SUITE_P(Vectors, Pagination,
                         ::testing::Values(PageCase{0, kPortraitBody, {0}},
                                           PageCase{1, kPortraitBody, {1}},
                                           PageCase{41, kPortraitBody, {41}},
                                           PageCase{42, kPortraitBody, {41, 1}},
                                           PageCase{89, kPortraitBody, {41, 47, 1}},
                                           PageCase{60, kLandscapeBody, {25, 31, 4}},
                                           // A page too small for a row still takes one.
                                           PageCase{2, 1000, {1, 1}}));

ReportData vectorRows(int count) {
    ReportData data;
    data.fields << "Key" << "N";
    data.types = {FieldType::Long, FieldType::Long};
    for (int i = 1; i <= 8; ++i) {
        data.fields << QString("A%1").arg(i) << QString("F%1").arg(i);
        data.types.push_back(FieldType::Single);
        data.types.push_back(FieldType::Long);
    }
    for (int r = 1; r <= count; ++r) {
        std::vector<QVariant> row{7, r};
        for (int i = 1; i <= 8; ++i) {
            row.push_back(r == 1 && i == 1 ? QVariant(1234.567) : QVariant(r + i / 10.0));
            row.push_back(r == 1 && i == 2 ? QVariant() : QVariant(100 * i + r));
        }
        data.rows.push_back(row);
    }
    return data;
}

std::vector<RecordingCanvas> renderAll(const ReportDesign& d, const ReportData& data, int body) {
    const std::vector<PagePlan> plan = Paginate(d, static_cast<int>(data.rows.size()), body);
    std::vector<RecordingCanvas> pages(plan.size());
    for (size_t i = 0; i < plan.size(); ++i)
        RenderPage(d, data, plan[i], int(i) + 1, int(plan.size()), QDateTime::currentDateTime(),
                   pages[i], body + 2 * d.margin);
    return pages;
}

TEST(Pages, HeaderOnFirstPageColumnCaptionsAndFooterOnEvery) {
    const ReportDesign d = rptVectors(pointContext());
    const auto pages = renderAll(d, vectorRows(89), kPortraitBody);
    ASSERT_EQ(pages.size(), 3u);
    for (size_t i = 0; i < pages.size(); ++i) {
        const QStringList t = pages[i].allTexts();
        EXPECT_EQ(t.contains("Таблица векторов вибрации подшипников"), i == 0) << i;
        EXPECT_EQ(t.contains("Направление: Вертикальное"), i == 0) << i;
        EXPECT_TRUE(t.contains("П8")) << i;
        EXPECT_EQ(t.count("A"), 8) << i;
        EXPECT_TRUE(t.contains(QString::number(i + 1))) << i;  // %p
        // The footer at the bottom margin: 16838 - 500 - 870 + 567 + centring.
        const DrawnText* sheet = pages[i].find("Лист");
        ASSERT_NE(sheet, nullptr);
        EXPECT_GT(sheet->y, 16838 - 500 - 870 + 567 - 1);
        EXPECT_LT(sheet->y, 16838 - 500);
    }
    // The page's own rows only: run 42 opens the second page.
    const DrawnText* n42 = pages[1].find("42");
    ASSERT_NE(n42, nullptr);
    EXPECT_FALSE(pages[0].find("42"));
    // Page header 600 below the top margin on a later page; the first cell of the row.
    EXPECT_GT(n42->y, 500 + 600);
    EXPECT_LT(n42->y, 500 + 600 + 300);
}

TEST(Pages, EmptyReportIsOneSheetOfOne) {
    const ReportDesign d = rptChuv(pointContext());
    const auto pages = renderAll(d, vectorRows(0), kPortraitBody);
    ASSERT_EQ(pages.size(), 1u);
    const QStringList t = pages[0].allTexts();
    EXPECT_TRUE(t.contains("Таблица чувствительностей"));
    EXPECT_EQ(t.count("1"), 2);  // Лист 1 из 1
    EXPECT_TRUE(t.contains("из"));
}

TEST(Pages, ValuesAreFormattedAndRightAlignedInTheirCells) {
    const ReportDesign d = rptVectors(pointContext());
    const auto pages = renderAll(d, vectorRows(1), kPortraitBody);
    const QStringList t = pages[0].allTexts();
    EXPECT_TRUE(t.contains("1" + nb + "234,57"));
    EXPECT_TRUE(t.contains("1,20"));   // A2 of run 1
    EXPECT_TRUE(t.contains("101"));    // F1
    EXPECT_FALSE(t.contains("201"));   // F2 is Null: nothing printed
    // A right-aligned value ends 100 twips before its cell's right edge, kept clear of its box's.
    RecordingCanvas probe;
    probe.setFont(reportFont());
    const DrawnText* a = pages[0].find("1" + nb + "234,57");
    ASSERT_NE(a, nullptr);
    const ReportControl& cell = d.control("shpDA1");
    probe.setFont(a->font);
    EXPECT_NEAR(a->x + probe.textWidth(a->text), 500 + cell.right() - 100 - kCellPadding, 1);
    // Too wide for its 539-twip box at the report font: smaller, but whole and inside its cell.
    EXPECT_LT(a->font.points, reportFont().points);
    EXPECT_GE(a->x, 500 + cell.left);
    // The date is printed whole, though wider than its label.
    EXPECT_TRUE(std::any_of(t.begin(), t.end(), [](const QString& s) { return s.endsWith(" г."); }));
}

TEST(Pages, HiddenPointPrintsNothing) {
    const ReportDesign d = rptVectors(pointContext(0xF7));  // point 4 hidden
    const auto pages = renderAll(d, vectorRows(1), kPortraitBody);
    const QStringList t = pages[0].allTexts();
    EXPECT_FALSE(t.contains("П4"));
    EXPECT_FALSE(t.contains("1,40"));  // A4 of run 1
    EXPECT_EQ(t.count("A"), 7);
    EXPECT_TRUE(t.contains("1,50"));
}

TEST(Pages, LongCaptionsWrapInTheirCellAndAreCutAtItsEdge) {
    ReportContext ctx = pointContext();
    ctx.pointName[1] = "Очень длинное название подшипника номер один";
    const ReportDesign d = rptChuv(ctx);
    const auto pages = renderAll(d, vectorRows(0), kPortraitBody);
    // "Плоскость уст." takes two lines in its 600-high caption.
    const DrawnText* first = pages[0].find("Плоскость");
    const DrawnText* second = pages[0].find("уст.");
    ASSERT_TRUE(first && second);
    EXPECT_GT(second->y, first->y);
    // The one-line point caption first gets smaller, then is cut inside its 2 × 550 cell.
    RecordingCanvas probe;
    int seen = 0;
    for (const DrawnText& t : pages[0].texts) {
        if (!t.text.startsWith("Очень")) continue;
        ++seen;
        probe.setFont(t.font);
        EXPECT_LE(probe.textWidth(t.text), 1100);
        EXPECT_LT(t.font.points, captionFont().points);
        EXPECT_LT(t.text.size(), ctx.pointName[1].size());
    }
    EXPECT_EQ(seen, 1);
}

// Point names of two lines ("Подшипник №1 / передний ЦВД") stand inside their cells,
// clear of the lines above and below them, as every other caption and value does.
TEST(Pages, EveryLineStaysInsideItsCellClearOfItsLines) {
    ReportContext ctx = pointContext();
    for (int i = 1; i <= 8; ++i) ctx.pointName[i] = QString("Подшипник №%1 / передний ЦВД").arg(i);
    for (const ReportDesign& d : {rptVectors(ctx), rptPrirar(ctx), rptChuv(ctx)}) {
        const auto pages = renderAll(d, vectorRows(3), kPortraitBody);
        int inCells = 0, twoLines = 0;
        for (const DrawnText& t : pages[0].texts) {
            // The smallest cell the text begins in.
            const QRect* cell = nullptr;
            for (const QRect& r : pages[0].frames)
                if (QRectF(r).contains(t.x + 1, t.y + 1) && (!cell || r.height() < cell->height())) cell = &r;
            if (!cell) continue;
            ++inCells;
            if (t.text == "передний ЦВД") ++twoLines;
            EXPECT_GE(t.y, cell->top() + kCellPadding - 0.5) << t.text.toStdString();
            EXPECT_LE(t.y + LineHeight(t.font), cell->top() + cell->height() - kCellPadding + 0.5)
                << t.text.toStdString();
        }
        EXPECT_GT(inCells, 40);
        EXPECT_EQ(twoLines, 8);
    }
}

TEST(Pages, NarrowCaptionsBreakAfterCommasAndShrinkRatherThanLoseLetters) {
    const ReportDesign d = rptMode(pointContext());
    const auto pages = renderAll(d, vectorRows(0), kPortraitBody);
    QString joined;
    for (const DrawnText& t : pages[0].texts)
        if (t.y > 500 + 1567 && t.y < 500 + 1567 + 570 && t.x < 500 + 800) joined += t.text + '|';
    // Columns 1 and 2 at 0 and 400, each 400 wide: every letter is there, over lines.
    EXPECT_EQ(QString(joined).remove('|'), "№режимаQосп,т/час") << joined.toStdString();
}

TEST(Pdf, ReportReadsBackFromTheFile) {
    QTemporaryDir dir;
    const QString file = dir.filePath("report.pdf");
    {
        QPdfWriter pdf(file);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        QString error;
        ASSERT_TRUE(PrintPages(rptVectors(pointContext()), vectorRows(50), pdf, &error)) << error.toStdString();
    }
    const QString text = pdfText(file);
    if (text.isEmpty()) GTEST_SKIP() << "pdftotext not installed";
    EXPECT_TRUE(text.contains("Таблица векторов вибрации подшипников"));
    EXPECT_TRUE(text.contains("Корванта v1.2.235"));
    EXPECT_TRUE(text.contains("Направление: Вертикальное"));
    EXPECT_TRUE(text.contains(QRegularExpression("Лист\\s+1\\s+из\\s+2")));
    EXPECT_TRUE(text.contains(QRegularExpression("Лист\\s+2\\s+из\\s+2")));
    EXPECT_TRUE(text.contains(QRegularExpression("1.234,57")));
    EXPECT_TRUE(text.contains(QString(QChar(0x03D5))));
}

}  // namespace

namespace {

// The rule every report text follows: one size per column from its widest value, never
// under 6 pt, words kept whole, the rest cut at the box's edge with "…".
TEST(TextFit, OneSizePerColumnWordsWholeAndCutWithAnEllipsis) {
    RecordingCanvas canvas;
    const ReportFont design = reportFont();
    // A 400-twip cell: the thousands decide the column's size, the short value follows it.
    const ReportFont column = FitFont(design, {"9,5", "1143,39"}, 400 - 2 * kCellPadding, 300, false, canvas);
    EXPECT_LT(column.points * column.stretch, design.points * 100);
    EXPECT_GE(column.points, kMinPoints);
    canvas.setFont(column);
    EXPECT_LE(canvas.textWidth("1143,39"), 400 - 2 * kCellPadding);

    // A caption in a tall box breaks between its words, never inside one.
    const ReportFont bold = captionFont();
    const ReportFont caption = FitFont(bold, {"Плоскость уст."}, 800, 500, true, canvas);
    const QStringList lines = FitLines("Плоскость уст.", caption, 800, 500, true, canvas);
    EXPECT_EQ(lines, QStringList({"Плоскость", "уст."}));

    // What does not fit even at the smallest, narrowest set is cut at the edge.
    ReportFont smallest = design;
    smallest.points = kMinPoints;
    smallest.stretch = kMinStretch;
    const QString name = "Константинопольский Александр Владимирович";
    EXPECT_EQ(FitFont(design, {name}, 600, 300, false, canvas), smallest);
    const QStringList cut = FitLines(name, smallest, 600, 100, false, canvas);
    ASSERT_EQ(cut.size(), 1);
    EXPECT_TRUE(cut[0].endsWith(QChar(0x2026)));
    EXPECT_TRUE(name.startsWith(cut[0].chopped(1)));
    EXPECT_LE(canvas.textWidth(cut[0]), 600);
}

}  // namespace
