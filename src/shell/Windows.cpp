#include "shell/Windows.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>
#include <algorithm>

#include "state/State.h"

namespace shell {

namespace {

// The open flag of each window that "Закрыть все" closes, in its order: the windows
// of the floors above, known here by their flags.
const bool* const kClosedByCloseAll[] = {
    &gTableVectorsLoaded,      &gTablePrirarLoaded,       &gTableModeLoaded,
    &gTableGruzLoaded,         &gTableChuvLoaded,         &gTableSpeedLoaded,
    &gTableLowFreqLoaded,      &gTableHighFreqLoaded,     &gDiagramLoaded,
    &gViewLineLoaded,          &gViewGraphikLoaded,       &gViewPictureLoaded,
    &gViewVectorLoaded,        &gViewModeLoaded,          &gViewGruzLoaded,
    &gServisVectorAddLoaded,   &gServisVectorMinusLoaded, &gServisVectorSubLoaded,
    &gServisTranslationLoaded, &gTableCorelationLoaded,   &gTablePrirarMaxLoaded,
};

// An MDI child closes with its frame, so the frame does not stay behind empty.
void closeWindow(QWidget* w) {
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(p)) {
            sub->close();
            return;
        }
    w->close();
}

}  // namespace

void WindowsClose() {
    for (const bool* flag : kClosedByCloseAll) {
        if (!*flag) continue;
        if (QWidget* w = forms::openFormOf(flag)) closeWindow(w);
    }
}

namespace {

// The child windows an arrangement lays out: shown and not minimised.
QList<QMdiSubWindow*> arrangedWindows(QMdiArea* area, QMdiArea::WindowOrder order) {
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* w : area->subWindowList(order))
        if (w->isVisible() && !w->isMinimized()) windows.append(w);
    return windows;
}

// Each window one title bar below and to the right of the one behind it, all of one
// size that leaves them usable: most of the area, never just their title bars. The
// front window stays in front.
void CascadeWindows(QMdiArea* area) {
    const QList<QMdiSubWindow*> windows = arrangedWindows(area, QMdiArea::StackingOrder);
    if (windows.isEmpty()) return;
    const QRect r = area->viewport()->rect();
    const int n = static_cast<int>(windows.size());
    const QMdiSubWindow* first = windows.front();
    const int step =
        std::max(16, first->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, first) + 4);
    // At least two thirds of the area each way; the offsets start over when the
    // windows would have to shrink below that.
    const int width = std::max(r.width() - (n - 1) * step, r.width() * 2 / 3);
    const int height = std::max(r.height() - (n - 1) * step, r.height() * 2 / 3);
    const int perRound =
        std::max(1, std::min((r.width() - width) / step, (r.height() - height) / step) + 1);
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow* w = windows[i];
        if (w->isMaximized()) w->showNormal();
        const int offset = (i % perRound) * step;
        w->setGeometry(offset, offset, width, height);
        w->raise();
    }
}

}  // namespace

void ArrangeWindows(QMdiArea* area, int arrangement) {
    if (!area) return;
    if (arrangement == 0) {
        CascadeWindows(area);
        return;
    }
    // Qt tiles in a grid only; the two tilings lay the windows out in one row or
    // one column, minimised ones left where they are.
    const QList<QMdiSubWindow*> windows = arrangedWindows(area, QMdiArea::CreationOrder);
    if (windows.isEmpty()) return;
    const QRect r = area->viewport()->rect();
    const int n = static_cast<int>(windows.size());
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow* w = windows[i];
        if (w->isMaximized()) w->showNormal();
        if (arrangement == 1) {
            const int top = r.height() * i / n, bottom = r.height() * (i + 1) / n;
            w->setGeometry(0, top, r.width(), bottom - top);
        } else {
            const int left = r.width() * i / n, right = r.width() * (i + 1) / n;
            w->setGeometry(left, 0, right - left, r.height());
        }
    }
}

}  // namespace shell
