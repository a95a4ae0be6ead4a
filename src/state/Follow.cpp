#include "state/Follow.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "dao/Database.h"
#include "state/State.h"

namespace frame {

namespace {

struct Hub {
    std::vector<std::pair<int, Follower>> followers;
    int nextId = 0;
    Follower plan;
    // What the engine saw written since the last announcement.
    QSet<QString> written;
    bool all = false;
    std::weak_ptr<dao::Database> watched;
};

Hub& hub() {
    static Hub h;
    return h;
}

bool following(int id) {
    const auto& f = hub().followers;
    return std::any_of(f.begin(), f.end(), [id](const auto& p) { return p.first == id; });
}

void takeWritten(Announcement& a) {
    Hub& h = hub();
    a.written.unite(h.written);
    a.all = a.all || h.all;
    h.written.clear();
    h.all = false;
}

}  // namespace

int Follow(Follower follower) {
    Hub& h = hub();
    h.followers.emplace_back(++h.nextId, std::move(follower));
    return h.nextId;
}

void Unfollow(int id) {
    auto& f = hub().followers;
    f.erase(std::remove_if(f.begin(), f.end(), [id](const auto& p) { return p.first == id; }), f.end());
}

void SetRecompute(Follower plan) { hub().plan = std::move(plan); }

void WatchWrites() {
    Hub& h = hub();
    if (!gDB || h.watched.lock() == gDB) return;
    h.watched = gDB;
    h.written.clear();
    h.all = false;
    // The observer lives as long as the database: it only fills the hub's set.
    gDB->Watch([](const std::vector<dao::Change>& changes) {
        Hub& hb = hub();
        for (const dao::Change& c : changes) {
            if (c.table.isEmpty()) hb.all = true;
            else hb.written.insert(c.table);
        }
    });
}

void Announce(Cause cause, const void* by) {
    WatchWrites();
    Announcement a{cause, by, {}, false};
    takeWritten(a);
    if (hub().plan) {
        const Follower plan = hub().plan;
        plan(a);
        takeWritten(a);
    }
    // A follower may close windows (and so unfollow) or open new ones: those that
    // followed when the announcement began, and still follow, are told.
    const auto followers = hub().followers;
    for (const auto& [id, follower] : followers)
        if (following(id)) follower(a);
}

}  // namespace frame
