/*
 * Finds a widget's child-window interface by dynamic_cast, so a null or unrelated widget gives
 * nullptr, and holds the one WindowLinks object.
 */
#include "shell/ChildWindow.h"

#include <QWidget>

#include "shell/Links.h"

namespace shell {

ChildWindow* AsChildWindow(QWidget* window) { return dynamic_cast<ChildWindow*>(window); }
const ChildWindow* AsChildWindow(const QWidget* window) {
    return dynamic_cast<const ChildWindow*>(window);
}

WindowLinks& Links() {
    static WindowLinks links;
    return links;
}

}  // namespace shell
