/*
 * Checks helpers that store and restore a window's place, set up its grid, filter typed keys and
 * paint a gradient. A window's Tag is the name its position is stored under, as a colon-separated
 * list of twips: left, top, width and height, then the column widths and the row height if it has
 * a grid. The helpers also depend on program-wide flags and point names, so a test sets these
 * before the call. The gradient tests run without the common fixture and restore that state
 * through a guard of their own.
 */
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include "FrameFixture.h"
#include "forms/DataControl.h"
#include "forms/DataGrid.h"
#include "shell/ChildWindow.h"
#include "shell/WindowUtils.h"

namespace {

// A window that shows its grid through the child-window interface, as the table
// windows do.
struct GridWindow : QWidget, shell::ChildWindow {
    forms::DataGrid* Grid() const override { return grid; }
    forms::DataGrid* grid = nullptr;
};

// A window with a tag and, when asked, a grid of `columns` columns.
struct TaggedWindow {
    // A negative number of columns means no grid, while 0 gives a grid still without columns. The
    // window is the grid's parent and so deletes it.
    explicit TaggedWindow(int columns, const char* tag = "TV") {
        window.setProperty("Tag", QString::fromLatin1(tag));
        window.setGeometry(10, 20, 300, 200);
        if (columns < 0) return;
        grid = new forms::DataGrid(&window);
        grid->setObjectName("dbGrid");
        window.grid = grid;
        for (int c = 0; c < columns; ++c)
            grid->Columns().Add(QString::number(c), "F" + QString::number(c));
        // The untouched sizes are noted before a helper runs, so that a test can tell what was
        // left alone.
        designWidths.clear();
        for (int c = 0; c < columns; ++c) designWidths << grid->Columns()[c].Width();
        designRowHeight = grid->RowHeight();
    }
    QList<double> widths() const {
        QList<double> w;
        for (int c = 0; c < grid->Columns().Count(); ++c) w << grid->Columns()[c].Width();
        return w;
    }
    GridWindow window;
    forms::DataGrid* grid = nullptr;
    QList<double> designWidths;
    double designRowHeight = 0;
};

// A stored text, the two switches that allow its use, and the result. In widths, -1 stands for a
// column that keeps its design width.
struct PositionCase {
    const char* name;
    const char* stored;  // nullptr: nothing stored
    bool safeForm, safeTable;
    int columns;           // -1: no grid
    QRect rect;            // expected
    QList<double> widths;  // expected; empty: the design widths
    double rowHeight;      // expected; 0: the design height
};

void PrintTo(const PositionCase& c, std::ostream* os) { *os << c.name; }

const QRect kDesign(10, 20, 300, 200);

// There are 15 twips to a pixel: 1500:3000:4500:6000 becomes 100, 200, 300, 400. Fields take
// effect one by one, so a bad third field still leaves the window moved. A column width must be
// followed by a colon, and the row height is all that remains after the columns. With three
// columns the final 450 has no colon, so it is neither a width nor a height; with one column the
// rest is "3000:450", which is no number, and the height stays.
const PositionCase kPositionCases[] = {
    {"NothingStored", nullptr, true, true, 2, kDesign, {}, 0},
    {"RectangleOnlyWhenSafeForm",
     "1500:3000:4500:6000:1500:3000:450",
     false,
     true,
     2,
     kDesign,
     {1500, 3000},
     450},
    {"AllOfIt",
     "1500:3000:4500:6000:1500:3000:450",
     true,
     true,
     2,
     QRect(100, 200, 300, 400),
     {1500, 3000},
     450},
    {"WidthsOffKeepsTheGrid",
     "1500:3000:4500:6000:1500:3000:450",
     true,
     false,
     2,
     QRect(100, 200, 300, 400),
     {},
     0},
    {"FewerWidthsThanColumns",
     "1500:3000:4500:6000:1500:3000:450",
     false,
     true,
     3,
     kDesign,
     {1500, 3000, -1},
     0},
    {"MoreWidthsThanColumns",
     "1500:3000:4500:6000:1500:3000:450",
     false,
     true,
     1,
     kDesign,
     {1500},
     0},
    {"NoGridStoresTheRectangleOnly",
     "1500:3000:4500:6000",
     true,
     true,
     -1,
     QRect(100, 200, 300, 400),
     {},
     0},
    {"HeightIsTheRestWithoutAColon",
     "1500:3000:4500:6000",
     true,
     true,
     2,
     QRect(100, 200, 300, 400),
     {},
     0},
    {"WidthNoNumberStopsThere",
     "1500:3000:abc:6000:1500:3000:450",
     true,
     true,
     2,
     QRect(100, 200, 300, 200),
     {},
     0},
    {"EmptyFieldStopsThere", "1500::4500:6000", true, true, 2, QRect(100, 20, 300, 200), {}, 0},
    {"ColumnNoNumberStopsThere",
     "1500:3000:4500:6000:1500:x:2000:450",
     false,
     true,
     3,
     kDesign,
     {1500, -1, -1},
     0},
    {"DecimalComma", "1500,5:3000:4500:6000", true, false, -1, QRect(100, 200, 300, 400), {}, 0},
    {"DecimalPointIsNoNumber", "1500.5:3000:4500:6000", true, false, -1, kDesign, {}, 0},
    {"TooLargeStops", "1E+30:3000:4500:6000", true, false, -1, kDesign, {}, 0},
    {"ShortValueWithSafeFormOff", "1500:3000", false, true, 2, kDesign, {}, 0},
    {"RowHeightNotANumber",
     "1500:3000:4500:6000:1500:3000:abc",
     false,
     true,
     2,
     kDesign,
     {1500, 3000},
     0},
};

class FormPosition : public FrameFixture, public ::testing::WithParamInterface<PositionCase> {};

TEST_P(FormPosition, RestoresWhatParsesAndStopsAtTheFirstFieldThatDoesNot) {
    const PositionCase& c = GetParam();
    gSafeForm = c.safeForm;
    gSafeTable = c.safeTable;
    // A null pointer means no entry at all, which differs from an entry that fails to parse.
    if (c.stored) settings::SaveSetting(settings::kPosition, "TV", c.stored);
    TaggedWindow w(c.columns);
    shell::LoadFormPosition(&w.window);
    EXPECT_EQ(w.window.geometry(), c.rect);
    if (!w.grid) return;
    QList<double> expected = c.widths.isEmpty() ? w.designWidths : c.widths;
    // Puts the noted design width in place of each -1 before the lists are compared.
    for (int i = 0; i < expected.size(); ++i)
        if (expected[i] < 0) expected[i] = w.designWidths[i];
    EXPECT_EQ(w.widths(), expected);
    EXPECT_EQ(w.grid->RowHeight(), c.rowHeight ? c.rowHeight : w.designRowHeight);
}

INSTANTIATE_TEST_SUITE_P(Cases, FormPosition, ::testing::ValuesIn(kPositionCases),
                         [](const auto& i) { return std::string(i.param.name); });

using WindowUtils = FrameFixture;

// The window at 10, 20 sized 300 by 200 is stored as 150:300:4500:3000. The grid's widths and row
// height are already in twips and go in as they are.
TEST_F(WindowUtils, SavesRectangleWidthsAndRowHeightInTwips) {
    TaggedWindow w(3);
    w.grid->Columns()[0].setWidth(1500);
    w.grid->Columns()[1].setWidth(750);
    w.grid->Columns()[2].setVisible(false);  // a hidden column keeps its width
    w.grid->Columns()[2].setWidth(600);
    w.grid->setRowHeight(300);
    shell::SaveFormPosition(&w.window);
    EXPECT_EQ(settings::GetSetting(settings::kPosition, "TV"),
              "150:300:4500:3000:1500:750:600:300");

    TaggedWindow diagram(-1, "VD");
    shell::SaveFormPosition(&diagram.window);
    EXPECT_EQ(settings::GetSetting(settings::kPosition, "VD"), "150:300:4500:3000")
        << "four fields, no grid";

    TaggedWindow untagged(1, "");
    shell::SaveFormPosition(&untagged.window);
    // A window with an empty tag has no name to be stored under, so the two entries made above
    // remain the only ones.
    EXPECT_EQ(storedKeys().filter("Position/").size(), 2);
}

TEST_F(WindowUtils, MdiChildComesBackWhereItWasLeft) {
    gSafeForm = true;
    QMdiArea area;
    area.resize(800, 600);
    area.show();
    auto* w = new QWidget;
    w->setProperty("Tag", "VD");
    QMdiSubWindow* sub = area.addSubWindow(w);
    sub->setGeometry(40, 30, 320, 240);
    sub->show();
    // Inside an MDI area the place belongs to the surrounding subwindow, although the inner widget
    // is passed. Its 40, 30, 320, 240 are stored as 600:450:4800:3600, and loading moves the
    // subwindow back.
    shell::SaveFormPosition(w);
    EXPECT_EQ(settings::GetSetting(settings::kPosition, "VD"), "600:450:4800:3600");
    sub->setGeometry(0, 0, 100, 100);
    shell::LoadFormPosition(w);
    EXPECT_EQ(sub->geometry(), QRect(40, 30, 320, 240));
}

TEST_F(WindowUtils, SetGridColumnsNamesAndHidesThePointColumnsOnly) {
    TaggedWindow w(0);
    for (const char* f : {"N", "A1", "F1", "P1", "A2", "F2"}) w.grid->Columns().Add(f, f);
    // Points are numbered from 1, matching the digit in the field names. A and F columns get the
    // point's name with a suffix, P columns the name alone, and N is not a point column.
    gPointName[1] = "Опора 1";
    gPointOn[1] = true;
    gPointName[2] = "Опора 2";
    gPointOn[2] = false;
    shell::SetGridColumns(&w.window);
    QStringList got;
    // A trailing minus marks a hidden column, so captions and visibility are compared in one list.
    for (int c = 0; c < w.grid->Columns().Count(); ++c)
        got << w.grid->Columns()[c].Caption() + (w.grid->Columns()[c].Visible() ? "" : "-");
    EXPECT_EQ(got, QStringList(
                       {"N", "Опора 1(A)", "Опора 1(Ф)", "Опора 1", "Опора 2(A)-", "Опора 2(Ф)-"}));
    QWidget noGrid;
    shell::SetGridColumns(&noGrid);  // nothing to do, nothing fails
}

struct VectorsWindow : forms::Form<VectorsWindow, QWidget>, shell::ChildWindow {
    VectorsWindow() : Form(&gTableVectorsLoaded) {
        setObjectName("frmTableVectors");
        datData = new forms::DataControl(this);
        datData->setObjectName("datData");
        // The database and the query have to be set before Refresh, and gKey is read at this
        // moment. The window must therefore be created after the job is open.
        datData->setDatabase(gDB);
        datData->setRecordSource("SELECT * FROM Vectors WHERE Key=?", {gKey});
        datData->Refresh();
        dbGrid = new forms::DataGrid(this);
        dbGrid->setObjectName("dbGrid");
        dbGrid->setDataSource(datData);
        dbGrid->Columns().Add("N", "N");
        dbGrid->Columns().Add("A1", "A1");
        dbGrid->Columns().Add("F1", "F1");
    }
    forms::DataGrid* Grid() const override { return dbGrid; }
    forms::DataControl* Data() const override { return datData; }
    forms::DataControl* datData;
    forms::DataGrid* dbGrid;
};

TEST_F(WindowUtils, VectorsGridIsGreyAndReadOnlyWhileTheForecastRuns) {
    const int key = addJob("Векторы");
    // Makes the new job the last one opened, so that starting the program opens it and the window
    // finds its database and key.
    settings::SaveLong(settings::kConfig, "LastOpenWorkKey", key);
    ASSERT_TRUE(frame::StartProgram());
    auto* w = forms::instance<VectorsWindow>();
    int refreshed = 0;
    QObject listener;
    QObject::connect(w->datData, &forms::DataControl::Refreshed, &listener, [&] { ++refreshed; });

    // The edit mode is derived from this flag at the moment of the call. Changing the flag alone
    // does nothing until SetVectorsEditMode runs again.
    gViewGruzLoaded = true;
    shell::SetVectorsEditMode();
    forms::DataGrid* g = w->dbGrid;
    EXPECT_EQ(g->palette().color(QPalette::Base), QColor(192, 192, 192));
    EXPECT_EQ(g->MarqueeStyle(), forms::dbgHighlightRow);
    EXPECT_FALSE(g->AllowAddNew() || g->AllowDelete() || g->AllowUpdate());
    EXPECT_TRUE(g->Columns()[1].Locked() && g->Columns()[2].Locked());
    EXPECT_EQ(refreshed, 1);

    // Once the forecast is closed, editing returns for both numbering settings. Only the lock on
    // the run number differs between the two passes.
    for (const bool autoN : {true, false}) {
        gViewGruzLoaded = false;
        gAutoN = autoN;
        shell::SetVectorsEditMode();
        EXPECT_EQ(g->palette().color(QPalette::Base),
                  QApplication::palette(g).color(QPalette::Base));
        EXPECT_EQ(g->MarqueeStyle(), forms::dbgFloatingEditor);
        EXPECT_TRUE(g->AllowAddNew() && g->AllowDelete() && g->AllowUpdate());
        EXPECT_EQ(g->Columns()[0].Locked(), autoN) << "the run number follows automatic numbering";
        EXPECT_FALSE(g->Columns()[1].Locked() || g->Columns()[2].Locked());
    }
    w->close();
    shell::SetVectorsEditMode();  // closed: nothing to do
}

TEST(FilterKey, DigitsCommaAndControlKeysPass) {
    // Each pair is a key code and what is kept of it, 0 meaning dropped. Control codes pass up to
    // 26, so Backspace (8) and Enter (13) work, but 27 is dropped. The point and the minus are
    // dropped, and 0x0431 is a Cyrillic letter.
    const std::pair<int, int> cases[] = {
        {'5', '5'}, {'0', '0'}, {'9', '9'}, {',', ','}, {'.', 0}, {'-', 0},    {' ', 0}, {8, 8},
        {13, 13},   {1, 1},     {26, 26},   {27, 0},    {'a', 0}, {0x0431, 0}, {'+', 0}, {'E', 0}};
    for (const auto& [key, kept] : cases) EXPECT_EQ(shell::FilterKey(key), kept) << key;
}

TEST(FilterKey, TypedTextKeepsDigitsAndEveryComma) {
    QLineEdit edit;
    shell::InstallFilterKey(&edit);
    QTest::keyClicks(&edit, "1,2.3-4,,5x ");
    // The letter is carried only in the event's text, with a key code of 0, so the filter cannot
    // rely on the key code to reject it.
    QKeyEvent cyrillic(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("б"));
    QApplication::sendEvent(&edit, &cyrillic);
    EXPECT_EQ(edit.text(), "1,234,,5");
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), "1,234,,") << "control keys keep their work";
}

