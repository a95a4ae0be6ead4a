// The page decorations of the diagram and shaft-line sheets as drawn data: the stamp,
// the header by orientation, the point and limit-circle legends and the scale text, at
// preview zoom 1 and 2 and when printing directly.
#include <gtest/gtest.h>

#include "Version.h"
#include "forms/Printer.h"
#include "forms/Surface.h"
#include "print/PageLegends.h"
#include "state/State.h"

using forms::RecordingSurface;

namespace {

// Built from the version constants, so a new version number does not break the expected text.
QString stampText() {
    return QString("Корванта v%1.%2.%3")
        .arg(korvanta::kVersionMajor)
        .arg(korvanta::kVersionMinor)
        .arg(korvanta::kVersionRevision);
}

// One sheet to lay out and its expected scale. Positions are multiplied by u and font sizes by
// font: zoom 200 doubles both, while direct printing multiplies positions by 6 and leaves fonts at
// 1.
struct LegendCase {
    int orientation;
    int zoom;     // preview zoom; 0 = printing directly
    double u;     // k × m
    double font;  // k
};

// Lets the test framework name the failing case in words instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const LegendCase& c) {
    return os << "orientation " << c.orientation << " zoom " << c.zoom;
}

class DiagramLegend : public ::testing::TestWithParam<LegendCase> {
protected:
    void SetUp() override {
        // Must come first, since the reset would wipe the settings made below.
        ResetProgramState();
        const LegendCase& c = GetParam();
        forms::setPrinterOrientation(c.orientation);
        // Zoom 0 selects direct printing with no preview loaded; the two flags are always opposite
        // here.
        gPrintDirect = c.zoom == 0;
        gViewPrintLoaded = c.zoom != 0;
        gZoom = c.zoom;
        gDirection = 2;
        gDirectionName[2] = "Поперечное";
        gStanciaName = "ГРЭС";
        gRemark = "Пуск";
        // Points 2 and 5 leave gaps on purpose: the legend must pack them into rows one and two
        // instead of placing them by index.
        for (int i : {2, 5}) {
            gPointDrawn[i] = true;
            gPointName[i] = QString("Опора %1").arg(i);
            gPointColor[i] = 0x0000FF * i;
            gPointWidth[i] = 2;
            gPointStyle[i] = 1;
        }
        gScaleView[1] = gScaleView[3] = true;
        gScaleName[1] = "Допуск";
        gScaleValue[1] = 30;
        gScaleName[3] = "Аварийная";
        // One whole and one fractional limit, expected as "30" and "71,5", cover both number
        // formats and the decimal comma.
        gScaleValue[3] = 71.5f;
        gPrnVector = gPrnScale = gPrnMas = true;
        gPrnMode = false;
        gMasValue = 0.125;
    }
    void TearDown() override {
        // The orientation is put back by its own call, so that a landscape case does not carry
        // over to later tests.
        forms::setPrinterOrientation(forms::vbPRORPortrait);
        ResetProgramState();
    }
    // Page units to whole device pixels: 27 becomes 27, 54 or 162 for a scale of 1, 2 or 6.
    int px(double c) const { return static_cast<int>(std::nearbyint(c * GetParam().u)); }
};

