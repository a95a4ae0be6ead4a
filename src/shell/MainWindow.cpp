/*
 * Keeps the finder that Main() asks anew at each call, so no window pointer is stored here, and
 * the one ChildEvents sender.
 */
#include "shell/MainWindow.h"

namespace shell {

namespace {
std::function<MainWindow*()>& finder() {
    static std::function<MainWindow*()> f;
    return f;
}
}  // namespace

MainWindow* Main() { return finder() ? finder()() : nullptr; }

void SetMainFinder(std::function<MainWindow*()> find) { finder() = std::move(find); }

ChildEvents& ChildEvents::instance() {
    static ChildEvents events;
    return events;
}

}  // namespace shell
