// The weights, per-point scalar, landscape and maximum increments reports: their column
// layouts, fixed landscape frames and titles.
#include <gtest/gtest.h>

#include "ReportSupport.h"
#include "print/ReportEngine.h"
#include "print/Reports.h"

using namespace print;

namespace {

// One report layout to check. Bit i-1 of shown switches point i on, c is the width of one point
// column, lefts holds the expected left edges of the shown columns in order, and end is the right
// edge of the last one. Positions are in the report's own units, twips.
struct ColumnCase {
    const char* report;
    unsigned shown;
    int orientation;
    int c;
    std::vector<int> lefts;
    int end;
};

// Lets the test framework name a failing case by its report, mask and orientation.
std::ostream& operator<<(std::ostream& os, const ColumnCase& c) {
    return os << c.report << " shown=" << c.shown << " orientation=" << c.orientation;
}

class PointColumns : public ::testing::TestWithParam<ColumnCase> {};

// The point columns share what remains to the right of the fixed columns. With 8 points in
// portrait rptTable, (10800 - 1134) / 8 = 1208.25 gives 1208. Halves go to the even number: 9666 /
// 4 = 2416.5 gives 2416, while 10700 / 8 = 1337.5 in rptCorelation gives 1338. Because the width
// is rounded once and then repeated, the last edge can miss the layout width by a few units, as in
// 1134 + 7 × 1381 = 10801.
TEST_P(PointColumns, OneColumnPerShownPoint) {
    const ColumnCase& c = GetParam();
    const ReportDesign d = BuildReport(c.report, pointContext(c.shown, c.orientation), "Т");
    const bool correlation = QString(c.report) == "rptCorelation";
    // The two reports name the value text and its cell differently, while the caption controls lbl
    // and shp are named alike in both.
    const QString value = correlation ? "txtP" : "txtA", cell = correlation ? "shpP" : "shpDA";
    std::vector<int> lefts;
    int end = -1;
    for (int i = 1; i <= 8; ++i) {
        const QString n = QString::number(i);
        // For the mask 0xED and point 2, 0xED >> 1 is 0x76, whose lowest bit is 0, so the point is
        // hidden.
        const bool on = (c.shown >> (i - 1)) & 1u;
        for (const QString& name : {"lbl" + n, "shp" + n, value + n, cell + n})
            EXPECT_EQ(d.control(name).visible, on) << name.toStdString();
        // A hidden point keeps its controls in the design, but their places are not checked, and
        // it adds nothing to lefts. That is how the test sees the later columns close up.
        if (!on) continue;
        EXPECT_EQ(d.control("lbl" + n).caption, "П" + n);
        for (const QString& name : {"lbl" + n, "shp" + n, cell + n}) {
            EXPECT_EQ(d.control(name).left, d.control("lbl" + n).left);
            EXPECT_EQ(d.control(name).width, c.c);
        }
        EXPECT_EQ(d.control(value + n).left, d.control("lbl" + n).left);
        // The text starts at the column's left edge and ends 100 short of its right edge, so a
        // right-hand gap separates it from the cell border.
        EXPECT_EQ(d.control(value + n).width, c.c - 100);
        lefts.push_back(d.control("lbl" + n).left);
        // Overwritten on each shown point, so after the loop it holds the right edge of the last
        // shown one.
        end = d.control(cell + n).right();
    }
    EXPECT_EQ(lefts, c.lefts);
    EXPECT_EQ(end, c.end);
}

INSTANTIATE_TEST_SUITE_P(
    Reports, PointColumns,
    ::testing::Values(ColumnCase{"rptTable", 0xFF, 1, 1208, every(1134, 1208, 8), 10798},
                      ColumnCase{"rptTable", 0x0F, 1, 2416, every(1134, 2416, 4), 10798},
                      ColumnCase{"rptTable", 0x7F, 1, 1381, every(1134, 1381, 7), 10801},
                      ColumnCase{"rptTable", 0xFF, 2, 1833, every(1134, 1833, 8), 15798},
                      // Points 2 and 5 hidden: point 3 stands where point 2 would.
                      ColumnCase{"rptTable", 0xED, 1, 1611, every(1134, 1611, 6), 10800},
                      // Spread over 15800 whatever the printer's orientation.
                      ColumnCase{"rptCorelation", 0xFF, 1, 1338, every(5100, 1338, 8), 15804},
                      ColumnCase{"rptCorelation", 0xFF, 2, 1338, every(5100, 1338, 8), 15804},
                      ColumnCase{"rptCorelation", 0x0F, 1, 2675, every(5100, 2675, 4), 15800},
                      ColumnCase{"rptCorelation", 0x07, 1, 3567, every(5100, 3567, 3), 15801},
                      ColumnCase{"rptCorelation", 0x3F, 1, 1783, every(5100, 1783, 6), 15798}));

TEST(PointColumns, NoShownPointHidesEveryPointColumn) {
    for (const char* report : {"rptTable", "rptCorelation"}) {
        // With an empty mask there is no number of columns to divide the width by. The report must
        // still be built, with its number column in place.
        const ReportDesign d = BuildReport(report, pointContext(0), "Т");
        for (int i = 1; i <= 8; ++i) EXPECT_FALSE(d.control("lbl" + QString::number(i)).visible);
        EXPECT_TRUE(d.control("lblN").visible);
    }
}

TEST(Weights, NoteColumnFillsTheLayoutWidth) {
    // W is the layout width that follows the orientation: 10800 for portrait (1) and 15800 for
    // landscape (2).
    for (const auto& [orientation, W] : {std::pair{1, 10800}, std::pair{2, 15800}}) {
        const ReportDesign d = rptGruz(pointContext(0xFF, orientation));
        for (const char* cell : {"lblPrim", "shpPrim", "shpPrimD"}) {
            EXPECT_EQ(d.control(cell).left, 5100);
            EXPECT_EQ(d.control(cell).right(), W - 100);
        }
        // The text is as wide as its cell, W - 5200, but is shifted right by 100. It therefore
        // ends at W, while the cell ends at W - 100.
        EXPECT_EQ(d.control("txtPrimD").left, 5200);
        EXPECT_EQ(d.control("txtPrimD").right(), W);
        EXPECT_FALSE(d.hasControl("lblDirection"));
        EXPECT_EQ(d.control("Text3").format, DataFormat::GroupedWhole);
        EXPECT_EQ(d.control("Text3").right(), 3800);  // 100 short of its cell
        EXPECT_EQ(d.control("Text1").align, Align::Center);
    }
}

TEST(MaximumIncrements, FiveEqualColumns) {
    // Five columns share the width with no remainder: 10800 / 5 = 2160 and 15800 / 5 = 3160.
    for (const auto& [orientation, c] : {std::pair{1, 2160}, std::pair{2, 3160}}) {
        const ReportDesign d = rptPrirarMax(pointContext(0xFF, orientation));
        for (int i = 1; i <= 5; ++i) {
            const QString n = QString::number(i);
            for (const QString& name : {"lbl" + n, "shp" + n, "shpd" + n}) {
                EXPECT_EQ(d.control(name).left, (i - 1) * c);
                EXPECT_EQ(d.control(name).width, c);
            }
            // Here the text is inset by 100 on both sides of its cell, hence the width c - 200.
            EXPECT_EQ(d.control("txt" + n).left, (i - 1) * c + 100);
            EXPECT_EQ(d.control("txt" + n).width, c - 200);
        }
        EXPECT_EQ(d.control("lbl2").caption, d.control("lbl3").caption);
    }
    const ReportDesign d = rptPrirarMax(pointContext());
    EXPECT_EQ(d.control("lblDate").left, 9675);
    EXPECT_EQ(d.control("lblTime").left, 8535);
    const std::vector<int> footer{d.control("lblPage").left, d.control("lblCurrent").left,
                                  d.control("lblFrom").left, d.control("lblTotal").left};
    EXPECT_EQ(footer, (std::vector<int>{8535, 9090, 9660, 10230}));
}

// These frames have the same places for both orientations, unlike the weights and maximum
// increments reports, whose columns are spread anew. A landscape design that doesn't fit the sheet
// is scaled as a whole when the page is set up.
TEST(Landscape, FramesStayAtTheirDesignPlaces) {
    for (const char* report : {"rptMode", "rptCorelation", "rptChuvAll"}) {
        for (int orientation : {1, 2}) {
            const ReportDesign d = BuildReport(report, pointContext(0xFF, orientation), "Т");
            EXPECT_EQ(d.control("lblPage").left, 13500) << report;
            EXPECT_EQ(d.control("lblMaster").left, 0) << report;
            EXPECT_GT(d.control("lblDate").left, 14000) << report;
            EXPECT_EQ(d.control("lblMaster").caption.isEmpty(), false);
        }
        EXPECT_TRUE(IsLandscapeReport(report));
    }
    EXPECT_FALSE(IsLandscapeReport("rptVectors"));
    // rptTable does not count as a landscape design, although it can be spread over 15800. The
    // answer depends on the report's name, not on the printer's orientation.
    EXPECT_FALSE(IsLandscapeReport("rptTable"));
    EXPECT_FALSE(rptMode(pointContext()).hasControl("lblDirection"));
    EXPECT_FALSE(rptChuvAll(pointContext()).hasControl("lblDirection"));
    EXPECT_FALSE(rptChuvAll(pointContext()).hasControl("lblRem"));
    EXPECT_EQ(rptCorelation(pointContext(), "Т").control("lblDirection").caption,
              "Направление: Вертикальное");
}

TEST(Landscape, RegimesPrintEveryParameterAcrossThePage) {
    // Just one point is shown here, to prove that the mask has no effect on the 29 parameter
    // columns.
    const ReportDesign d = rptMode(pointContext(0x01));
    int shown = 0, end = 0;
    for (int i = 1; i <= 29; ++i) {
        const ReportControl& v = d.control("txtC" + QString::number(i));
        shown += v.visible ? 1 : 0;
        end = std::max(end, d.control("shpDC" + QString::number(i)).right());
    }
    EXPECT_EQ(shown, 29);
    EXPECT_EQ(end, 15800);
    // After the first column the numbering is shifted by one: column n shows the field Param(n-1),
    // so column 27 shows Param26.
    EXPECT_EQ(d.control("txtC2").dataField, "Param1");
    EXPECT_EQ(d.control("txtC27").dataField, "Param26");
    EXPECT_EQ(d.control("lblC2").caption, "Qосп,т/час");
    EXPECT_EQ(d.control("lblC29").caption, "Характеристика режима");
}

TEST(Landscape, CorrelationTitleNamesTheCheckedKind) {
    const QString prefix = "Таблица коэффициентов корреляции режимных параметров и ";
    EXPECT_EQ(CorelationTitle(2), prefix + "НЧ составляющих вибрации");
    EXPECT_EQ(CorelationTitle(4), prefix + "виброскорости");
    // An index of -1, with no kind checked, leaves the bare prefix rather than failing.
    EXPECT_EQ(CorelationTitle(-1), prefix);
    EXPECT_EQ(rptCorelation(pointContext(), CorelationTitle(0)).control("lblName").caption,
              prefix + "амлитуды оборотной составляющей вибрации");
}

TEST(Landscape, DatabaseSensitivityRowsCarryTheirOwnPointNames) {
    const ReportDesign d = rptChuvAll(pointContext());
    EXPECT_EQ(d.control("lblPoint3").caption, "Подш.№3");
    EXPECT_EQ(d.control("txtName3").dataField, "Name3");
    EXPECT_EQ(d.control("txtA3").format, DataFormat::Fixed2);
    EXPECT_EQ(d.control("txtA3").top, 300);
    EXPECT_EQ(d.control("shpDF8").right(), 14800);

    // The data holds fields for point 1 only, although the design also binds controls such as
    // txtName3 to Name3. Rendering has to cope with bound fields that the data does not have.
    ReportData data;
    data.fields = {"Date", "Stancia", "Name1", "A1", "F1", "Status"};
    data.types = {dao::FieldType::Date, dao::FieldType::Text, dao::FieldType::Text,
                  dao::FieldType::Single, dao::FieldType::Long, dao::FieldType::Text};
    data.rows.push_back({QDateTime(QDate(2026, 12, 1), QTime()), "ГРЭС-1", "ПП-1", 12.346, 45, "Расчет"});
    data.rows.push_back({QDateTime(QDate(2026, 11, 2), QTime()), "ТЭЦ-2", "Опора А", 0.5, 270, "Ручной ввод"});
    RecordingCanvas page;
    // The body height 10906 is the sheet height 11906 less 1000. The texts expected below show the
    // formatting: 12.346 becomes 12,35 and 0.5 becomes 0,50, with a decimal comma.
    RenderPage(d, data, Paginate(d, 2, 10906)[0], 1, 1, QDateTime::currentDateTime(), page, 11906);
    const QStringList t = page.allTexts();
    for (const char* s : {"01.12.2026", "ПП-1", "Опора А", "12,35", "0,50", "45", "Ручной ввод"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s;
}

TEST(Frame, EmptyTablePrintsTheFrameOnly) {
    const ReportDesign d = rptGruz(pointContext());
    RecordingCanvas page;
    ReportData none;
    none.fields = {"N", "P", "Massa", "F", "Prim"};
    none.types = {dao::FieldType::Long, dao::FieldType::Text, dao::FieldType::Single,
                  dao::FieldType::Long, dao::FieldType::Text};
    // Even with no rows Paginate must return one page, since its first element is taken here. The
    // sheet is portrait, 16838 high with a body of 15838.
    RenderPage(d, none, Paginate(d, 0, 15838)[0], 1, 1, QDateTime::currentDateTime(), page, 16838);
    const QStringList t = page.allTexts();
    EXPECT_TRUE(t.contains("Таблица установленных грузов"));
    EXPECT_TRUE(t.contains("Примечание"));
    EXPECT_TRUE(t.contains("Лист"));
    EXPECT_EQ(page.frames.size(), 5u);  // the five caption cells
}

TEST(Frame, LandscapeDesignOnAPortraitSheetIsDrawnWhole) {
    const QSize a4(11906, 16838);
    const PageSetup portrait = PageSetupFor(rptMode(pointContext()), a4);
    // The design needs a paper width of 16800, so a sheet 11906 wide gives a scale of about 0.709.
    // Measured in design units the sheet is then about 23759 high, which is why the body holds
    // more than it would at full size.
    EXPECT_NEAR(portrait.scale, 11906.0 / 16800, 1e-9);
    EXPECT_EQ(portrait.paper.width(), 16800);
    EXPECT_GT(portrait.body, 16838 - 1000);
    // Turned, the sheet is 16838 wide, which is enough for 16800, so nothing is scaled.
    const PageSetup fits = PageSetupFor(rptMode(pointContext()), a4.transposed());
    EXPECT_EQ(fits.scale, 1.0);
    EXPECT_EQ(fits.body, 11906 - 1000);
    // A portrait report a few twips over W keeps its size.
    EXPECT_EQ(PageSetupFor(rptVectors(pointContext(0x7F)), a4).scale, 1.0);
}

}  // namespace
