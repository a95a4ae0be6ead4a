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

// A picture that other windows cover whole waits for the drawing until it comes
// into view again, and is then drawn before it is shown.
TEST(PendingRedraw, APictureCoveredWholeDrawsWhenItComesIntoView) {
    QWidget area;
    area.resize(300, 200);
    auto* window = new QWidget(&area);
    window->setGeometry(10, 10, 200, 150);
    auto* box = new forms::PictureBox(window);
    box->setGeometry(0, 0, 200, 150);
    int draws = 0;
    views::PendingRedraw redraw(window, [&] {
        ++draws;
        box->surface().Cls();
        box->surface().Refresh();
    });
    redraw.ShownBy(box);
    // An opaque window above, as a table window in the MDI area.
    auto* cover = new QWidget(&area);
    cover->setAutoFillBackground(true);
    cover->setGeometry(0, 0, 300, 200);
    area.show();
    QApplication::processEvents();
    ASSERT_TRUE(box->Covered());

    redraw.Ask();
    QApplication::processEvents();
    EXPECT_EQ(draws, 0) << "covered whole: drawing it would only repaint the cover";
    EXPECT_TRUE(redraw.Pending());

    cover->setGeometry(0, 0, 300, 100);  // part of the picture comes into view
    EXPECT_FALSE(box->Covered());
    box->repaint();
    EXPECT_EQ(draws, 1) << "drawn as it is painted";
    EXPECT_FALSE(redraw.Pending());
    QApplication::processEvents();
    EXPECT_EQ(draws, 1);

    redraw.Ask();
    QApplication::processEvents();
    EXPECT_EQ(draws, 2) << "in view, it draws at the next turn";
}

}  // namespace