// Sets a known pair of colours and a sufficient colour depth. These are globals that outlive a
// test, so the destructor resets them even when an assertion ends the test early.
struct GradientGuard {
    GradientGuard() {
        gColorDepth = 32;
        gColorBackTopR = 103;
        gColorBackTopG = 111;
        gColorBackTopB = 131;
        gColorBackBottomR = gColorBackBottomG = gColorBackBottomB = 255;
    }
    ~GradientGuard() { ResetProgramState(); }
};

QColor row(const QImage& img, int y) { return img.pixelColor(img.width() / 2, y); }

// The colour moves towards the bottom colour by 1/height of the difference per row and gets
// halfway at the middle: (103 + 255) / 2 = 179. The last row is one step in, 103 + 152 / 100 =
// 104.52, which gives 105.
TEST(DrawBackground, EdgesCarryTheTopColourAndTheMiddleTheMean) {
    GradientGuard g;
    QImage img(40, 100, QImage::Format_RGB32);
    // Black lies outside the gradient, so a row that was not painted would stand out.
    img.fill(Qt::black);
    ASSERT_TRUE(shell::DrawBackground(img));
    EXPECT_EQ(row(img, 0), QColor(103, 111, 131));
    EXPECT_EQ(row(img, 50), QColor(179, 183, 193));
    EXPECT_EQ(row(img, 99), QColor(105, 112, 132))
        << "the bottom row is the first step from the top colour";
    EXPECT_EQ(row(img, 1), row(img, 99));
    EXPECT_EQ(row(img, 30), row(img, 70)) << "symmetric";
    EXPECT_EQ(img.pixelColor(0, 50), img.pixelColor(39, 50)) << "whole rows";
    for (int y = 0; y < img.height(); ++y)
        ASSERT_NE(row(img, y), QColor(Qt::black)) << "every row painted: " << y;
}

