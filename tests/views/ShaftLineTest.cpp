/*
 * Draws the shaft line on a target that records its operations, then looks these up by kind,
 * colour or text, so positions and colours are checked without comparing images. A test stores the
 * unit's geometry, switches points on, adds a run and only then draws. The point flags, names and
 * recordset are globals shared with the drawing code. A test that examines a second drawing resets
 * the target first, or the operations of both would be counted together. Expected pixels rest on
 * the recorded text sizes and on a target of 660 by 640 unless a test sets another size.
 */
#include <cmath>

#include "DiagramFixture.h"
#include "views/ShaftLine.h"

using views::DrawShaftLine;
using views::ShaftLineResult;

namespace {

// The recording target at font size 8: TextWidth("-250000") 42 is the margin, a digit is
// 6 wide and 10 high.
class ShaftLineTest : public DiagramFixture {
protected:
    // The flags are globals that outlive a test, so all eight points start switched off and each
    // test shows just the bearings it needs. Both arrays are used from index 1.
    void SetUp() override {
        DiagramFixture::SetUp();
        for (int i = 1; i <= 8; ++i) {
            gPointOn[i] = false;
            gPointName[i] = QStringLiteral("П%1").arg(i);
        }
    }

    // L is read from index 1, so L[1] is L1, the span between bearings 1 and 2, and L[0] is a
    // filler. The Requery makes rsType reread the row just updated.
    void setGeometry(int direction, int pz, std::array<int, 8> L) {
        gDB->Execute("UPDATE Type SET Direction=?, PZ=?, L1=?, L2=?, L3=?, L4=?, L5=?, L6=?, L7=? WHERE Code=?",
                     {direction, pz, L[1], L[2], L[3], L[4], L[5], L[6], L[7], typeCode_});
        rsType->Requery();
    }
    void show(std::initializer_list<int> points) {
        for (int i : points) gPointOn[i] = true;
    }

