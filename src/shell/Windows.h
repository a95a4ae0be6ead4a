#pragma once

// Showing, arranging and closing the child windows of the main window's MDI area.

#include <QWidget>

#include "forms/WindowRegistry.h"
#include "shell/MainWindow.h"

class QMdiArea;

namespace shell {

// The property a child window sets (true) to open at its size hint, inside the MDI area.
inline constexpr char kFitContents[] = "FitContents";

// The main window as the owner of a dialog; nullptr without one.
inline QWidget* MainWidget() {
    MainWindow* m = Main();
    return m ? m->Widget() : nullptr;
}

// Brings the open window W to the front, or loads it and shows it as a child window
// inside the main window's MDI area.
template <class W>
W* ShowChild() {
    if (W* open = forms::existing<W>()) {
        forms::bringToFront(open);
        return open;
    }
    W* w = forms::instance<W>();
    if (MainWindow* m = Main()) m->AddChild(w);
    w->show();
    forms::bringToFront(w);
    return w;
}

// Brings the open tool window W to the front, or loads it and shows it modeless,
// owned by the main window.
template <class W>
W* ShowOwned() {
    if (W* open = forms::existing<W>()) {
        forms::bringToFront(open);
        return open;
    }
    W* w = forms::instance<W>();
    QWidget* owner = MainWidget();
    if (owner) w->setParent(owner, w->windowFlags() | Qt::Window);
    forms::placeNewWindow(w, owner);
    w->show();
    forms::bringToFront(w);
    return w;
}

// Closes the child and tool windows that "Закрыть все" closes, in its order.
void WindowsClose();

// Arranges the MDI children: 0 cascade, 1 tile horizontally (one above another),
// 2 tile vertically (side by side).
void ArrangeWindows(QMdiArea* area, int arrangement);

}  // namespace shell
