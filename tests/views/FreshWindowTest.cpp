// What a view window shows on the screen after a change, seen uncovered, in part or
// wholly under another window and then uncovered, is what the same window opened
// afresh shows: pixel for pixel, read from the screen the program paints.
#include <QCheckBox>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>

#include "../tables/TablesFixture.h"
#include "exchange/ExchangeCommands.h"
#include "forms/Clipboard.h"
#include "state/Follow.h"
#include "views/Redraws.h"
#include "views/ViewCommands.h"
#include "views/frmDiagram.h"
#include "views/frmViewLine.h"
#include "views/frmViewMode.h"
#include "views/frmViewVector.h"

namespace {

enum class View { Diagram, ShaftLine };
enum class Cover { None, Part, Whole };

struct Change {
    const char* name;
    // False where the shaft line may rightly look the same after the change. The test then skips
    // the check that the picture differs from before, but still compares it with a fresh window.
    bool movesTheShaftLine;
    // Made through the program as a user makes it.
    std::function<void(frmMain*, forms::DataGrid* vectors)> make;
};

// Typed into the vectors table as a user types it: the value, then Enter.
void typeVector(forms::DataGrid* g, int run, const char* field, const char* value) {
    const int col = g->Columns().Find(QLatin1String(field))->ColIndex();
    // Rows are taken to follow the run numbers from 1 without gaps, as the fixture inserts them.
    g->setCurrentCell(run - 1, col);
    // The first character goes to the grid and opens the editor, the rest goes to the editor:
    // "1100" is sent as "1" and then "100". The value needs at least one character. With no editor
    // open, the rest is not typed and Enter goes to the grid.
    QTest::keyClick(g, value[0]);
    QWidget* e = g->EditActive() ? g->indexWidget(g->currentIndex()) : nullptr;
    if (e) QTest::keyClicks(e, QLatin1String(value + 1));
    QTest::keyClick(e ? e : g, Qt::Key_Return);
    QApplication::processEvents();
}

void checkRun(int n, bool shown) {
    frmViewMode* w = frmViewMode::ShowTool();
    for (int k = 0; k < w->lstViewMode->count(); ++k) {
        QListWidgetItem* item = w->lstViewMode->item(k);
        // An item's text starts with its run number, followed by a space. When no item has the
        // number nothing is changed, and the test's check that the change shows would then fail.
        if (item->text().section(u' ', 0, 0).toInt() == n)
            item->setCheckState(shown ? Qt::Checked : Qt::Unchecked);
    }
}

// The job's runs keep their amplitudes under 125 but for run 4, whose 600 at point 3 sets
// the scales (a grid step of 200) and points straight up, its number beside the number of
// the rotor's first spoke; run 6, hidden, holds 1200.
const Change kChanges[] = {
    {"a value of the first run, past a grid step", true,
     [](frmMain*, forms::DataGrid* g) { typeVector(g, 1, "A2", "1100"); }},
    {"a value of a later run, past a grid step", true,
     [](frmMain*, forms::DataGrid* g) { typeVector(g, 5, "A2", "1300"); }},
    {"the run with the largest amplitude hidden", true, [](frmMain*, forms::DataGrid*) { checkRun(4, false); }},
    {"a hidden run shown", true, [](frmMain*, forms::DataGrid*) { checkRun(6, true); }},
    {"the other direction", true, [](frmMain* m, forms::DataGrid*) { m->SetDirection(2); }},
    {"a limit circle", false,
     [](frmMain*, forms::DataGrid*) {
         // Set directly in the globals, which by itself draws nothing, so the redraw is asked for
         // explicitly. The 450 lies below 600, the largest amplitude shown.
         gScaleView[0] = true;
         gScaleValue[0] = 450;
         gScaleColor[0] = 0x0000FF;
         gScaleWidth[0] = 2;
         views::RedrawDiagramWindows();
     }},
    {"a block pasted over the first runs", true,
     [](frmMain* m, forms::DataGrid*) {
         // The clipboard object has to live until the paste has been triggered. The text is two
         // rows of four cells, split by tabs, and its 900 and 1000 exceed the 600 that set the
         // scales before.
         forms::ScopedMemoryClipboard clip;
         clip->SetText(QStringLiteral("900\t10\t30\t200\r\n20\t300\t1000\t90\r\n"));
         m->mnuEditPaste->trigger();
     }},
    {"a point hidden", true,
     [](frmMain*, forms::DataGrid*) {
         frmViewVector* w = frmViewVector::ShowTool();
         // A click toggles the box, so this hides the point only because it is shown at the start.
         w->chkVector[2]->click();
     }},
};

struct Case {
    View view;
    // An index into kChanges, which keeps a case small and lets operator<< find its name.
    int change;
    Cover cover;
    bool closed;  // the cover is closed afterwards, else moved off
};

// gtest prints the parameter of a failed case with this operator. It has to stay in the namespace
// of Case to be found.
std::ostream& operator<<(std::ostream& os, const Case& c) {
    return os << (c.view == View::Diagram ? "diagram" : "shaft line") << ", " << kChanges[c.change].name << ", "
              << (c.cover == Cover::None ? "uncovered" : c.cover == Cover::Part ? "covered in part" : "covered whole")
              << (c.cover == Cover::None ? "" : c.closed ? ", the cover closed" : ", the cover moved off");
}

// Without a cover there is nothing to close, so that pairing is left out. Each view and change
// gets five cases: one uncovered, two covered in part, two covered whole. With 2 views and 8
// changes that makes 80.
std::vector<Case> allCases() {
    std::vector<Case> cases;
    for (View v : {View::Diagram, View::ShaftLine})
        for (int c = 0; c < static_cast<int>(std::size(kChanges)); ++c)
            for (Cover cover : {Cover::None, Cover::Part, Cover::Whole})
                for (bool closed : {false, true})
                    if (cover != Cover::None || !closed) cases.push_back({v, c, cover, closed});
    return cases;
}

class FreshWindowTest : public TablesFixture, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        TablesFixture::SetUp();
        views::RegisterCommands();
        // Brings in the paste command that one of the changes triggers from the Edit menu.
        exchange::RegisterCommands();
        prepare("UPDATE Type SET L1=4000, L2=5000, L3=3000, L4=6000, L5=4500, L6=3500, L7=2500, PZ=1, Direction=0, SpicaN=12, SpicaF=0, SpicaD=0");
        // The first placeholder takes a whole list, from N and View to the last F4 value. The
        // second is the direction and the third the job's key.
        const QString fields = QStringLiteral("INSERT INTO Vectors (N, View, A1, F1, A2, F2, A3, F3, A4, F4, Direction, Key) "
                                              "VALUES (%1, %2, %3)");
        const char* runs[] = {
            "1, 1, 80, 10, 70, 40, 60, 90, 50, 200", "2, 1, 90, 20, 75, 60, 65, 100, 40, 220",
            "3, 1, 100, 30, 85, 70, 70, 120, 45, 230", "4, 1, 110, 35, 95, 80, 600, 0, 55, 240",
            "5, 1, 120, 40, 105, 90, 110, 140, 60, 250", "6, 0, 70, 50, 1200, 100, 90, 150, 65, 260",
        };
        for (const char* r : runs) prepare(fields.arg(QLatin1String(r)).arg(1).arg(key_));
        // Direction 2 has two runs with amplitudes of at most 55 against 600 in direction 1, so
        // switching to it changes the scales as well as the runs.
        for (const char* r : {"1, 1, 20, 300, 25, 310, 30, 320, 35, 330", "2, 1, 40, 330, 45, 340, 50, 350, 55, 0"})
            prepare(fields.arg(QLatin1String(r)).arg(2).arg(key_));
    }
    void TearDown() override {
        shell::WindowProcedures& p = shell::Procedures();
        clear({&p.frmDiagram.Show, &p.frmFullView.Show, &p.DrawDiagram, &p.frmViewLine.Show, &p.DrawShaftLine,
               &p.frmViewMode.Show, &p.frmViewVector.Show, &p.mnuEditCopy_Click, &p.PasteData});
        TablesFixture::TearDown();
    }

    // The view, opened from its menu, at the top left of the area.
    QWidget* openView(View v) {
        shell::WindowProcedures& p = shell::Procedures();
        (v == View::Diagram ? p.frmDiagram.Show : p.frmViewLine.Show)();
        QApplication::processEvents();
        QWidget* w = v == View::Diagram ? static_cast<QWidget*>(forms::existing<frmDiagram>())
                                        : static_cast<QWidget*>(forms::existing<frmViewLine>());
        if (!w) return nullptr;
        // A fixed place and size, so that the window opened later can be compared with this one
        // pixel by pixel.
        sub(w)->setGeometry(0, 0, 560, 480);
        settle();
        // The resize may leave a redraw waiting. The flush carries it out, and settling again lets
        // the result reach the screen.
        views::FlushRedraws();
        settle();
        return w;
    }
    // Starts from the parent, so a subwindow passed in is not its own answer. Null for a widget
    // that is not inside the area.
    static QMdiSubWindow* sub(QWidget* w) {
        for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
            if (auto* s = qobject_cast<QMdiSubWindow*>(p)) return s;
        return nullptr;
    }
    static forms::PictureBox* box(QWidget* w) { return w->findChild<forms::PictureBox*>(); }

    // What the screen shows of the window's picture.
    QImage onScreen(QWidget* w) {
        settle();
        forms::PictureBox* b = box(w);
        // The main window is what gets grabbed, so the picture's corner is needed in its
        // coordinates. Grabbing from the screen, not from the surface, is what shows leftovers of
        // a cover.
        const QPoint at = b->mapTo(main_, QPoint(0, 0));
        return main_->screen()->grabWindow(main_->winId(), at.x(), at.y(), b->width(), b->height()).toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    // The vectors table over the view, parked out of its way.
    QMdiSubWindow* makeCover() {
        tables::TableWindow* w = open(kVectors);
        if (!w) return nullptr;
        QMdiSubWindow* s = sub(w);
        s->setGeometry(parked());
        settle();
        return s;
    }
    // The view takes the first 560 columns of the area and this the last 560, so they are apart
    // only when the area is at least 1120 wide. The test makes the main window 1200 wide for that.
    QRect parked() const { return QRect(main_->MDIArea->viewport()->width() - 560, 0, 560, 400); }
};

