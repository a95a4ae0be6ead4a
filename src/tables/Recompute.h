#pragma once

// The recomputation after each kind of change (see Recompute.cpp for the order).

namespace tables {

// Makes the plan the one every change announcement runs first. Called once at start-up.
void RegisterRecompute();

}  // namespace tables
