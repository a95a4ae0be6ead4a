/*
 * Drives the diagram, shaft line, chart, picture and full-screen windows through the program's own
 * menus and commands, then checks the pictures and globals they leave. The fixture stores two
 * runs, the larger of amplitude 20, before start(), so the expected scales are ratios to 20. A
 * test opens a window, keeps a copy of its picture, makes a change and compares. Scale and point
 * flags follow a change at once, while the drawing waits for an event turn or
 * views::FlushRedraws(), so the place of each processEvents() call is part of what is checked.
 */
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

#include "../tables/TablesFixture.h"
#include "state/Follow.h"
#include "state/Job.h"
#include "views/Redraws.h"
#include "views/ViewCommands.h"
#include "views/frmDiagram.h"
#include "views/frmFullView.h"
#include "views/frmViewLine.h"

namespace {

// The program on a job with two runs, the table and view commands installed.
class DiagramWindowTest : public TablesFixture {
protected:
    void SetUp() override {
        TablesFixture::SetUp();
        views::RegisterCommands();
        addRow(kVectors, 1, 10.0);
        addRow(kVectors, 2, 20.0);
    }
    // The commands sit in one table reached through a free function, not in the fixture, so those
    // used here are cleared before the base class tears down its part.
    void TearDown() override {
        shell::WindowProcedures& p = shell::Procedures();
        clear({&p.frmDiagram.Show, &p.frmFullView.Show, &p.DrawDiagram});
        clear({&p.frmViewLine.Show, &p.frmViewGraphik.Show, &p.frmViewPicture.Show});
        TablesFixture::TearDown();
    }

    // Null when the menu action is missing or no window came of it, so callers assert on the
    // result. The checks inside are EXPECT because gtest's ASSERT returns without a value, which a
    // function returning a pointer cannot do.
    frmDiagram* openDiagram() {
        QAction* a = main_->findChild<QAction*>("mnuViewDiagram");
        EXPECT_TRUE(a && a->isEnabled());
        if (!a) return nullptr;
        a->trigger();
        QApplication::processEvents();
        auto* d = forms::existing<frmDiagram>();
        if (d) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(d));
        }
        return d;
    }

    // Returned by value: the copy a test holds keeps its pixels when the surface is drawn again,
    // which the before and after comparisons depend on.
    static QImage picture(frmDiagram* d) { return d->picVectors->surface().Image(); }
    // The left button is given as held, not as just pressed. sendEvent() delivers at once, so the
    // picture can be read on the next line without an event turn.
    static void drag(QWidget* w, QPoint to) {
        QMouseEvent move(QEvent::MouseMove, QPointF(to), w->mapToGlobal(QPointF(to)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &move);
    }
};

TEST_F(DiagramWindowTest, OpensFromTheMenuAndFollowsEveryVectorEdit) {
    start();
    frmDiagram* d = openDiagram();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(gDiagramLoaded);
    EXPECT_EQ(d->windowTitle(), "Векторная диаграмма");
    EXPECT_TRUE(gPointDrawn[1]);
    const double before = gPxPerUnit;
    const QImage shown = picture(d);
    // The gradient background lies under the drawing.
    EXPECT_NE(shown.pixelColor(2, 2), shown.pixelColor(2, shown.height() / 2));

    forms::DataGrid* g = open(kVectors)->dbGrid;
    // Grid rows count from 0, so row 1 is run 2: its amplitude goes from 20 to 40 and the pixels
    // per unit must halve.
    type(g, 1, 1, "40");
    enter(g);
    EXPECT_NEAR(gPxPerUnit, before * 20 / 40, 1e-9) << "scaled to the new largest amplitude at once";
    views::FlushRedraws();
    EXPECT_NE(picture(d), shown) << "redrawn";

    // A job or direction change redraws it too.
    const QImage edited = picture(d);
    main_->SetDirection(2);
    // Read before the event turn below: the flags already belong to direction 2 while the picture
    // is still the old one.
    EXPECT_FALSE(gPointDrawn[1]) << "direction 2 has no vectors";
    QApplication::processEvents();
    EXPECT_NE(picture(d), edited) << "redrawn at the next turn";

    close(d);
    EXPECT_FALSE(gDiagramLoaded);
}

