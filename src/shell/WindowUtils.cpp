/*
 * Stores and restores window geometry and grid layout, places windows on the screen or in the MDI
 * area, switches grid columns and edit mode, filters typed keys and paints a background gradient.
 * The geometry is one colon-separated text of twips kept under the window's Tag, so
 * FormPositionText and LoadFormPosition must agree on the order of its fields. Column visibility,
 * edit mode and gradient colours are read from global state at the time of the call, so the
 * globals must be set first.
 */
#include "shell/WindowUtils.h"

#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <optional>

#include "dao/Vb.h"
#include "forms/DataControl.h"
#include "forms/DataGrid.h"
#include "forms/WindowRegistry.h"
#include "shell/ChildWindow.h"
#include "shell/MainWindow.h"
#include "state/Settings.h"
#include "state/State.h"

namespace shell {

namespace {

// The widget whose rectangle is the window's: an MDI child's frame, else the window.
QWidget* frameOf(QWidget* window) {
    // In the MDI area the position belongs to the subwindow around the widget, so the nearest one
    // up the parent chain is taken.
    for (QWidget* p = window->parentWidget(); p; p = p->parentWidget())
        if (auto* sub = qobject_cast<QMdiSubWindow*>(p)) return sub;
    return window;
}

QString tagOf(QWidget* window) { return window->property("Tag").toString(); }

forms::DataGrid* gridOf(QWidget* window) {
    const ChildWindow* c = AsChildWindow(window);
    return c ? c->Grid() : nullptr;
}

// A stored field as twips; nullopt for a text that is no number or lies beyond what
// a window can measure (the old runtime stopped there with an error).
std::optional<double> twipsOf(const QString& text) {
    const std::optional<double> n = vb::ParseNumber(text);
    if (!n || !std::isfinite(*n) || std::fabs(*n) > 3.0e7) return std::nullopt;
    return n;
}

QString wholeText(double twips) { return QString::number(vb::CLng(twips)); }

}  // namespace

// Field order: left, top, width, height, then for a window with a grid each column's width and
// last the row height. LoadFormPosition reads by position alone, so a new field or another order
// would misread texts already stored.
QString FormPositionText(QWidget* window) {
    const QWidget* f = frameOf(window);
    auto tw = [](int px) { return vb::SingleText(static_cast<float>(vb::PixelsToTwips(px))); };
    QString s = tw(f->x()) + ':' + tw(f->y()) + ':' + tw(f->width()) + ':' + tw(f->height());
    if (const forms::DataGrid* g = gridOf(window)) {
        for (int c = 0; c < g->Columns().Count(); ++c)
            s += ':' + wholeText(g->Columns()[c].Width());
        s += ':' + wholeText(g->RowHeight());
    }
    return s;
}

void SaveFormPosition(QWidget* window) {
    if (!window) return;
    const QString tag = tagOf(window);
    if (tag.isEmpty()) return;
    settings::SaveSetting(settings::kPosition, tag, FormPositionText(window));
}

// Restores what SaveFormPosition stored. With two columns, "1500:900:6000:4500:1200:800:300" gives
// left 1500, top 900, width 6000, height 4500, column widths 1200 and 800, and row height 300. A
// bad field ends the restoring; the fields before it stay applied.
void LoadFormPosition(QWidget* window) {
    if (!window) return;
    const QString tag = tagOf(window);
    if (tag.isEmpty()) return;
    QString s = settings::GetSetting(settings::kPosition, tag, QString());
    if (s.isEmpty()) return;
    QWidget* f = frameOf(window);

    // Left, Top, Width: each field is taken off the front whether or not it is applied.
    qsizetype p = -1;
    for (int field = 0; field < 3; ++field) {
        p = s.indexOf(u':');
        if (gSafeForm) {
            if (p < 0) return;
            const std::optional<double> v = twipsOf(s.left(p));
            if (!v) return;
            const int px = vb::TwipsToPixels(*v);
            if (field == 0)
                f->move(px, f->y());
            else if (field == 1)
                f->move(f->x(), px);
            else
                f->resize(px, f->height());
        }
        // Cutting the field off even when gSafeForm is off keeps the text aligned for the grid
        // part, which gSafeTable governs separately.
        s = s.mid(p + 1);
    }
    // Height: the rest of the text when nothing follows it.
    p = s.indexOf(u':');
    if (gSafeForm) {
        const std::optional<double> v = twipsOf(p < 0 ? s : s.left(p));
        if (!v) return;
        f->resize(f->width(), vb::TwipsToPixels(*v));
    }
    if (!gSafeTable) return;
    forms::DataGrid* g = gridOf(window);
    if (!g) return;
    // Column widths, then the row height; the last field is never taken as a width.
    for (int c = 0; c < g->Columns().Count(); ++c) {
        // On the first pass p still marks the colon after the height, so this drops the height. If
        // no colon followed it, the search below finds none either and the columns keep their
        // widths.
        s = s.mid(p + 1);
        p = s.indexOf(u':');
        if (p < 0) return;
        const std::optional<double> v = twipsOf(s.left(p));
        if (!v) return;
        g->Columns()[c].setWidth(*v);
    }
    s = s.mid(p + 1);
    if (const std::optional<double> v = twipsOf(s)) g->setRowHeight(*v);
}

// Puts the window 60 twips short of the primary screen's right edge. At 15 twips to a pixel, a
// window 300 wide on a screen 1920 wide gets left 1920 - 300 - 4 = 1616. The window must not be
// null.
void PlaceAtRightEdge(QWidget* window, int topTwips) {
    int top = vb::TwipsToPixels(topTwips);
    if (MainWindow* m = Main(); m && m->ToolbarChosen()) top += m->ToolbarHeight();
    const QScreen* s = QGuiApplication::primaryScreen();
    const int screenWidth = s ? s->geometry().width() : 1024;
    window->move(screenWidth - window->frameGeometry().width() - vb::TwipsToPixels(60), top);
}

void KeepInsideArea(QWidget* window) {
    auto* sub = window ? qobject_cast<QMdiSubWindow*>(frameOf(window)) : nullptr;
    QMdiArea* area = sub ? sub->mdiArea() : nullptr;
    if (!area || sub->isMaximized() || sub->isMinimized()) return;
    const QRect room = area->viewport()->rect();
    if (room.isEmpty()) return;
    QRect g = sub->geometry();
    // The size is cut before the position because std::clamp needs its upper bound not below the
    // lower one. In a room 800 wide, a window 1000 wide at left 300 becomes 800 wide, and its left
    // edge is clamped to 0.
    g.setSize(g.size().boundedTo(room.size()));
    g.moveLeft(std::clamp(g.left(), 0, room.width() - g.width()));
    g.moveTop(std::clamp(g.top(), 0, room.height() - g.height()));
    if (g != sub->geometry()) sub->setGeometry(g);
}

void SetGridColumns(QWidget* window) {
    forms::DataGrid* g = window ? gridOf(window) : nullptr;
    if (!g) return;
    // Point i governs the columns named A, F and P plus its number, such as A3, F3 and P3. Names
    // the grid lacks are skipped, so grids with different sets of columns can share this function.
    for (int i = 1; i <= 8; ++i) {
        const QString n = QString::number(i);
        if (forms::GridColumn* a = g->Columns().Find("A" + n)) {
            a->setVisible(gPointOn[i]);
            a->setCaption(gPointName[i] + QStringLiteral("(A)"));
        }
        if (forms::GridColumn* f = g->Columns().Find("F" + n)) {
            f->setVisible(gPointOn[i]);
            f->setCaption(gPointName[i] + QStringLiteral("(Ф)"));
        }
        if (forms::GridColumn* p = g->Columns().Find("P" + n)) {
            p->setVisible(gPointOn[i]);
            p->setCaption(gPointName[i]);
        }
    }
}

void SetVectorsEditMode() {
    if (!gTableVectorsLoaded) return;
    // The address of the loaded flag is the key by which the open form is found.
    const ChildWindow* window = AsChildWindow(forms::openFormOf(&gTableVectorsLoaded));
    forms::DataGrid* g = window ? window->Grid() : nullptr;
    if (!g) return;
    const bool readOnly = gViewGruzLoaded;
    // An invalid colour is the system's own window background.
    g->setBackColor(readOnly ? QColor(192, 192, 192) : QColor());
    g->setMarqueeStyle(readOnly ? forms::dbgHighlightRow : forms::dbgFloatingEditor);
    g->setAllowAddNew(!readOnly);
    g->setAllowDelete(!readOnly);
    g->setAllowUpdate(!readOnly);
    forms::GridColumns& cols = g->Columns();
    // When editable, the first column's lock follows gAutoN; when read-only, its lock is left as
    // it was, since updates are already off for the whole grid.
    if (!readOnly && cols.Count() > 0) cols[0].setLocked(gAutoN);
    for (int c = 1; c < cols.Count(); ++c) cols[c].setLocked(readOnly);
    if (forms::DataControl* data = window->Data()) data->Refresh();
    // Editable again: what is typed next is a new run, not run 1.
    if (!readOnly) g->goToNewRow();
}

// Returns the code itself to accept a key and 0 to refuse it: a comma (44) passes, a full stop
// (46) gives 0. Codes up to 26 pass unchanged, but Escape (27) gives 0, so KeyFilter skips control
// characters before asking.
int FilterKey(int keyAscii) {
    if (keyAscii <= 26) return keyAscii;
    static const QString allowed = QStringLiteral("0123456789,");
    return allowed.contains(QChar(keyAscii)) ? keyAscii : 0;
}

namespace {

class KeyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return QObject::eventFilter(watched, e);
        const QString text = static_cast<QKeyEvent*>(e)->text();
        for (const QChar c : text) {
            // Control characters insert nothing: Enter, Escape, Tab keep their work.
            if (c.unicode() < 32 || c.unicode() == 127) continue;
            // One refused character swallows the whole key press. Keys without text, such as the
            // arrows, never enter the loop and pass on.
            if (FilterKey(c.unicode()) == 0) return true;
        }
        return QObject::eventFilter(watched, e);
    }
};

}  // namespace

