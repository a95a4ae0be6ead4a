#pragma once

// Redraws put off to the next turn of the event loop, or to the repaint of the window
// if that comes first. A change asks a view to draw again; several asks in one turn
// make one drawing, and a window that is not shown, or whose picture other windows
// cover whole, draws when it comes into view; one they cover in part draws the strips
// in view, and the rest as it comes into view. Print, copy and whatever reads a picture
// right after a change call FlushRedraws first, so they get the current picture.

#include <QRegion>
#include <functional>

#include "state/Follow.h"

class QObject;
class QWidget;

namespace forms {
class PictureBox;
}

namespace views {

class PendingRedraw {
public:
    PendingRedraw(QWidget* window, std::function<void()> draw);
    ~PendingRedraw();
    PendingRedraw(const PendingRedraw&) = delete;
    PendingRedraw& operator=(const PendingRedraw&) = delete;

    // Asks for the drawing at the next turn of the event loop.
    void Ask();
    // Draws now what was asked, shown or not, the whole picture.
    void Flush();
    // The window was shown: draws what was asked while it was hidden.
    void Shown();
    // `topLevel` is about to paint: draws what was asked when the window is in it and
    // in view, so the turn's repaint carries the drawing too.
    void BeforePaint(const QObject* topLevel);
    bool Pending() const { return pending_; }
    // The box that shows the picture: while windows above cover it whole, the drawing
    // waits until it is painted again.
    void ShownBy(forms::PictureBox* box);

private:
    void Turn();
    // Draws what the windows above leave in view, or the whole picture.
    void DrawInView();
    void Painting(const QRegion& region);

    QWidget* window_;
    forms::PictureBox* box_ = nullptr;
    std::function<void()> draw_;
    bool pending_ = false;
    // Where the last drawing drew, when only there: the rest of the picture is stale.
    QRegion drawnOnly_;
    bool queued_ = false;
};

// The redraw of a diagram picture after the changes that move its vectors: another job
// or direction, a vectors edit, the runs shown, the forecast. The forecast keeps the
// scale the picture had, so the weights can be seen moving; any other change among
// those asked in the same turn fits the scale anew. What the drawing records for other
// windows (the scale, the points drawn) is recorded at once by `account`.
class DiagramRedraw {
public:
    DiagramRedraw(QWidget* window, std::function<void()> draw, std::function<void()> account);
    // Draws now what was asked (print, copy).
    void Flush() { pending_.Flush(); }
    void Shown() { pending_.Shown(); }
    void ShownBy(forms::PictureBox* box) { pending_.ShownBy(box); }

private:
    void Follow(const frame::Announcement& a);
    // Runs `step` with the scale kept or fitted as asked.
    void WithScale(const std::function<void()>& step) const;

    std::function<void()> account_;

    bool keepScale_ = true;
    PendingRedraw pending_;
    frame::Following following_;
};

// Draws every redraw asked and not made yet.
void FlushRedraws();

}  // namespace views