    // Colours keep red in the low byte, so 0xFF0000 is blue.
    static constexpr int kBlue = 0xFF0000, kGrey = 0xD0D0D0, kRed = 0x0000FF, kGreen = 0x00FF00;
};

struct StepCase {
    double max;
    double step;
};

class GridStepTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(GridStepTest, FirstStepFiveTimesAboveTheLargest) { EXPECT_EQ(views::GridStep(GetParam().max), GetParam().step); }

// The step is the first of 1, 2, 5, 10, 20 and so on whose fivefold is strictly above the largest
// value. For 4.99 step 1 is enough, as 5 > 4.99, but 5 itself needs step 2, and 10 needs 5 because
// 2 · 5 is not above 10. For 2.4e6, 200000 reaches only 1e6, so 500000 is taken.
INSTANTIATE_TEST_SUITE_P(Steps, GridStepTest,
                         ::testing::Values(StepCase{0, 1}, StepCase{4.99, 1}, StepCase{5, 2}, StepCase{10, 5},
                                           StepCase{24999, 5000},
                                           // past the last step the series goes on
                                           StepCase{25000, 10000}, StepCase{60000, 20000},
                                           StepCase{2.4e6, 500000}));

// Bearings 1 and 3 shown, 2 hidden: bearing 3 lies L2 below bearing 1 (L1 is not taken),
// which fills the length between the margins, and one blue segment joins them.
TEST_F(ShaftLineTest, HiddenBearingTakesNoSpan) {
    setGeometry(0, 0, {0, 100, 300, 0, 0, 0, 0, 0});
    show({1, 3});
    addRun(1, {{1, 0}, {2, 0}, {3, 0}});
    ASSERT_EQ(DrawShaftLine(target_, 0), ShaftLineResult::Drawn);
    const int u1 = 42 + 2 * 10;  // margin and two text heights
    const auto grey = ops(Kind::Line, kGrey);
    ASSERT_EQ(grey.size(), 2u);
    EXPECT_EQ(grey[0].from.y(), u1);
    EXPECT_EQ(grey[1].from.y(), 640 - u1);
    const auto blue = ops(Kind::Line, kBlue);
    ASSERT_EQ(blue.size(), 1u);
    EXPECT_EQ(blue[0].width, 2);
    EXPECT_EQ(blue[0].from.y(), u1);
    EXPECT_EQ(blue[0].to.y(), 640 - u1);

    // The first shown bearing lies at the top whatever the spans before it.
    gPointOn[1] = false;
    // Bearing 3 is still on, so 3 and 4 are shown and only L3 = 200 counts. The two grey lines
    // again stand at 62 and 640 - 62 = 578, although L1 and L2 are not 0.
    gPointOn[4] = true;
    setGeometry(0, 0, {0, 100, 300, 200, 0, 0, 0, 0});
    target_.Reset();
    ASSERT_EQ(DrawShaftLine(target_, 0), ShaftLineResult::Drawn);
    const auto grey2 = ops(Kind::Line, kGrey);
    ASSERT_EQ(grey2.size(), 2u);
    EXPECT_EQ(grey2[0].from.y(), u1);
    EXPECT_EQ(grey2[1].from.y(), 640 - u1);
}

struct ProjectionCase {
    double A;
    int F;
    int theta;
    const char* value;
};

class ShaftProjection : public ShaftLineTest, public ::testing::WithParamInterface<ProjectionCase> {};

TEST_P(ShaftProjection, DrawsTheAmplitudeOnTheTurnedPlane) {
    const ProjectionCase& c = GetParam();
    setGeometry(0, 0, {0, 100, 0, 0, 0, 0, 0, 0});
    show({1, 2});
    addRun(1, {{c.A, c.F}, {0, 0}});
    ASSERT_EQ(DrawShaftLine(target_, c.theta), ShaftLineResult::Drawn);
    EXPECT_EQ(target_.Texts(c.value).size(), 1u) << c.value;
    EXPECT_EQ(target_.Texts(QStringLiteral("Режим: 1   Плоскость проекции: %1°").arg(c.theta)).size(), 1u);
}

// The value is A · cos(F + plane): 10 · cos 60° = 5 and 10 · cos 150° = -8.66. Subtracting the
// plane would give +8.66 in the second case, so that case fixes the direction of turning.
INSTANTIATE_TEST_SUITE_P(Planes, ShaftProjection,
                         ::testing::Values(ProjectionCase{10, 60, 0, "5,00"}, ProjectionCase{10, 60, 90, "-8,66"},
                                           ProjectionCase{10, 300, 0, "5,00"}, ProjectionCase{4, 0, 180, "-4,00"}));

TEST_F(ShaftLineTest, NothingToDrawOrNoGeometry) {
    show({1, 2});
    setGeometry(0, 0, {0, 0, 0, 0, 0, 0, 0, 0});
    addRun(1, {{1, 0}, {2, 0}});
    EXPECT_EQ(DrawShaftLine(target_, 0), ShaftLineResult::Nothing) << "no spacing";

    // The spacing is put back so that the hidden run is the only reason left for drawing nothing.
    setGeometry(0, 0, {0, 100, 0, 0, 0, 0, 0, 0});
    gDB->Execute("UPDATE Vectors SET View=0");
    EXPECT_EQ(DrawShaftLine(target_, 0), ShaftLineResult::Nothing) << "no shown run";

    // This comes last because setGeometry updates an existing Type row and could not bring a
    // deleted one back.
    gDB->Execute("DELETE FROM Type");
    rsType->Requery();
    target_.Reset();
    EXPECT_EQ(DrawShaftLine(target_, 0), ShaftLineResult::NoGeometry);
    ASSERT_EQ(target_.Ops().size(), 1u);
    EXPECT_EQ(target_.Ops()[0].kind, Kind::Clear);
}

// Bearing 3 at 10 pixels right of the axis, so the line through it ends 20 right at
// bearing 4; bearing 4 75 (or 74) pixels further at 25 pixels a unit: 3 (2,96) units off
// on a span of 100.
struct CouplingCase {
    double a4;
    int colour;
    const char* label;
};

class ShaftCoupling : public ShaftLineTest, public ::testing::WithParamInterface<CouplingCase> {};

TEST_P(ShaftCoupling, RatioFromThreeHundredthsIsRed) {
    target_.SetSize(584, 640);  // ten divisions of 50 between the margins
    setGeometry(0, 1, {0, 100, 100, 100, 0, 0, 0, 0});
    show({1, 2, 3, 4});
    addRun(1, {{0, 0}, {0, 0}, {0.8, 90}, {GetParam().a4, 90}});
    ASSERT_EQ(DrawShaftLine(target_, 0), ShaftLineResult::Drawn);
    std::vector<Op> boxes;
    for (const Op& o : target_.Ops(Kind::Rectangle))
        if (o.fillStyle == forms::vbFSSolid) boxes.push_back(o);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].color, GetParam().colour);
    const auto label = target_.Texts(GetParam().label);
    ASSERT_EQ(label.size(), 1u);
    EXPECT_EQ(label[0].color, forms::vbWhite);
}

