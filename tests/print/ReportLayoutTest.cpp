// The layout step of the point reports: the common frame against the layout width and
// the point-pair columns, for the shown points and the printer's orientation.
#include <gtest/gtest.h>

#include "ReportSupport.h"
#include "print/Reports.h"

using namespace print;

namespace {

// One expected spread. The columns of a pair have equal width s, which is the room right of the
// leading columns divided by twice the number of shown points, then rounded: rptVectors with eight
// points in portrait gives (10800 - 570) / 16 = 639.375, so 639, and the last pair ends at 570 +
// 16 * 639 = 10794.
struct PairCase {
    const char* report;
    unsigned shown;  // bit i-1: point i shown
    int orientation;
    int s;
    std::vector<int> lefts;  // lefts of the shown points' pairs, in order
    int end;                 // right edge of the last pair
};

// googletest prints a failing parameter through this operator, which it finds because it stands in
// PairCase's own namespace; otherwise the struct would show as raw bytes. The mask comes out in
// decimal, so 0xFF reads as 255.
std::ostream& operator<<(std::ostream& os, const PairCase& c) {
    return os << c.report << " shown=" << c.shown << " orientation=" << c.orientation;
}

class PointPairs : public ::testing::TestWithParam<PairCase> {};

// Walks the points in order and collects the lefts of the shown ones only, so the final comparison
// fails if a hidden point leaves a gap in the row.
TEST_P(PointPairs, SpreadOverTheLayoutWidth) {
    const PairCase& c = GetParam();
    const ReportDesign d = BuildReport(c.report, pointContext(c.shown, c.orientation));
    std::vector<int> lefts;
    int end = -1;
    for (int i = 1; i <= 8; ++i) {
        const QString n = QString::number(i);
        const bool on = (c.shown >> (i - 1)) & 1u;
        // A hidden point has to take all ten of its controls with it; a single box left visible
        // would still be printed.
        for (const char* prefix : {"lbl", "shp", "lblA", "shpA", "lblF", "shpF", "txtA", "shpDA",
                                   "txtF", "shpDF"})
            EXPECT_EQ(d.control(prefix + n).visible, on) << prefix << i;
        if (!on) continue;
        const ReportControl& head = d.control("lbl" + n);
        EXPECT_EQ(head.caption, "П" + n);
        // The heading spans both columns, the A half starting at its left and the F half s further
        // on: with s = 639, point 1 has A at 570 and F at 1209.
        EXPECT_EQ(head.width, 2 * c.s);
        EXPECT_EQ(d.control("shp" + n).left, head.left);
        for (const char* a : {"lblA", "shpA", "shpDA", "txtA"}) EXPECT_EQ(d.control(a + n).left, head.left) << a;
        for (const char* f : {"lblF", "shpF", "shpDF", "txtF"})
            EXPECT_EQ(d.control(f + n).left, head.left + c.s) << f;
        EXPECT_EQ(d.control("shpDA" + n).width, c.s);
        EXPECT_EQ(d.control("shpF" + n).width, c.s);
        // Value boxes share their cell's left but are 100 twips narrower, so the spare room is all
        // on the right: a 639 cell holds a 539 box.
        EXPECT_EQ(d.control("txtA" + n).width, c.s - 100);
        EXPECT_EQ(d.control("txtF" + n).width, c.s - 100);
        lefts.push_back(head.left);
        end = d.control("shpDF" + n).right();
    }
    EXPECT_EQ(lefts, c.lefts);
    // Rounding s lets the last edge miss the layout width slightly on either side, as with 10794
    // and 10804 against 10800, hence an exact figure per case.
    EXPECT_EQ(end, c.end);
}

// Fractions go to the nearest twip, 10230 / 14 = 730.7 giving 731, while the two exact halves here
// go down: 10230 / 12 = 852.5 gives 852 and 8805 / 2 = 4402.5 gives 4402.
INSTANTIATE_TEST_SUITE_P(
    Reports, PointPairs,
    ::testing::Values(
        PairCase{"rptVectors", 0xFF, 1, 639, every(570, 1278, 8), 10794},
        PairCase{"rptVectors", 0x7F, 1, 731, every(570, 1462, 7), 10804},
        PairCase{"rptVectors", 0xFF, 2, 952, every(570, 1904, 8), 15802},
        PairCase{"rptVectors", 0x07, 1, 1705, {570, 3980, 7390}, 10800},
        // Points 2 and 5 hidden: 3 follows 1 and 6 follows 4 directly.
        PairCase{"rptVectors", 0xED, 1, 852, every(570, 1704, 6), 10794},
        PairCase{"rptVectors", 0xF7, 1, 731, every(570, 1462, 7), 10804},
        PairCase{"rptPrirar", 0xFF, 1, 604, every(1140, 1208, 8), 10804},
        PairCase{"rptPrirar", 0xFF, 2, 916, every(1140, 1832, 8), 15796},
        PairCase{"rptChuv", 0xFF, 1, 550, every(1995, 1100, 8), 10795},
        PairCase{"rptChuv", 0x10, 1, 4402, {1995}, 10799}));

// An empty mask has no last pair to measure, so it stands apart from the table: the build must
// still succeed with a point count of zero.
TEST(PointPairs, NoShownPointLeavesTheLeadingColumnsAlone) {
    for (const char* report : {"rptVectors", "rptPrirar", "rptChuv"}) {
        const ReportDesign d = BuildReport(report, pointContext(0));
        for (int i = 1; i <= 8; ++i)
            for (const char* prefix : {"lbl", "shp", "txtA", "txtF", "shpDF"})
                EXPECT_FALSE(d.control(prefix + QString::number(i)).visible) << report << i;
        EXPECT_TRUE(d.control("lblN").visible) << report;
        EXPECT_TRUE(d.control("Text1").visible) << report;
    }
}

// Expected lefts in twips: time and date of the header, then the four footer boxes from left to
// right.
struct FrameCase {
    const char* report;
    int orientation;
    int time, date;
    int page, current, from, total;
};

class CommonFrame : public ::testing::TestWithParam<FrameCase> {};

TEST_P(CommonFrame, HeaderAndFooterStandAgainstTheLayoutWidth) {
    const FrameCase& c = GetParam();
    const ReportDesign d = BuildReport(c.report, pointContext(0xFF, c.orientation));
    // Landscape is 5000 twips wider, and controls placed from the right edge move by just that:
    // lblTime goes from 8535 to 13535.
    const int W = c.orientation == 1 ? 10800 : 15800;
    EXPECT_EQ(d.control("lblMaster").width, W);
    EXPECT_EQ(d.control("lblRem").width, W);
    EXPECT_EQ(d.control("lblTime").left, c.time);
    EXPECT_EQ(d.control("lblDate").left, c.date);
    EXPECT_EQ(d.control("lblDate").top, 1000);
    EXPECT_EQ(d.control("lblPage").left, c.page);
    EXPECT_EQ(d.control("lblCurrent").left, c.current);
    EXPECT_EQ(d.control("lblFrom").left, c.from);
    EXPECT_EQ(d.control("lblTotal").left, c.total);
    // The last footer box closes flush with the width. Its left differs by report, 10245 or 10230,
    // so the box is 555 or 570 wide.
    EXPECT_EQ(d.control("lblTotal").right(), W);
    for (const char* f : {"lblPage", "lblCurrent", "lblFrom", "lblTotal"})
        EXPECT_EQ(d.control(f).top, 567) << f;
}

INSTANTIATE_TEST_SUITE_P(Reports, CommonFrame,
                         ::testing::Values(FrameCase{"rptVectors", 1, 8535, 9675, 8550, 9105, 9675, 10245},
                                           FrameCase{"rptChuv", 1, 8535, 9675, 8550, 9105, 9675, 10245},
                                           FrameCase{"rptPrirar", 1, 8535, 9675, 8535, 9090, 9660, 10230},
                                           FrameCase{"rptVectors", 2, 13535, 14675, 13550, 14105, 14675, 15245}));

TEST(CommonFrame, CaptionsFollowTheJobAndTheProgram) {
    ReportContext ctx = pointContext();
    // Set before the build, because the captions checked below are read from the finished design.
    ctx.directionName = "ВБ-НБ";
    ctx.pointName[4] = "Подшипник 4";
    const ReportDesign d = BuildReport("rptChuv", ctx);
    EXPECT_EQ(d.control("lblProperty").caption, "Корванта v1.2.235");
    EXPECT_EQ(d.control("lblDirection").caption, "Направление: ВБ-НБ");
    EXPECT_EQ(d.control("lblRem").caption, ctx.remark);
    EXPECT_EQ(d.control("lbl4").caption, "Подшипник 4");
    EXPECT_EQ(d.control("Label1").caption, "Таблица чувствительностей");
    // The same organisation line as the exported workbooks' first row.
    EXPECT_EQ(d.control("lblMaster").caption, "Группа разработчиков программы «Корванта»");

    // An empty remark must give an empty caption, with no filler text in its place.
    ctx.remark.clear();
    EXPECT_EQ(BuildReport("rptVectors", ctx).control("lblRem").caption, "");
}

// The title control is called lblName in one report and Label1 in the others, so its name travels
// with the case.
struct BandCase {
    const char* report;
    int reportHeader, pageHeader, detail, footer;
    const char* title;
    const char* titleName;
};

class Bands : public ::testing::TestWithParam<BandCase> {};

TEST_P(Bands, HeightsAndTitle) {
    const BandCase& c = GetParam();
    const ReportDesign d = BuildReport(c.report, pointContext());
    EXPECT_EQ(d.reportHeader.height, c.reportHeader);
    EXPECT_EQ(d.pageHeader.height, c.pageHeader);
    EXPECT_EQ(d.detail.height, c.detail);
    EXPECT_EQ(d.pageFooter.height, c.footer);
    EXPECT_EQ(d.control(c.titleName).caption, QString::fromUtf8(c.title));
    // Value boxes fill the detail band, so a change of row height must reach them too: 240 in
    // rptChuv, 300 in the others.
    EXPECT_EQ(d.control("txtA1").height, c.detail);
    EXPECT_EQ(d.control("txtA1").format, DataFormat::Grouped2);
    EXPECT_EQ(d.control("txtF1").format, DataFormat::General);
    EXPECT_EQ(d.control("lblF1").caption, QString(QChar(0x03D5)));
}

INSTANTIATE_TEST_SUITE_P(
    Reports, Bands,
    ::testing::Values(
        BandCase{"rptVectors", 1800, 600, 300, 870, "Таблица векторов вибрации подшипников", "lblName"},
        BandCase{"rptPrirar", 1800, 600, 300, 870, "Таблица приращений вибрации подшипников", "Label1"},
        BandCase{"rptChuv", 1800, 600, 240, 873, "Таблица чувствительностей", "Label1"}));

// Exact edges pin the overlap: the value cell ends at 2000, while its heading ends at 1995, where
// the first pair begins.
TEST(Bands, ThePlaneValueCellOverlapsTheFirstPointBy5Twips) {
    const ReportDesign d = BuildReport("rptChuv", pointContext());
    EXPECT_EQ(d.control("Shape44").right(), 2000);
    EXPECT_EQ(d.control("shpP").right(), 1995);
    EXPECT_EQ(d.control("shpDA1").left, 1995);
}

}  // namespace
