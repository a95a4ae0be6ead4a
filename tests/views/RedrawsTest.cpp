#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <memory>

#include "forms/Surface.h"
#include "views/Redraws.h"

namespace {

// A window that draws what was asked when it is shown, as the view windows do.
class Counted : public QWidget {
public:
    int draws = 0;
    views::PendingRedraw redraw{this, [this] { ++draws; }};

protected:
    void showEvent(QShowEvent* e) override {
        QWidget::showEvent(e);
        redraw.Shown();
    }
};

TEST(PendingRedraw, AsksInOneTurnMakeOneDrawingAndOnlyOnceShown) {
    Counted w;
    w.show();
    QApplication::processEvents();
    w.redraw.Ask();
    w.redraw.Ask();
    w.redraw.Ask();
    EXPECT_EQ(w.draws, 0) << "put off to the next turn";
    QApplication::processEvents();
    EXPECT_EQ(w.draws, 1);
    QApplication::processEvents();
    EXPECT_EQ(w.draws, 1) << "nothing asked since";

    w.hide();
    w.redraw.Ask();
    QApplication::processEvents();
    EXPECT_EQ(w.draws, 1) << "a hidden window does not draw";
    EXPECT_TRUE(w.redraw.Pending());
    w.show();
    EXPECT_EQ(w.draws, 2) << "it draws when shown";
    QApplication::processEvents();
    EXPECT_EQ(w.draws, 2);
}

TEST(PendingRedraw, FlushDrawsWhatWasAskedAtOnceAndAWindowGoneIsLeftAlone) {
    Counted shown, hidden;
    shown.show();
    QApplication::processEvents();
    shown.redraw.Ask();
    hidden.redraw.Ask();
    views::FlushRedraws();
    EXPECT_EQ(shown.draws, 1);
    EXPECT_EQ(hidden.draws, 1) << "print and copy need the picture, shown or not";
    QApplication::processEvents();
    EXPECT_EQ(shown.draws, 1) << "the queued turn finds nothing left to draw";

    auto gone = std::make_unique<Counted>();
    gone->show();
    gone->redraw.Ask();
    gone.reset();
    QApplication::processEvents();  // the turn queued on the deleted window does not run
    views::FlushRedraws();
}

// A picture in a window of a 300×200 area, its drawings counted and made in
// `colour`, and an opaque window above it, as a table window in the MDI area; the
// test places the cover.
struct CoveredPicture {
    explicit CoveredPicture(QPoint windowAt) {
        area.resize(300, 200);
        window = new QWidget(&area);
        window->setGeometry(QRect(windowAt, QSize(200, 150)));
        box = new forms::PictureBox(window);
        box->setGeometry(0, 0, 200, 150);
        redraw = std::make_unique<views::PendingRedraw>(window, [this] {
            ++draws;
            box->surface().BackColor = colour;
            box->surface().Cls();
            box->surface().Refresh();
        });
        redraw->ShownBy(box);
        cover = new QWidget(&area);
        cover->setAutoFillBackground(true);
    }
    QWidget area;
    QWidget* window = nullptr;
    forms::PictureBox* box = nullptr;
    QWidget* cover = nullptr;
    int draws = 0;
    int colour = 0x0000FF;
    std::unique_ptr<views::PendingRedraw> redraw;
};

// A picture that other windows cover whole waits for the drawing until it comes
// into view again, and is then drawn before it is shown.
TEST(PendingRedraw, APictureCoveredWholeDrawsWhenItComesIntoView) {
    CoveredPicture p(QPoint(10, 10));
    p.cover->setGeometry(0, 0, 300, 200);
    p.area.show();
    QApplication::processEvents();
    ASSERT_TRUE(p.box->Covered());

    p.redraw->Ask();
    QApplication::processEvents();
    EXPECT_EQ(p.draws, 0) << "covered whole: drawing it would only repaint the cover";
    EXPECT_TRUE(p.redraw->Pending());

    p.cover->setGeometry(0, 0, 300, 100);  // part of the picture comes into view
    EXPECT_FALSE(p.box->Covered());
    p.box->repaint();
    EXPECT_EQ(p.draws, 1) << "drawn as it is painted";
    EXPECT_FALSE(p.redraw->Pending());
    QApplication::processEvents();
    EXPECT_EQ(p.draws, 1);

    p.redraw->Ask();
    QApplication::processEvents();
    EXPECT_EQ(p.draws, 2) << "in view, it draws at the next turn";
}

// A picture that other windows cover in part draws the strips left in view; the rest
// is drawn as it comes into view, and print or copy get the whole picture.
TEST(PendingRedraw, APictureCoveredInPartDrawsWhatIsInViewAndTheRestWhenItComesIntoView) {
    CoveredPicture p(QPoint(0, 0));
    p.cover->setGeometry(0, 50, 300, 150);  // the picture's top 50 pixels stay in view
    p.redraw->Ask();
    p.redraw->Flush();
    ASSERT_EQ(p.draws, 1);
    p.area.show();
    QApplication::processEvents();
    ASSERT_EQ(p.draws, 1);
    const auto at = [&](int x, int y) { return p.box->surface().Image().pixelColor(x, y); };
    const QColor red(0xFF, 0, 0), green(0, 0xFF, 0);
    EXPECT_EQ(at(100, 10), red);

    p.colour = 0x00FF00;
    p.redraw->Ask();
    QApplication::processEvents();
    EXPECT_EQ(p.draws, 2);
    EXPECT_EQ(at(100, 10), green) << "the strip in view is drawn";
    EXPECT_EQ(at(100, 120), red) << "the covered part waits";

    p.cover->setGeometry(0, 100, 300, 100);  // more of the picture comes into view
    p.box->repaint();
    EXPECT_EQ(p.draws, 3) << "drawn as the covered part is painted";
    EXPECT_EQ(at(100, 80), green);
    p.box->repaint(0, 0, 200, 50);
    EXPECT_EQ(p.draws, 3) << "a part drawn already is shown as it is";

    p.redraw->Flush();
    EXPECT_EQ(p.draws, 4) << "print and copy draw the whole picture";
    EXPECT_EQ(at(100, 120), green);
    p.redraw->Flush();
    EXPECT_EQ(p.draws, 4) << "nothing stale is left";
}

}  // namespace