// Both cases lie at 12.5 pixels per unit of amplitude: 7.6 gives 95 and 7.52 gives 94, which less
// the line's 20 leaves 75 and 74. Then 74 / 25 = 2.96 and 2.96 / 100 = 0.0296, printed as 0,030
// yet green, so the colour is chosen before the ratio is rounded.
INSTANTIATE_TEST_SUITE_P(Ratios, ShaftCoupling,
                         ::testing::Values(CouplingCase{7.6, 0x0000FF, "3/0,030"},
                                           CouplingCase{7.52, 0x00FF00, "2/0,030"}));

TEST_F(ShaftLineTest, CouplingOnlyWithItsSpansAndBearings) {
    target_.SetSize(584, 640);
    show({1, 2, 3});
    addRun(1, {{0, 0}, {0, 0}, {0.8, 90}, {7.6, 90}});
    setGeometry(0, 1, {0, 100, 100, 100, 0, 0, 0, 0});
    ASSERT_EQ(DrawShaftLine(target_, 0), ShaftLineResult::Drawn);
    for (const Op& o : target_.Ops(Kind::Rectangle)) EXPECT_NE(o.fillStyle, forms::vbFSSolid) << "bearing 4 hidden";

    gPointOn[4] = true;
    setGeometry(0, 1, {0, 100, 0, 100, 0, 0, 0, 0});
    target_.Reset();
    ASSERT_EQ(DrawShaftLine(target_, 0), ShaftLineResult::Drawn);
    for (const Op& o : target_.Ops(Kind::Rectangle)) EXPECT_NE(o.fillStyle, forms::vbFSSolid) << "span 2 is 0";
}

// The white text of the check does not carry over: the next drawing's anchored curve is
// black again.
TEST_F(ShaftLineTest, EachDrawingStartsWithABlackPen) {
    target_.SetSize(584, 640);
    setGeometry(0, 1, {0, 100, 100, 100, 0, 0, 0, 0});
    show({1, 2, 3, 4});
    addRun(1, {{0, 0}, {0, 0}, {0.8, 90}, {7.6, 90}});
    DrawShaftLine(target_, 0);
    // Confirms that the first drawing really leaves the pen white; otherwise the second would
    // prove nothing.
    EXPECT_EQ(target_.ForeColor, forms::vbWhite);
    target_.Reset();
    DrawShaftLine(target_, 0);
    int anchoredLines = 0;
    for (const Op& o : target_.Ops(Kind::Line))
        if (o.width == 2 && o.color == forms::vbBlack) ++anchoredLines;
    // Four shown bearings make three spans, with one segment each.
    EXPECT_EQ(anchoredLines, 3);
    for (const Op& o : target_.Ops(Kind::Line)) EXPECT_NE(o.color, forms::vbWhite);
}

struct MarkerCase {
    const char* name;
    bool preview;
    bool direct;
    int zoom;
    double size;  // width, height, k · f · 4
    QSizeF target;
    double lo;  // 3 · k · f
};

std::ostream& operator<<(std::ostream& os, const MarkerCase& c) { return os << c.name; }

class ShaftMarker : public ShaftLineTest, public ::testing::WithParamInterface<MarkerCase> {};

