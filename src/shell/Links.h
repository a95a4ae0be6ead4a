#pragma once

// Calls from the windows of one folder to those of another, typed: the folder that owns
// the window installs each once at start-up (its RegisterCommands). One not installed
// is empty, and calling it does nothing.

#include <functional>

namespace shell {

struct WindowLinks {
    // The balancing forecast predicts the runs anew (tables; its window is open).
    std::function<void()> AccountPrognoz;
    // The maximum increments computed anew for the points shown (tables).
    std::function<void()> AccountPrirarMax;
};

WindowLinks& Links();

inline void Call(const std::function<void()>& link) {
    if (link) link();
}

}  // namespace shell
