#include "views/Redraws.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QWidget>
#include <algorithm>
#include <vector>

#include "forms/Surface.h"
#include "state/State.h"

namespace views {

namespace {

std::vector<PendingRedraw*>& all() {
    static std::vector<PendingRedraw*> v;
    return v;
}

// A change repaints the cells it wrote and asks for the drawings in the same turn, and
// the screen is then painted at once, before the turn's queued drawings: they would
// paint it a second time. The window draws what is asked of it just before it paints.
class DrawBeforePaint : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::UpdateRequest && o->isWidgetType()) {
            const std::vector<PendingRedraw*> v = all();
            for (PendingRedraw* p : v)
                if (std::find(all().begin(), all().end(), p) != all().end()) p->BeforePaint(o);
        }
        return false;
    }
};

void drawBeforePaint() {
    static bool installed = false;
    if (installed || !QCoreApplication::instance()) return;
    installed = true;
    QCoreApplication::instance()->installEventFilter(new DrawBeforePaint(QCoreApplication::instance()));
}

}  // namespace

PendingRedraw::PendingRedraw(QWidget* window, std::function<void()> draw)
    : window_(window), draw_(std::move(draw)) {
    all().push_back(this);
}

PendingRedraw::~PendingRedraw() {
    // The box outlives this (it is a child of the window this is a member of).
    if (box_) box_->BeforePaint = nullptr;
    auto& v = all();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

void PendingRedraw::Ask() {
    pending_ = true;
    drawBeforePaint();
    if (queued_) return;
    queued_ = true;
    // Queued on the window: a window deleted meanwhile is not drawn.
    QMetaObject::invokeMethod(window_, [this] { Turn(); }, Qt::QueuedConnection);
}

void PendingRedraw::Turn() {
    queued_ = false;
    if (pending_ && window_->isVisible() && !(box_ && box_->Covered())) DrawInView();
}

void PendingRedraw::BeforePaint(const QObject* topLevel) {
    if (pending_ && window_->window() == topLevel && window_->isVisible() && !(box_ && box_->Covered()))
        DrawInView();
}

void PendingRedraw::ShownBy(forms::PictureBox* box) {
    box_ = box;
    box->BeforePaint = [this](const QRegion& region) { Painting(region); };
}

void PendingRedraw::Flush() {
    if (!pending_ && drawnOnly_.isEmpty()) return;
    pending_ = false;
    drawnOnly_ = QRegion();
    draw_();
}

void PendingRedraw::DrawInView() {
    const QRegion inView = box_ ? box_->visibleRegion() : QRegion();
    if (!box_ || inView.isEmpty() || inView == QRegion(box_->rect())) {
        Flush();
        return;
    }
    pending_ = false;
    forms::PictureSurface& surface = box_->surface();
    struct ClipBack {
        forms::PictureSurface& s;
        ~ClipBack() { s.SetClip(QRegion()); }
    } back{surface};
    surface.SetClip(inView);
    drawnOnly_ = inView;
    draw_();
}

void PendingRedraw::Painting(const QRegion& region) {
    if (pending_) DrawInView();
    // A part that was covered at the last drawing comes into view.
    if (!drawnOnly_.isEmpty() && !(region - drawnOnly_).isEmpty()) DrawInView();
}

void PendingRedraw::Shown() {
    if (pending_) Flush();
}

DiagramRedraw::DiagramRedraw(QWidget* window, std::function<void()> draw, std::function<void()> account)
    : account_(std::move(account)),
      pending_(window, [this, draw = std::move(draw)] { WithScale(draw); }),
      following_([this](const frame::Announcement& a) { Follow(a); }) {}

void DiagramRedraw::WithScale(const std::function<void()>& step) const {
    if (!keepScale_) {
        step();
        return;
    }
    struct AutoScaleBack {
        ~AutoScaleBack() { gAutoScale = true; }
    } back;
    gAutoScale = false;
    step();
}

void DiagramRedraw::Follow(const frame::Announcement& a) {
    using frame::Cause;
    bool keep = false;
    switch (a.cause) {
    case Cause::Forecast:
    case Cause::ForecastStep: keep = true; break;
    case Cause::JobShown:
    case Cause::Vectors:
    case Cause::RunsShown: break;
    // A pasted block is in the file: a picture left as it was would show runs it no
    // longer holds.
    case Cause::Pasted:
        if (!a.Wrote(QStringLiteral("Vectors"))) return;
        break;
    default: return;
    }
    keepScale_ = pending_.Pending() ? keepScale_ && keep : keep;
    WithScale(account_);
    pending_.Ask();
}

void FlushRedraws() {
    // A drawing may ask again (it never does now); copied so that cannot upset the loop.
    const std::vector<PendingRedraw*> v = all();
    for (PendingRedraw* p : v)
        if (std::find(all().begin(), all().end(), p) != all().end()) p->Flush();
}

}  // namespace views