// The forecast keeps the diagram's scale while the weights move; anything else asked in
// the same turn fits it anew; the drawing itself waits for the next turn.
TEST_F(DiagramWindowTest, ForecastKeepsTheScaleOtherChangesFitIt) {
    start();
    frmDiagram* d = openDiagram();
    ASSERT_NE(d, nullptr);
    const double fitted = gPxPerUnit;
    ASSERT_GT(fitted, 0);
    // Written straight to the database, past the grid, so no edit asks for a redraw of its own.
    // Requery() then brings the 40 into the open record set, and the announcements below are the
    // only cause of a change.
    gDB->Execute("UPDATE Vectors SET A1=40 WHERE N=2");
    rsVectors->Requery();

    const QImage before = picture(d);
    frame::Announce(frame::Cause::ForecastStep);
    EXPECT_DOUBLE_EQ(gPxPerUnit, fitted) << "kept";
    EXPECT_EQ(picture(d), before) << "not drawn yet";
    QApplication::processEvents();
    EXPECT_NE(picture(d), before) << "drawn at the next turn";
    // The scale was held for that one step, not by leaving automatic scaling switched off.
    EXPECT_TRUE(gAutoScale);

    // Two causes in one turn: the forecast alone would keep the scale, the job shown asks for a
    // fit, and the fit must win. The largest amplitude is now 40, so the scale is half of the
    // fitted one.
    frame::Announce(frame::Cause::Forecast);
    frame::Announce(frame::Cause::JobShown);
    EXPECT_NEAR(gPxPerUnit, fitted * 20 / 40, 1e-9) << "fitted to the new largest amplitude";
    QApplication::processEvents();
    EXPECT_NEAR(gPxPerUnit, fitted * 20 / 40, 1e-9) << "the drawing fits it alike";
    close(d);
}

TEST_F(DiagramWindowTest, ViewsOpenInsideTheAreaAndCascadeKeepsThemUsable) {
    start();
    // A small main window, so that a view opening at a size or place of its own choosing could
    // stick out of the area.
    main_->resize(800, 560);
    main_->show();
    QApplication::processEvents();
    shell::WindowProcedures& p = shell::Procedures();
    const std::pair<const char*, shell::Procedure<>*> views[] = {
        {"frmDiagram", &p.frmDiagram.Show},
        {"frmViewLine", &p.frmViewLine.Show},
        {"frmViewGraphik", &p.frmViewGraphik.Show},
        {"frmViewPicture", &p.frmViewPicture.Show}};
    for (const auto& [view, show] : views) {
        ASSERT_TRUE(show->Installed()) << view;
        (*show)();
        // Two turns, so that work posted during the first is done before any geometry is read.
        QApplication::processEvents();
        QApplication::processEvents();
    }
    // Subwindows are children of the area's viewport, so their geometry and this rectangle share
    // one coordinate system.
    const QRect room = main_->MDIArea->viewport()->rect();
    const QList<QMdiSubWindow*> subs = main_->MDIArea->subWindowList();
    ASSERT_EQ(subs.size(), 4);
    for (const QMdiSubWindow* sub : subs)
        EXPECT_TRUE(room.contains(sub->geometry()))
            << sub->widget()->objectName().toStdString() << " opened partly outside the area";

    main_->mnuWindowArrange[0]->trigger();  // cascade
    for (const QMdiSubWindow* sub : subs) {
        const std::string name = sub->widget()->objectName().toStdString();
        EXPECT_TRUE(room.contains(sub->geometry())) << name;
        // Cascading may shrink a window, but to no less than two thirds of the area each way: in
        // an area 750 wide, at least 500.
        EXPECT_GE(sub->width(), room.width() * 2 / 3) << name;
        EXPECT_GE(sub->height(), room.height() * 2 / 3) << name;
    }
    EXPECT_NE(subs[0]->pos(), subs[1]->pos()) << "each one below the one behind it";
    for (QMdiSubWindow* sub : subs) sub->close();
    settle();
}

