#pragma once

// Calls from the windows of one folder to those of another, typed: the folder that owns
// the window installs each once at start-up (its RegisterCommands). One not installed
// is empty, and calling it does nothing.

#include <functional>

class QWidget;

namespace state {
struct TableDescription;
}

namespace shell {

struct WindowLinks {
    // The balancing forecast predicts the runs anew (tables; its window is open).
    std::function<void()> AccountPrognoz;
    // The maximum increments computed anew for the points shown (tables).
    std::function<void()> AccountPrirarMax;
    // The window that shows the table (tables): the open one as it stands, else loaded
    // and shown as a child window of the main window, where it stays. nullptr for a
    // table no window shows.
    std::function<QWidget*(const state::TableDescription& table)> TableWindow;
};

WindowLinks& Links();

inline void Call(const std::function<void()>& link) {
    if (link) link();
}

}  // namespace shell