TEST_P(FreshWindowTest, ThePictureOnTheScreenIsThatOfTheWindowOpenedAfresh) {
    const Case c = GetParam();
    start();
    main_->resize(1200, 860);
    main_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main_));
    QWidget* view = openView(c.view);
    ASSERT_NE(view, nullptr);
    QMdiSubWindow* cover = makeCover();
    ASSERT_NE(cover, nullptr);
    const QRect frame = sub(view)->geometry();
    const QImage before = onScreen(view);

    // The view lies at 0,0 with 560×480. The partial cover starts at 186,120 and runs 80 and 60
    // pixels past its right and bottom edges.
    switch (c.cover) {
    case Cover::None: break;
    // The left and top of the picture stay in view, as under a table opened over it.
    case Cover::Part: cover->setGeometry(frame.adjusted(frame.width() / 3, frame.height() / 4, 80, 60)); break;
    case Cover::Whole: cover->setGeometry(frame.adjusted(-4, -4, 4, 4)); break;
    }
    // Setting the geometry does not raise a window; activating it puts the cover on top.
    main_->MDIArea->setActiveSubWindow(cover);
    settle();
    const QRegion inView = box(view)->visibleRegion();
    // Checks that the cover really hides what the case says. Otherwise a misplaced cover would let
    // the test pass without trying the case.
    switch (c.cover) {
    case Cover::None: ASSERT_EQ(inView, QRegion(box(view)->rect())); break;
    case Cover::Part: ASSERT_FALSE(inView.isEmpty() || inView == QRegion(box(view)->rect())); break;
    case Cover::Whole: ASSERT_TRUE(box(view)->Covered()); break;
    }
    kChanges[c.change].make(main_, window(kVectors)->dbGrid);
    settle();
    if (c.closed) {
        close(window(kVectors));
    } else {
        // The cover stays the active window while it moves off, so the view is uncovered without
        // being activated by the test.
        main_->MDIArea->setActiveSubWindow(cover);
        cover->setGeometry(parked());
    }
    const QImage shown = onScreen(view);

    // The same window opened afresh, where it was.
    close(view);
    view = openView(c.view);
    ASSERT_NE(view, nullptr);
    // A different place or size would make the pixel comparison meaningless.
    ASSERT_EQ(sub(view)->geometry(), frame);
    const QImage fresh = onScreen(view);
    // Two null images compare equal, so a failed grab would otherwise pass.
    ASSERT_FALSE(fresh.isNull());
    if (c.view == View::Diagram || kChanges[c.change].movesTheShaftLine) {
        EXPECT_NE(fresh, before) << "the change shows";
    }
    EXPECT_EQ(shown, fresh);
    if (shown != fresh) {
        // Counts the differing pixels and grows a rectangle round them, which shows whether a
        // strip, a label or the whole picture is stale.
        int differ = 0;
        QRect where;
        for (int y = 0; y < fresh.height(); ++y)
            for (int x = 0; x < fresh.width(); ++x)
                if (shown.pixel(x, y) != fresh.pixel(x, y)) {
                    ++differ;
                    where |= QRect(x, y, 1, 1);
                }
        ADD_FAILURE() << differ << " pixels differ within " << where.x() << "," << where.y() << " "
                      << where.width() << "×" << where.height();
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, FreshWindowTest, ::testing::ValuesIn(allCases()));

}  // namespace