TEST_P(DiagramLegend, LaysOutByOrientationZoomAndDevice) {
    const LegendCase& c = GetParam();
    // The printer's page has six times the pixels of the preview's sheet at 100 %.
    const int W = c.zoom == 0 ? 24000 : 4000, H = c.zoom == 0 ? 18000 : 3000;
    RecordingSurface sheet(W, H);
    print::PrintDiagramLegend(sheet);

    const auto stamp = sheet.Texts(stampText());
    // The count is fatal because the next lines read element 0; it also catches a text drawn
    // twice.
    ASSERT_EQ(stamp.size(), 1u);
    EXPECT_EQ(stamp[0].from, QPointF(30, 30));  // device pixels, whatever the zoom
    EXPECT_DOUBLE_EQ(stamp[0].fontSize, 8 * c.font);
    EXPECT_EQ(stamp[0].color, 0xD0D0D0);

    const auto title = sheet.Texts("ВЕКТОРНАЯ ДИАГРАММА");
    ASSERT_EQ(title.size(), 1u);
    EXPECT_EQ(title[0].from.y(), px(27));
    EXPECT_DOUBLE_EQ(title[0].fontSize, 12 * c.font);
    const auto direction = sheet.Texts("Направление: Поперечное");
    ASSERT_EQ(direction.size(), 1u);
    const bool portrait = c.orientation == 1;
    EXPECT_EQ(direction[0].from.y(), px(portrait ? 99 : 125));
    if (portrait) {
        EXPECT_GT(title[0].from.x(), px(27));  // centred
    } else {
        EXPECT_EQ(title[0].from.x(), px(27));
    }

    // Point legend: the drawn points only, 17 units apart, from (27, 112) or (27, 164).
    const int y0 = px(portrait ? 112 : 164);
    const auto p2 = sheet.Texts("Опора 2"), p5 = sheet.Texts("Опора 5");
    ASSERT_EQ(p2.size(), 1u);
    ASSERT_EQ(p5.size(), 1u);
    // The name starts 70 units right of the margin and 7 above its row's line. Printing in
    // portrait, y0 is 672, so the text stands at (162 + 420, 672 - 42) = (582, 630).
    EXPECT_EQ(p2[0].from, QPointF(px(27) + px(70), y0 - px(7)));
    EXPECT_EQ(p5[0].from.y(), y0 + px(17) - px(7));
    EXPECT_EQ(p2[0].color, 0x0000FF * 2);
    EXPECT_DOUBLE_EQ(p2[0].fontSize, 8 * c.font);
    const auto lines = sheet.Ops(RecordingSurface::Kind::Line);
    ASSERT_GE(lines.size(), 2u);
    // The first line drawn must be the sample of point 2; it ends 3 units short of the name.
    EXPECT_EQ(lines[0].from, QPointF(px(27), y0));
    EXPECT_EQ(lines[0].to, QPointF(px(27) + px(67), y0));
    EXPECT_EQ(lines[0].width, c.zoom == 0 ? 10 : 2);  // five times as wide on paper

    // Limit circles: one left edge for both rows, the first row at y0 or 27.
    const auto a = sheet.Texts("Допуск (30)"), b = sheet.Texts("Аварийная (71,5)");
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(a[0].from.x(), b[0].from.x());
    // In portrait the limits start level with the point legend, in landscape at the top margin.
    EXPECT_EQ(a[0].from.y(), (portrait ? y0 : px(27)) - px(6));
    // Limit 3 takes the second row, because limit 2 is not shown.
    EXPECT_EQ(b[0].from.y() - a[0].from.y(), px(17));
    EXPECT_LT(b[0].from.x(), W);

    const auto scale = sheet.Texts("Масштаб: 0,125 мм");
    ASSERT_EQ(scale.size(), 1u);
    // Measured up from the bottom edge: 18000 - 162 = 17838 when printing.
    EXPECT_EQ(scale[0].from.y(), H - px(27));
    EXPECT_EQ(scale[0].color, 0);
}

INSTANTIATE_TEST_SUITE_P(Sheets, DiagramLegend,
                         ::testing::Values(LegendCase{1, 100, 1, 1}, LegendCase{1, 200, 2, 2},
                                           LegendCase{1, 0, 6, 1}, LegendCase{2, 100, 1, 1},
                                           LegendCase{2, 200, 2, 2}, LegendCase{2, 0, 6, 1}));

TEST(ShaftLineHeading, ItalicTitleAndNoLegend) {
    ResetProgramState();
    // Every legend switch is on, so a missing legend comes from the heading itself and not from
    // the settings.
    gPrnVector = gPrnScale = gPrnMas = gPrnMode = true;
    gPointDrawn[1] = true;
    gPointName[1] = "Опора 1";
    RecordingSurface sheet(800, 1100);
    print::PrintShaftLineHeading(sheet);
    const auto title = sheet.Texts("ЛИНИЯ ВАЛА");
    ASSERT_EQ(title.size(), 1u);
    EXPECT_TRUE(sheet.Texts("Опора 1").empty());
    EXPECT_TRUE(sheet.Ops(RecordingSurface::Kind::Line).empty());
    EXPECT_EQ(sheet.Texts(stampText()).size(), 1u);
    // This test has no fixture to clean up after it, so it resets the globals itself.
    ResetProgramState();
}

}  // namespace