void InstallFilterKey(QWidget* edit) {
    // The edit is the filter's parent, so the filter is deleted with it.
    if (edit) edit->installEventFilter(new KeyFilter(edit));
}

// Paints a gradient mirrored about the middle row: from the top colour halfway towards the bottom
// colour, then back. With h = 100 and a channel running from 0 to 200 the step is 2, so row 0 gets
// 0, row 50 gets 100 and row 99 gets 2. False means nothing was painted.
bool DrawBackground(QImage& target) {
    if (gColorDepth < 24) return false;
    const int w = target.width(), h = target.height();
    if (w < 1 || h < 1) return false;
    float r = static_cast<float>(gColorBackTopR), g = static_cast<float>(gColorBackTopG),
          b = static_cast<float>(gColorBackTopB);
    const float dr = static_cast<float>(gColorBackBottomR - gColorBackTopR) / static_cast<float>(h);
    const float dg = static_cast<float>(gColorBackBottomG - gColorBackTopG) / static_cast<float>(h);
    const float db = static_cast<float>(gColorBackBottomB - gColorBackTopB) / static_cast<float>(h);
    // Half the height is enough because each pass paints two rows. For h = 5, n is 2: rows 0, 1
    // and 2 come from the top, 4 and 3 from the bottom.
    const int n = static_cast<int>(vb::RoundHalfEven(h / 2.0));
    auto channel = [](float v) {
        return std::clamp(static_cast<int>(vb::RoundHalfEven(v)), 0, 255);
    };
    QPainter p(&target);
    for (int i = 0; i <= n; ++i) {
        const QColor c(channel(r), channel(g), channel(b));
        p.fillRect(0, i, w, 1, c);
        // For i = 0 the mirrored row would be h, one past the last row, so it is left out.
        if (h - i < h) p.fillRect(0, h - i, w, 1, c);
        r += dr;
        g += dg;
        b += db;
    }
    return true;
}

}  // namespace shell