TEST(DrawBackground, OddHeightDrawsHalfFromEachEdge) {
    GradientGuard g;
    QImage img(10, 101, QImage::Format_RGB32);
    img.fill(Qt::black);
    ASSERT_TRUE(shell::DrawBackground(img));
    // 51 steps: rows 0…50 from the top, 100…51 from the bottom.
    EXPECT_EQ(row(img, 50), row(img, 51));
    // Row 51 is 50 steps from the bottom edge and so matches row 50, while row 49 is one step
    // behind. The two halves meet without a gap or an unpainted row.
    EXPECT_NE(row(img, 49), row(img, 51));
    EXPECT_EQ(row(img, 100), row(img, 1));
}

TEST(DrawBackground, ColoursRoundHalfToEven) {
    GradientGuard g;
    gColorBackTopR = gColorBackTopG = gColorBackTopB = 0;
    gColorBackBottomR = 1;
    gColorBackBottomG = 3;
    gColorBackBottomB = 10;
    QImage img(4, 4, QImage::Format_RGB32);
    ASSERT_TRUE(shell::DrawBackground(img));
    // Steps of 0.25, 0.75 and 2.5: 0.5 rounds to 0 and 2.5 to 2.
    EXPECT_EQ(row(img, 1), QColor(0, 1, 2));
    // Two steps make 0.5, 1.5 and 5, which round to 0, 2 and 5. Ordinary rounding of halves
    // upwards would give 1 for the first.
    EXPECT_EQ(row(img, 2), QColor(0, 2, 5));
    EXPECT_EQ(row(img, 3), row(img, 1));
}

TEST(DrawBackground, NothingOnAShallowDisplayOrAnEmptyPicture) {
    GradientGuard g;
    QImage img(10, 10, QImage::Format_RGB32);
    img.fill(Qt::black);
    gColorDepth = 16;
    EXPECT_FALSE(shell::DrawBackground(img));
    EXPECT_EQ(row(img, 0), QColor(Qt::black));
    // The depth is made sufficient first, so the refusal below is due to the empty picture alone.
    // The last check shows that 24 bits are enough.
    gColorDepth = 24;
    QImage empty;
    EXPECT_FALSE(shell::DrawBackground(empty));
    EXPECT_TRUE(shell::DrawBackground(img));
}

}  // namespace
