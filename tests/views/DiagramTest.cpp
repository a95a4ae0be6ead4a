#include <QTemporaryDir>
#include <cmath>

#include "DiagramFixture.h"
#include "forms/Printer.h"
#include "views/Diagram.h"

using views::DrawDiagram;

namespace {

// --- Scale ------------------------------------------------------------------------------

struct ScaleCase {
    const char* name;
    double amplitude;      // point 1 of the one shown run
    double circle;         // limit circle 1
    bool circleShown;
    int masMode;
    double masValue;       // before the drawing
    bool preview;          // gViewPrintLoaded
    bool direct;           // gPrintDirect
    int zoom;
    double scale;          // gPxPerUnit after
    double masAfter;       // gMasValue after
};

std::ostream& operator<<(std::ostream& os, const ScaleCase& c) { return os << c.name; }

class DiagramScale : public DiagramFixture, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(DiagramScale, FollowsTheTargetAndTheMode) {
    const ScaleCase& c = GetParam();
    addRun(1, {{c.amplitude, 10}});
    gScaleValue[0] = static_cast<float>(c.circle);
    gScaleView[0] = c.circleShown;
    gMasMode = c.masMode;
    gMasValue = c.masValue;
    gViewPrintLoaded = c.preview;
    gPrintDirect = c.direct;
    gZoom = c.zoom;
    DrawDiagram(target_);
    EXPECT_NEAR(gPxPerUnit, c.scale, 1e-9);
    EXPECT_NEAR(gMasValue, c.masAfter, 1e-12);
    // The vector is drawn with that scale.
    const auto lines = vectorLines(1);
    ASSERT_EQ(lines.size(), 1u);
    const QPointF d = lines[0].to - lines[0].from;
    EXPECT_NEAR(std::hypot(d.x(), d.y()), c.amplitude * c.scale, 1.0);
}

// Pixels of a 96-dpi sheet to a millimetre of paper.
constexpr double kPerMm = 96.0 / 25.4;

INSTANTIATE_TEST_SUITE_P(
    Cases, DiagramScale,
    ::testing::Values(
        // R 300, TextWidth("12") 12, m 50: 288 / 50 = 5.76 pixels; 5.76 / 3.7795… = 1.524 mm
        ScaleCase{"ScreenAutomatic", 50, 0, false, 0, 1, false, false, 100, 5.76, 1.524},
        ScaleCase{"PreviewAutomatic", 50, 0, false, 0, 1, true, false, 100, kPerMm * 1.524, 1.524},
        // The printer has six times the sheet's pixels to a millimetre: the same target
        // there is a sixth of the size in millimetres, 0.254.
        ScaleCase{"DirectAutomatic", 50, 0, false, 0, 1, false, true, 100, 6 * kPerMm * 0.254, 0.254},
        ScaleCase{"FixedPreviewZoom150", 50, 0, false, 1, 0.2, true, false, 150, 1.5 * kPerMm * 0.2, 0.2},
        // The zoom leaves paper alone; the printer's density does not.
        ScaleCase{"FixedDirectAfterZoom150", 50, 0, false, 1, 0.2, true, true, 150, 6 * kPerMm * 0.2, 0.2},
        ScaleCase{"FixedOnScreenStaysFitted", 50, 0, false, 1, 0.2, false, false, 150, 5.76, 0.2},
        // 37.6 rounds to 38; a shown limit circle above it raises m, a hidden one does not
        ScaleCase{"CircleAboveLargest", 37.6, 50, true, 0, 1, false, false, 100, 5.76, 1.524},
        ScaleCase{"CircleRoundedDown", 37.6, 60.4, true, 0, 1, false, false, 100, 4.8, 1.27},
        ScaleCase{"HiddenCircleIgnored", 37.6, 100, false, 0, 1, false, false, 100, 288.0 / 38, 2.005},
        // A fixed scale of 0 would put everything in the centre: the fitted one stands in.
        ScaleCase{"FixedZeroFallsBack", 50, 0, false, 1, 0, true, true, 100, 5.76, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DiagramFixture, NothingToScaleDrawsTheFrameOnly) {
    addRun(1, {{0.5, 10}, {0.4, 200}});
    gScaleValue[0] = 0.5f;
    gScaleView[0] = true;
    gPxPerUnit = 3.0;
    gMasValue = 0.7;
    DrawDiagram(target_);
    EXPECT_EQ(gPxPerUnit, 3.0);
    EXPECT_EQ(gMasValue, 0.7);
    for (int i = 1; i <= 8; ++i) EXPECT_FALSE(gPointDrawn[i]) << i;
    // The ring's 360 + 72 + 36 dots, no limit circle, nothing in a point's colour.
    EXPECT_EQ(target_.Ops(Kind::Ellipse).size(), 360u + 72u + 36u);
    EXPECT_TRUE(ops(Kind::Ellipse, gPointColor[1]).empty());
    EXPECT_EQ(target_.Ops(Kind::Line).size(), 2u);  // the cross
}

// --- Directions and ring labels ------------------------------------------------------------

struct PhaseCase {
    int phase;
    QPointF end;  // of a vector of the full 288 pixels
};

class DiagramPhase : public DiagramFixture, public ::testing::WithParamInterface<PhaseCase> {};

TEST_P(DiagramPhase, PointsTheVectorAsTheRingReads) {
    addRun(1, {{50, GetParam().phase}});
    DrawDiagram(target_);
    const auto lines = vectorLines(1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].to, GetParam().end);
    // The end dot sits there too, in the point's colour.
    const auto dots = ops(Kind::Ellipse, gPointColor[1]);
    ASSERT_EQ(dots.size(), 1u);
    EXPECT_EQ((dots[0].from + dots[0].to) / 2, GetParam().end);
}

INSTANTIATE_TEST_SUITE_P(Phases, DiagramPhase,
                         ::testing::Values(PhaseCase{0, {330, 32}}, PhaseCase{90, {42, 320}},
                                           PhaseCase{180, {330, 608}}, PhaseCase{270, {618, 320}},
                                           PhaseCase{360, {330, 32}}, PhaseCase{-90, {618, 320}},
                                           PhaseCase{540, {330, 608}}, PhaseCase{-721, {335, 32}}));

struct LabelCase {
    const char* text;
    QPointF corner;
};

class DiagramRingLabel : public DiagramFixture, public ::testing::WithParamInterface<LabelCase> {};

// Each label sits outside its dot: 0 above the top, 90 left, 180 below, 270 right, the
// others beside their dot towards the outside (TextWidth of a digit 6, TextHeight 10).
TEST_P(DiagramRingLabel, SitsOutsideItsDot) {
    DrawDiagram(target_);
    const auto found = target_.Texts(GetParam().text);
    ASSERT_EQ(found.size(), 1u) << GetParam().text;
    EXPECT_EQ(found[0].from, GetParam().corner) << GetParam().text;
    EXPECT_EQ(found[0].color, forms::vbBlack);
}

INSTANTIATE_TEST_SUITE_P(Labels, DiagramRingLabel,
                         ::testing::Values(LabelCase{"0", {327, 10}}, LabelCase{"30", {162, 50}},
                                           LabelCase{"90", {12, 315}}, LabelCase{"120", {46, 470}},
                                           LabelCase{"180", {321, 620}}, LabelCase{"200", {439, 602}},
                                           LabelCase{"270", {636, 315}}, LabelCase{"300", {596, 160}}));

// --- Spokes --------------------------------------------------------------------------------

struct SpokeCase {
    int direction;
    std::vector<int> angles;  // clockwise from the top
};

class DiagramSpokes : public DiagramFixture, public ::testing::WithParamInterface<SpokeCase> {};

TEST_P(DiagramSpokes, StepByWholeDegrees) {
    gPrnSpica = true;
    setSpokes(7, 0, GetParam().direction);
    DrawDiagram(target_);
    EXPECT_EQ(gSpicaN, 7);
    const auto spokes = ops(Kind::Line, 0x404040);
    ASSERT_EQ(spokes.size(), 7u);
    for (size_t j = 0; j < 7; ++j) {
        const QPointF d = spokes[j].to - spokes[j].from;
        EXPECT_EQ(spokes[j].from, QPointF(kCx, kCy));
        EXPECT_EQ(spokes[j].width, 2);
        EXPECT_NEAR(std::hypot(d.x(), d.y()), kR, 0.8);
        // Clockwise from the top on a screen whose y grows downwards.
        double angle = std::atan2(d.x(), -d.y()) * 180 / M_PI;
        if (angle < -0.5) angle += 360;
        EXPECT_NEAR(angle, GetParam().angles[j], 0.3) << j;
        // Numbered 1…7 at 1/1.1 of the radius.
        const auto label = target_.Texts(QString::number(j + 1));
        ASSERT_FALSE(label.empty());
        const QPointF l = label.back().from - QPointF(kCx, kCy);
        EXPECT_NEAR(std::hypot(l.x(), l.y()), kR / 1.1, 1.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Directions, DiagramSpokes,
                         ::testing::Values(SpokeCase{0, {0, 51, 102, 153, 204, 255, 306}},
                                           SpokeCase{1, {0, 309, 258, 207, 156, 105, 54}}));

TEST_F(DiagramFixture, SpokesOnlyWhenSetAndReadable) {
    setSpokes(4, 0, 0);
    gPrnSpica = false;
    DrawDiagram(target_);
    EXPECT_TRUE(ops(Kind::Line, 0x404040).empty());

    // The job's unit type is gone: no spokes, the drawing goes on.
    gPrnSpica = true;
    gDB->Execute("DELETE FROM Type");
    rsType->Requery();
    target_.Reset();
    DrawDiagram(target_);
    EXPECT_EQ(gSpicaN, 0);
    EXPECT_TRUE(ops(Kind::Line, 0x404040).empty());
    EXPECT_FALSE(target_.Texts("270").empty());
}

// --- Runs, points and increments --------------------------------------------------------------

// Run 2 is hidden and run 3 is (0, 0): neither is drawn, and the increments join run 1
// to run 4 (amplitude 0, drawn at the centre) and run 4 to run 5. Point 2 is hidden.
TEST_F(DiagramFixture, ShownRunsChainTheIncrements) {
    addRun(1, {{10, 0}, {100, 0}});
    addRun(2, {{20, 90}, {100, 0}}, false);
    addRun(3, {{0, 0}, {100, 0}});
    addRun(4, {{0, 45}, {100, 0}});
    addRun(5, {{50, 180}, {100, 0}});
    gPointOn[2] = false;
    gViewV = false;  // the point's only lines are then its increments
    DrawDiagram(target_);

    // The hidden point neither draws nor counts for the scale.
    EXPECT_DOUBLE_EQ(gPxPerUnit, 288.0 / 50);
    EXPECT_TRUE(gPointDrawn[1]);
    EXPECT_FALSE(gPointDrawn[2]);
    EXPECT_TRUE(ops(Kind::Ellipse, gPointColor[2]).empty());
    EXPECT_TRUE(ops(Kind::Text, gPointColor[2]).empty());

    const QPointF end1(330, 320 - 58), centre(kCx, kCy), end5(330, 608);  // 10 · 5.76 = 57.6
    EXPECT_EQ(ops(Kind::Ellipse, gPointColor[1]).size(), 3u);
    const auto increments = ops(Kind::Line, gPointColor[1]);
    ASSERT_EQ(increments.size(), 2u);
    EXPECT_EQ(increments[0].from, end1);
    EXPECT_EQ(increments[0].to, centre);
    EXPECT_EQ(increments[1].from, centre);
    EXPECT_EQ(increments[1].to, end5);
    QStringList numbers;
    for (const auto& t : ops(Kind::Text, gPointColor[1])) numbers << t.text;
    EXPECT_EQ(numbers, QStringList({"1", "4", "5"}));
}

TEST_F(DiagramFixture, LayersChooseWhatEachRunShows) {
    addRun(1, {{10, 0}});
    addRun(2, {{24.9, 0}});
    addRun(3, {{12.5, 30}});
    gViewA = true;
    DrawDiagram(target_);
    // The vector's label at its middle: the amplitude as the locale writes it.
    const auto label = target_.Texts("12,5/30°");
    ASSERT_EQ(label.size(), 1u);
    EXPECT_EQ(label[0].color, gPointColor[1]);
    // The increment's label: the whole part of its amplitude and its phase.
    // The increment's label: the whole part of its amplitude (14.9), "/", its phase.
    QStringList increments;
    for (const auto& t : target_.Ops(Kind::Text))
        if (t.text.startsWith("14/")) increments << t.text;
    EXPECT_EQ(increments.size(), 1) << increments.join(' ').toStdString();
    EXPECT_EQ(target_.Texts("3").size(), 1u);

    // Vectors off: no lines from the centre and no value labels; run numbers stay.
    gViewV = false;
    gViewP = false;
    target_.Reset();
    DrawDiagram(target_);
    EXPECT_TRUE(vectorLines(1).empty());
    EXPECT_TRUE(ops(Kind::Line, gPointColor[1]).empty());
    EXPECT_TRUE(target_.Texts("12,5/30°").empty());
    EXPECT_EQ(target_.Texts("3").size(), 1u);
}

TEST_F(DiagramFixture, LimitCirclesTakeTheirPen) {
    addRun(1, {{50, 0}});
    gScaleView[1] = true;
    gScaleValue[1] = 40;
    gScaleColor[1] = 0x00AA00;
    gScaleStyle[1] = 2;  // dashed
    gScaleWidth[1] = 0;  // drawn as 1
    gScaleView[2] = false;
    gScaleValue[2] = 30;
    gScaleColor[2] = 0x0000AA;
    DrawDiagram(target_);
    const auto circles = ops(Kind::Ellipse, 0x00AA00);
    ASSERT_EQ(circles.size(), 1u);
    const int r = 230;  // 40 · 5.76 = 230.4
    EXPECT_EQ(circles[0].from, QPointF(kCx - r, kCy - r));
    EXPECT_EQ(circles[0].to, QPointF(kCx + r, kCy + r));
    EXPECT_EQ(circles[0].style, forms::vbDash);
    EXPECT_EQ(circles[0].width, 1);
    EXPECT_EQ(circles[0].fillStyle, forms::vbFSTransparent);
    EXPECT_TRUE(ops(Kind::Ellipse, 0x0000AA).empty());
    // The fill stays hollow for the end dots drawn after it.
    EXPECT_EQ(ops(Kind::Ellipse, gPointColor[1])[0].fillStyle, forms::vbFSTransparent);
}

// --- What differs per target ---------------------------------------------------------------

struct TargetCase {
    const char* name;
    bool preview;
    bool direct;
    int zoom;
    int dotWidth;
    int lineWidth;
    double arrow;
    double fontSize;
    bool clears;
};

std::ostream& operator<<(std::ostream& os, const TargetCase& c) { return os << c.name; }

class DiagramTarget : public DiagramFixture, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(DiagramTarget, SizesPensAndText) {
    const TargetCase& c = GetParam();
    addRun(1, {{50, 0}});
    gPointWidth[1] = 1;
    gViewPrintLoaded = c.preview;
    gPrintDirect = c.direct;
    gZoom = c.zoom;
    DrawDiagram(target_);
    EXPECT_EQ(!target_.Ops(Kind::Clear).empty(), c.clears);
    const auto dot = ops(Kind::Ellipse, gPointColor[1]);
    ASSERT_EQ(dot.size(), 1u);
    EXPECT_EQ(dot[0].width, c.dotWidth);
    const auto lines = ops(Kind::Line, gPointColor[1]);
    ASSERT_EQ(lines.size(), 3u);  // the vector and its two strokes
    for (const auto& l : lines) EXPECT_EQ(l.width, c.lineWidth);
    for (size_t j = 1; j < 3; ++j) {
        const QPointF d = lines[j].to - lines[j].from;
        EXPECT_EQ(lines[j].from, lines[0].to);
        EXPECT_NEAR(std::hypot(d.x(), d.y()), c.arrow, 1.0);
    }
    EXPECT_DOUBLE_EQ(target_.Texts("1")[0].fontSize, c.fontSize);
}

INSTANTIATE_TEST_SUITE_P(Targets, DiagramTarget,
                         ::testing::Values(TargetCase{"Window", false, false, 150, 2, 1, 14, 8, true},
                                           TargetCase{"Preview150", true, false, 150, 2, 1, 21, 12, true},
                                           TargetCase{"Printer", true, true, 150, 10, 5, 14, 8, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Mended faults --------------------------------------------------------------------------

TEST_F(DiagramFixture, KeptScaleWithoutAnyScaleComputesOne) {
    addRun(1, {{10, 0}});
    addRun(2, {{50, 90}});
    gViewA = true;
    gAutoScale = false;
    gPxPerUnit = 0;
    DrawDiagram(target_);
    EXPECT_DOUBLE_EQ(gPxPerUnit, 5.76);
    EXPECT_EQ(vectorLines(1).size(), 2u);

    // With a scale kept, it is used even when the vectors leave the ring.
    gPxPerUnit = 20;
    gMasValue = 0.5;
    target_.Reset();
    DrawDiagram(target_);
    EXPECT_EQ(gPxPerUnit, 20);
    EXPECT_EQ(gMasValue, 0.5);
    EXPECT_EQ(vectorLines(1)[1].to, QPointF(kCx - 1000, kCy));
}

TEST_F(DiagramFixture, TargetWithoutRoomForTheRingStaysEmpty) {
    addRun(1, {{50, 0}});
    gPxPerUnit = 2;
    target_.SetSize(40, 300);  // cx 20 < TextWidth("12345") 30: the radius would be negative
    DrawDiagram(target_);
    ASSERT_EQ(target_.Ops().size(), 1u);
    EXPECT_EQ(target_.Ops()[0].kind, Kind::Clear);
    EXPECT_FALSE(gPointDrawn[1]);
    EXPECT_EQ(gPxPerUnit, 2);

    // Room for the ring but not for a vector inside TextWidth("12"): the frame only.
    target_.Reset();
    target_.SetSize(72, 300);  // R = 36 − 30 = 6 < 12
    DrawDiagram(target_);
    EXPECT_EQ(target_.Ops(Kind::Ellipse).size(), 360u + 72u + 36u);
    EXPECT_FALSE(gPointDrawn[1]);
    EXPECT_EQ(gPxPerUnit, 2);
}

TEST_F(DiagramFixture, AccountMaxAmplitudeTakesShownRunsAndPoints) {
    EXPECT_EQ(views::AccountMaxAmplitude(), 0.0f);
    addRun(1, {{12.5, 0}, {80, 0}});
    addRun(2, {{90, 0}}, false);
    addRun(3, {{-200, 0}, {3, 0}});
    gPointOn[2] = false;
    EXPECT_FLOAT_EQ(views::AccountMaxAmplitude(), 12.5f);
    EXPECT_TRUE(rsVectors->Eof());
    gPointOn[2] = true;
    EXPECT_FLOAT_EQ(views::AccountMaxAmplitude(), 80.0f);
}

// --- On paper ----------------------------------------------------------------------------------


// The preview's sheet at 100 % and the paper of the same page: the same scale value in
// the legend, the vectors the same share of the page's width, and the value true in
// millimetres of paper.
class PaperAndSheet : public DiagramFixture, public ::testing::WithParamInterface<int> {};

TEST_P(PaperAndSheet, PaperShowsWhatTheSheetShowed) {
    QTemporaryDir dir;
    forms::setPrinterOutputFile(dir.filePath("paper.pdf"));
    addRun(1, {{50, 0}});
    gMasMode = GetParam();
    gMasValue = 0.05;
    forms::PrinterSurface printer;
    forms::PictureSurface sheet(QSize(static_cast<int>(std::lround(printer.PageWidthTwips() / 15)),
                                      static_cast<int>(std::lround(printer.PageHeightTwips() / 15))));
    gViewPrintLoaded = true;
    DrawDiagram(sheet);
    const double sheetValue = gMasValue;
    const double sheetShare = gPxPerUnit / sheet.ScaleWidth();
    gPrintDirect = true;
    DrawDiagram(printer);
    printer.EndDoc();
    gPrintDirect = false;
    gViewPrintLoaded = false;
    forms::clearPrinterOverride();
    // Each fits its own page; the fonts measure a little apart on the two (the paper
    // itself prints the sheet's value, see the print tests).
    EXPECT_NEAR(gMasValue, sheetValue, sheetValue * 0.01);
    EXPECT_NEAR(gPxPerUnit / printer.ScaleWidth(), sheetShare, sheetShare * 0.02);
    // One amplitude unit is as many millimetres of paper as the legend prints.
    EXPECT_NEAR(gPxPerUnit / (forms::PrinterSurface::kDpi / 25.4), gMasValue, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Modes, PaperAndSheet, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 0 ? "Automatic" : "ByHand"; });

TEST_F(DiagramFixture, PrintsOnThePrinter) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath("diagram.pdf");
    forms::setPrinterOutputFile(pdf);
    addRun(7, {{50, 45}});
    gViewA = true;
    gPrintDirect = true;
    {
        forms::PrinterSurface printer;
        DrawDiagram(printer);
        // The printer's page: 576 pixels an inch, so the ring nearly fills its width.
        EXPECT_GT(printer.ScaleWidth(), 4000);
        EXPECT_GT(gPxPerUnit, 30);
        printer.EndDoc();
        EXPECT_FALSE(printer.Failed());
    }
    gPrintDirect = false;
    forms::clearPrinterOverride();
    const QString text = testsupport::runTool("pdftotext", {pdf, "-"});
    if (text.isEmpty()) GTEST_SKIP() << "poppler-utils not installed";
    for (const char* s : {"270", "180", "50/45°"}) EXPECT_TRUE(text.contains(s)) << s;
}

}  // namespace

namespace {

// A background of its own each time: a new picture is a new layer, drawn stroke by stroke.
QImage freshBackground(QSize size) {
    QImage bg(size, QImage::Format_RGB32);
    bg.fill(QColor(200, 220, 240));
    return bg;
}

}  // namespace

// A window's picture puts its kept ring (and the spokes under it) back instead of drawing
// it again: the redraw must come out pixel for pixel as a picture drawn whole, also after
// the vectors, the spokes, the window's size or its background changed.
class KeptRing : public DiagramFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(KeptRing, RedrawsAsADrawingFromScratch) {
    gPrnSpica = GetParam();
    setSpokes(7, 20, 1);
    addRun(1, {{10, 0}, {100, 40}});
    addRun(2, {{30, 90}, {60, 200}});
    const QSize size(420, 380);
    forms::PictureSurface window(size);
    window.SetPicture(freshBackground(size));
    window.Cls();
    DrawDiagram(window);
    const auto scratch = [&](QSize s, const QImage& picture) {
        forms::PictureSurface fresh(s);
        fresh.BackColor = window.BackColor;
        fresh.SetPicture(picture.copy());  // same pixels, a picture never kept
        fresh.Cls();
        DrawDiagram(fresh);
        return fresh.Image();
    };
    EXPECT_EQ(window.Image(), scratch(size, window.Picture()));

    gDB->Execute("UPDATE Vectors SET A1=55, F1=130 WHERE N=1 AND Key=?", {gKey});
    rsVectors->Requery();
    DrawDiagram(window);
    const QImage again = window.Image();
    EXPECT_EQ(again, scratch(size, window.Picture()));
    DrawDiagram(window);
    EXPECT_EQ(window.Image(), again) << "a second redraw changes nothing";

    setSpokes(5, 0, 0);
    DrawDiagram(window);
    EXPECT_EQ(window.Image(), scratch(size, window.Picture())) << "other spokes are another layer";

    window.BackColor = 0x00FFFF;
    window.SetPicture(QImage());
    DrawDiagram(window);
    EXPECT_EQ(window.Image(), scratch(size, QImage())) << "a new background is a new ring";

    const QSize smaller(300, 280);
    window.Resize(smaller);
    DrawDiagram(window);
    forms::PictureSurface fresh(smaller);
    fresh.BackColor = 0x00FFFF;
    fresh.Cls();
    DrawDiagram(fresh);
    EXPECT_EQ(window.Image(), fresh.Image());
}

INSTANTIATE_TEST_SUITE_P(Spokes, KeptRing, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "WithSpokes" : "WithoutSpokes"; });

namespace {

// Run numbers that would overprint one another: the first keeps its vector's end, the
// next take the nearest free places beside it, and where none is left a number is not
// drawn; no two numbers ever overlap, nor a number a ring label.
TEST_F(DiagramFixture, RunNumbersThatWouldOverprintMoveBesideOrAreLeftOut) {
    for (int n = 1; n <= 40; ++n) addRun(n, {{50, 90}});  // every run at one place
    gViewV = gViewP = false;
    DrawDiagram(target_);
    const QPointF end(kCx - 288, kCy);  // 50 at 90°: straight left at the scale's full length
    std::vector<QRectF> boxes;
    for (const Op& t : ops(Kind::Text, gPointColor[1])) {
        const QRectF box(t.from, QSizeF(6.0 * t.text.size(), 10));
        for (const QRectF& other : boxes)
            EXPECT_FALSE(box.intersects(other)) << t.text.toStdString();
        boxes.push_back(box);
    }
    ASSERT_FALSE(boxes.empty());
    const auto first = target_.Texts("1");
    ASSERT_FALSE(first.empty());
    EXPECT_NEAR(first.front().from.x(), end.x(), 1);
    EXPECT_NEAR(first.front().from.y(), end.y(), 1);
    EXPECT_GT(boxes.size(), 4u) << "the places beside the end are taken";
    EXPECT_LT(boxes.size(), 40u) << "where no place is left a number is left out";
    for (const Op& ring : target_.Ops(Kind::Text)) {
        if (ring.color != forms::vbBlack) continue;
        const QRectF label(ring.from, QSizeF(6.0 * ring.text.size(), 10));
        for (const QRectF& box : boxes)
            EXPECT_FALSE(box.intersects(label)) << ring.text.toStdString();
    }
}

}  // namespace
