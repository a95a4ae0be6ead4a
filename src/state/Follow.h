#pragma once

// Change announcements. Whatever changes what the windows show — an edit written by
// the user, another job or direction, a forecast step — announces itself once it is
// written: the announcement first runs the one recomputation plan (what is computed,
// and in which order, after each kind of change is written in one place, see
// tables/Recompute.cpp), then tells every window that follows, with the tables the
// engine saw written meanwhile, so each brings what it shows in step by itself.
//
//     frame::Following following_{[this](const frame::Announcement& a) {
//         if (a.cause == frame::Cause::JobShown || a.Wrote("Vectors")) AddList();
//     }};

#include <QSet>
#include <QString>
#include <cstdint>
#include <functional>
#include <utility>

namespace frame {

enum class Cause : std::uint8_t {
    JobShown,      // another job or direction, or the forecast's scratch key: all is read anew
    Vectors,       // the user wrote or deleted a vectors row
    Mode,          // … a regimes row
    Points,        // … a velocity, low- or high-frequency row
    Weights,       // … a trial weights row
    RunsShown,     // the runs shown were checked or unchecked in the regimes list
    Thresholds,    // the correlation thresholds were set
    Pasted,        // a block was pasted into a data table
    Forecast,      // the forecast predicted the runs anew
    ForecastStep,  // one slider step of the forecast: the step coefficients stay as they are
};

struct Announcement {
    Cause cause;
    // The window whose edit this is (it already shows it), or null.
    const void* by = nullptr;
    // The tables the engine saw written since the previous announcement, this one's
    // recomputation included; `all` when any table may have changed (a rollback).
    QSet<QString> written;
    bool all = false;

    bool Wrote(const QString& table) const { return all || written.contains(table); }
};

using Follower = std::function<void(const Announcement&)>;

// A window follows from when it loads until it unloads; returns the id for Unfollow.
int Follow(Follower follower);
void Unfollow(int id);

// Follows while it lives: a window holds one, so it stops following as it goes.
class Following {
public:
    explicit Following(Follower follower) : id_(Follow(std::move(follower))) {}
    ~Following() { Unfollow(id_); }
    Following(const Following&) = delete;
    Following& operator=(const Following&) = delete;

private:
    int id_;
};

// The recomputation plan, run before the followers on every announcement.
void SetRecompute(Follower plan);

// Runs the plan, then tells the followers (in the order they began to follow: what
// they do does not change what the plan computed).
void Announce(Cause cause, const void* by = nullptr);

// Starts collecting the writes of gDB, when it is a database not watched yet. Opening
// a job calls it, so the writes of the first edit are seen.
void WatchWrites();

}  // namespace frame