TEST_F(DiagramWindowTest, RayFromTheCentreAndTheContextMenu) {
    start();
    frmDiagram* d = openDiagram();
    ASSERT_NE(d, nullptr);
    forms::bringToFront(d);
    QApplication::processEvents();
    const QImage clean = picture(d);
    const QPoint c = d->Centre();
    EXPECT_EQ(c, QPoint(d->picVectors->width() / 2, d->picVectors->height() / 2));

    drag(d->picVectors, c + QPoint(60, -40));
    EXPECT_NE(picture(d), clean);
    drag(d->picVectors, c + QPoint(-30, 50));
    // One ray only: the first is gone, and taking the second away leaves the picture clean.
    const QImage second = picture(d);
    // A ray that ends at the centre has no length, so dragging there is how the test takes the ray
    // away.
    drag(d->picVectors, c);
    EXPECT_EQ(picture(d), clean);
    drag(d->picVectors, c + QPoint(-30, 50));
    EXPECT_EQ(picture(d), second);

    // A move without the left button does nothing.
    QMouseEvent hover(QEvent::MouseMove, QPointF(c + QPoint(5, 5)), d->picVectors->mapToGlobal(QPointF(c)),
                      Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(d->picVectors, &hover);
    EXPECT_EQ(picture(d), second);

    // The right button takes the ray away and opens the Diagram menu.
    QTest::mousePress(d->picVectors, Qt::RightButton, {}, c + QPoint(10, 10));
    EXPECT_EQ(picture(d), clean);
    // With no ray its end lies at the centre, the same state a drag to the centre leaves.
    EXPECT_EQ(d->RayEnd(), QPointF(c));
    EXPECT_TRUE(main_->mnuDiagram->isVisible());
    main_->mnuDiagram->hide();

    // A layer toggled from the menu redraws the window.
    main_->mnuDiagramVector->trigger();
    EXPECT_TRUE(gViewV);
    EXPECT_NE(picture(d), clean);
}

// The shaft line is drawn from the first shown run on the grid step of the largest shown
// amplitude: a vectors edit of a later run that leaves that step leaves its picture alone,
// one that moves it or an edit of the first run draws it anew, and so does another job.
TEST_F(DiagramWindowTest, ShaftLineIsDrawnAgainWhenTheRunItShowsChanges) {
    prepare("UPDATE Type SET L1=4000, L2=5000, L3=3000, L4=6000, L5=4500, L6=3500, L7=2500");
    start();
    shell::Procedures().frmViewLine.Show();
    QApplication::processEvents();
    auto* line = forms::existing<frmViewLine>();
    ASSERT_NE(line, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(line));
    // A reference to the surface, not to its image, so the lambdas below read whatever it holds at
    // the time of the call.
    forms::PictureSurface& pic = line->pctViewLine->surface();
    const QImage first = pic.Image();
    // A mark on the picture that only a drawing takes away.
    const auto mark = [&] {
        QImage marked = pic.Image();
        marked.fill(Qt::magenta);
        pic.SetImage(marked);
        // Read back from the surface, so later comparisons are made with the image as the surface
        // keeps it.
        return pic.Image();
    };
    const auto settled = [&] {
        // Both the event turn and the flush are needed: an unchanged picture then means that no
        // redraw was asked for, not that one is still waiting.
        QApplication::processEvents();
        views::FlushRedraws();
        return pic.Image();
    };

    QImage marked = mark();
    forms::DataGrid* g = open(kVectors)->dbGrid;
    type(g, 1, 1, "22");
    enter(g);
    EXPECT_EQ(settled(), marked) << "run 2 is not drawn, and the grid step stays: the picture stays";

    type(g, 1, 1, "35");
    enter(g);
    EXPECT_NE(settled(), marked) << "run 2's amplitude takes the grid step from 5 to 10: drawn anew";
    marked = mark();

    // Row 0 is run 1, going from 10 to 25. Run 2's 35 stays the largest amplitude, so the grid
    // step does not move and the redraw comes from run 1 alone.
    type(g, 0, 1, "25");
    enter(g);
    const QImage edited = settled();
    EXPECT_NE(edited, marked) << "run 1 is drawn: the picture is drawn anew";
    EXPECT_NE(edited, first) << "with the amplitude typed";

    // Only the overwriting matters here: the magenta has to be gone for the picture to equal the
    // edited one again.
    mark();
    main_->SetDirection(1);
    EXPECT_EQ(settled(), edited) << "the job shown again is drawn anew, alike";
}

TEST_F(DiagramWindowTest, TooSmallWindowShowsTheNote) {
    start();
    frmDiagram* d = openDiagram();
    ASSERT_NE(d, nullptr);
    // At 96 dots per inch a pixel is 15 twips, so 12 pixels make 180.
    d->picVectors->resize(200, 12);  // under 200 twips high
    QApplication::processEvents();
    const QImage note = picture(d);
    // Dark pixels tell the two pictures apart: a few mean text, while a drawn ring would bring
    // many more. The limits are wide so that the font does not matter.
    int dark = 0;
    for (int y = 0; y < note.height(); ++y)
        for (int x = 0; x < note.width(); ++x)
            if (note.pixelColor(x, y).lightness() < 80) ++dark;
    EXPECT_GT(dark, 5) << "the note's text";
    EXPECT_LT(dark, 400) << "no ring";

    // Cleared by hand, so that finding it set afterwards proves a new drawing after the resize.
    gPointDrawn[1] = false;
    d->picVectors->resize(300, 300);
    QApplication::processEvents();
    EXPECT_TRUE(gPointDrawn[1]) << "the diagram is back";
}

TEST_F(DiagramWindowTest, FullScreenClosesOnClickOrEsc) {
    start();
    struct Case {
        const char* name;
        std::function<void(QWidget*)> act;
        bool closes;
    };
    const Case cases[] = {
        {"other key", [](QWidget* p) { QTest::keyClick(p, Qt::Key_A); }, false},
        {"Esc", [](QWidget* p) { QTest::keyClick(p, Qt::Key_Escape); }, true},
        {"click", [](QWidget* p) { QTest::mouseClick(p, Qt::LeftButton, {}, QPoint(40, 40)); }, true},
    };
    // The order matters little to the outcome: the first case leaves the window open, so the
    // second calls Show with it already there, and the third opens it again after Esc has closed
    // it.
    for (const Case& c : cases) {
        ASSERT_TRUE(shell::Procedures().frmFullView.Show.Installed()) << c.name;
        shell::Procedures().frmFullView.Show();
        QApplication::processEvents();
        frmFullView* f = forms::existing<frmFullView>();
        ASSERT_NE(f, nullptr) << c.name;
        EXPECT_TRUE(gPointDrawn[1]) << c.name;
        EXPECT_EQ(f->windowTitle(), "Полный экран");
        c.act(f->picVectors);
        // Closing may take event turns to finish, so the window is looked up only after settling.
        settle();
        EXPECT_EQ(forms::existing<frmFullView>() == nullptr, c.closes) << c.name;
    }
}

}  // namespace