TEST_P(ShaftMarker, SizedByZoomAndPrinter) {
    const MarkerCase& c = GetParam();
    target_.SetSize(c.target.width(), c.target.height());
    setGeometry(0, 0, {0, 100, 0, 0, 0, 0, 0, 0});
    show({1, 2});
    addRun(1, {{0, 0}, {0, 0}});
    gViewPrintLoaded = c.preview;
    gPrintDirect = c.direct;
    gZoom = c.zoom;
    ASSERT_EQ(DrawShaftLine(target_, 0), ShaftLineResult::Drawn);
    const auto squares = ops(Kind::Rectangle, kBlue);
    ASSERT_EQ(squares.size(), 2u);
    // The square is not symmetric: it reaches lo left and up from the centre but size right and
    // down. Its centre height is derived from its own top edge, so vertically only the height is
    // checked, for example 3 + 4 = 7 in the window.
    const QPointF centre(std::round(c.target.width() / 2), squares[0].from.y() + c.lo);
    EXPECT_NEAR(squares[0].from.x(), centre.x() - c.lo, 0.5);
    EXPECT_NEAR(squares[0].to.x(), centre.x() + c.size, 0.5);
    EXPECT_NEAR(squares[0].to.y() - squares[0].from.y(), c.lo + c.size, 1.0);
}

// Zoom 150 leaves the window's marker at 4 and 3, while the preview multiplies both by 1.5 to 6
// and 4.5.
INSTANTIATE_TEST_SUITE_P(Targets, ShaftMarker,
                         ::testing::Values(MarkerCase{"Window", false, false, 150, 4, {660, 640}, 3},
                                           MarkerCase{"Preview150", true, false, 150, 6, {660, 640}, 4.5},
                                           MarkerCase{"Printer", true, true, 150, 24, {4000, 4000}, 18}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The bearings' names and values stand inside the plot's frame and no grey bearing line
// runs through them, whichever way the shaft lies; a name too long for its room goes on
// in a second line, or is cut, but never leaves the frame.
class ShaftLabels : public ShaftLineTest, public ::testing::WithParamInterface<int> {};

TEST_P(ShaftLabels, StandClearOfTheBearingLinesInsideTheFrame) {
    setGeometry(GetParam(), 0, {0, 1200, 3400, 2500, 4100, 3000, 2600, 1800});
    show({1, 2, 3, 4, 5, 6, 7, 8});
    for (int i = 1; i <= 7; ++i) gPointName[i] = QStringLiteral("Подшипник №%1 / передний").arg(i);
    gPointName[8] = QStringLiteral("8 возбудитель генератора");
    addRun(1, {{10, 0}, {20, 40}, {30, 80}, {40, 120}, {30, 160}, {20, 200}, {10, 240}, {5, 280}});
    ASSERT_EQ(DrawShaftLine(target_, 0), ShaftLineResult::Drawn);
    const double m = 42, W = 660;
    std::vector<QRectF> boxes;
    for (const Op& t : target_.Ops(Kind::Text)) {
        if (t.color != forms::vbBlack || t.text.startsWith(QStringLiteral("Режим"))) continue;
        const QRectF box(t.from, QSizeF(6.0 * t.text.size(), 10));
        // The grid's numbers stand outside the frame by design; the bearings' texts inside.
        if (!t.text.contains(QStringLiteral("Подшипник")) &&
            !t.text.contains(QStringLiteral("возбудитель")) &&
            !t.text.contains(QStringLiteral("передний")))
            continue;
        EXPECT_GE(box.left(), m) << t.text.toStdString();
        EXPECT_LE(box.right(), W - m) << t.text.toStdString();
        boxes.push_back(box);
    }
    // A name may be split into two texts, so eight is the least number, not the exact one.
    EXPECT_GE(boxes.size(), 8u);
    for (const Op& line : target_.Ops(Kind::Line)) {
        if (line.color != kGrey) continue;
        // A straight line gives a rectangle of zero width or height, which QRectF::intersects
        // never reports as crossing anything. Half a pixel on each side gives it an area, and
        // normalized() copes with lines drawn right to left or upwards.
        const QRectF along = QRectF(line.from, line.to).normalized().adjusted(-0.5, -0.5, 0.5, 0.5);
        for (const QRectF& box : boxes)
            EXPECT_FALSE(along.intersects(box)) << "a bearing line through a name";
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, ShaftLabels, ::testing::Values(0, 1));

}  // namespace
