#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <memory>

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

}  // namespace
