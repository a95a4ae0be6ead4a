#include "dao/Changes.h"

#include <sqlite3.h>
#include <strings.h>

#include <algorithm>
#include <cstring>

namespace dao {

namespace {

// Enough for what one user action writes to one table; a reader further behind
// reads its rows again instead of replaying the log.
constexpr std::size_t kLogLimit = 1024;
// Announcements not yet delivered beyond this become one "table changed" each.
constexpr std::size_t kPendingLimit = 4096;

int authorize(void* self, int action, const char* table, const char*, const char* dbName, const char*) {
    auto& guard = *static_cast<ChangeHub::Guard*>(self);
    auto& dropping = guard.dropping;
    // A statement made after the engine gave up a running transaction would write
    // outside it; the layer refuses those writes until the transaction has ended.
    const bool write = action == SQLITE_INSERT || action == SQLITE_UPDATE || action == SQLITE_DELETE;
    if (write && guard.depth && *guard.depth > 0 && sqlite3_get_autocommit(guard.db) != 0 &&
        !(dbName && std::strcmp(dbName, "temp") == 0))
        return SQLITE_DENY;
    // Dropping a table asks leave to delete its rows as well: ignoring that would
    // skip the drop silently, so the delete that follows a drop is let through.
    if (action == SQLITE_DROP_TABLE && table) {
        dropping = table;
        return SQLITE_OK;
    }
    // A DELETE without WHERE would otherwise empty the table in one step and tell
    // the update hook nothing; ignoring the authorisation makes the engine delete
    // row by row (documented behaviour) while the statement still runs.
    if (action == SQLITE_DELETE && table && std::strncmp(table, "sqlite_", 7) != 0) {
        if (!dropping.empty() && strcasecmp(table, dropping.c_str()) == 0) {
            dropping.clear();
            return SQLITE_OK;
        }
        return SQLITE_IGNORE;
    }
    return SQLITE_OK;
}

Change::Kind publicKind(RowChange k) {
    switch (k) {
        case RowChange::Insert: return Change::Added;
        case RowChange::Update: return Change::Edited;
        case RowChange::Delete: return Change::Deleted;
    }
    return Change::All;
}

}  // namespace

void ChangeHub::attach(sqlite3* db, const int* depth) {
    guard_.db = db;
    guard_.depth = depth;
    sqlite3_update_hook(
        db,
        [](void* self, int op, const char* dbName, const char* table, sqlite3_int64 rowid) {
            onUpdate(self, op, dbName, table, rowid);
        },
        this);
    sqlite3_rollback_hook(db, &ChangeHub::onRollback, this);
    sqlite3_set_authorizer(db, authorize, &guard_);
}

TableLog* ChangeHub::find(const char* table) {
    if (last_ && strcasecmp(last_->name.c_str(), table) == 0) return last_;
    for (const auto& t : tables_)
        if (strcasecmp(t->name.c_str(), table) == 0) return last_ = t.get();
    tables_.push_back(std::make_unique<TableLog>());
    tables_.back()->name = table;
    return last_ = tables_.back().get();
}

TableLog* ChangeHub::watch(const QString& table) { return find(table.toUtf8().constData()); }

void ChangeHub::onUpdate(void* self, int op, const char* db, const char* table, std::int64_t rowid) {
    // Temporary tables of the connection are nobody's rows.
    if (std::strcmp(db, "main") != 0) return;
    auto* hub = static_cast<ChangeHub*>(self);
    const RowChange kind = op == SQLITE_INSERT   ? RowChange::Insert
                           : op == SQLITE_DELETE ? RowChange::Delete
                                                 : RowChange::Update;
    hub->record(hub->find(table), rowid, kind);
}

void ChangeHub::onRollback(void* self) { static_cast<ChangeHub*>(self)->allChanged(); }

void ChangeHub::record(TableLog* log, std::int64_t rowid, RowChange kind) {
    ++log->gen;
    if (log->entries.size() >= kLogLimit) {
        log->entries.clear();
        log->base = log->gen - 1;
    }
    log->entries.emplace_back(rowid, kind);
    if (observers_.empty()) return;
    if (pending_.size() < kPendingLimit) {
        pending_.push_back({QString::fromStdString(log->name), rowid, publicKind(kind)});
    } else if (pending_.back().kind != Change::All || pending_.back().table != QString::fromStdString(log->name)) {
        pending_.push_back({QString::fromStdString(log->name), 0, Change::All});
    }
}

void ChangeHub::bumpAll(TableLog& log) {
    // Nothing listed can say what changed: every reader reads its rows again.
    ++log.gen;
    log.base = log.gen;
    log.entries.clear();
    if (!observers_.empty()) pending_.push_back({QString::fromStdString(log.name), 0, Change::All});
}

void ChangeHub::tableChanged(const QString& table) { bumpAll(*watch(table)); }

void ChangeHub::allChanged() {
    for (const auto& t : tables_) bumpAll(*t);
}

int ChangeHub::subscribe(ChangeObserver observer) {
    observers_.emplace_back(++nextId_, std::move(observer));
    return nextId_;
}

void ChangeHub::unsubscribe(int id) {
    observers_.erase(std::remove_if(observers_.begin(), observers_.end(),
                                    [id](const auto& o) { return o.first == id; }),
                     observers_.end());
    if (observers_.empty()) pending_.clear();
}

void ChangeHub::announce() {
    if (pending_.empty() || announcing_) return;
    // An observer may write in turn; its changes go out after this round.
    struct Guard {
        bool& flag;
        ~Guard() { flag = false; }
    } guard{announcing_};
    announcing_ = true;
    while (!pending_.empty()) {
        const std::vector<Change> batch = std::move(pending_);
        pending_.clear();
        const auto observers = observers_;
        for (const auto& o : observers) o.second(batch);
    }
}

}  // namespace dao
