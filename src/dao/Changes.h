#pragma once

// Internal to the engine layer: what changed in which table on one connection, so
// that every recordset can follow writes made through any other recordset or
// statement. The engine tells us row by row (its update hook); a recordset compares
// its table's counter with the one it last caught up with, which costs nothing
// while nothing changed, and otherwise reads only the rows the log names.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dao/Types.h"

struct sqlite3;

namespace dao {

enum class RowChange : std::uint8_t { Insert, Update, Delete };

struct TableLog {
    std::string name;       // as the engine spells it
    std::uint64_t gen = 0;  // one step per change
    // Changes after number `base` are listed, oldest first: entries[i] is change
    // base + i + 1. Older ones were dropped; a reader behind `base` reads all again.
    std::uint64_t base = 0;
    std::vector<std::pair<std::int64_t, RowChange>> entries;
};

class ChangeHub {
public:
    ChangeHub() = default;
    ChangeHub(const ChangeHub&) = delete;
    ChangeHub& operator=(const ChangeHub&) = delete;

    // Installs the engine's hooks on the connection; `depth` counts the savepoints
    // the layer has open (see Connection).
    void attach(sqlite3* db, const int* depth);

    struct Guard {
        sqlite3* db = nullptr;
        const int* depth = nullptr;
        std::string dropping;  // the table a DROP being prepared names
    };

    // The log of a table, made on first use; the pointer stays valid.
    TableLog* watch(const QString& table);
    // Every row of one table, or of all, may have changed (a rollback, a schema
    // change, a write the hooks do not see).
    void tableChanged(const QString& table);
    void allChanged();

    // Announcements to observers, delivered at the end of a statement or a
    // recordset write (never from inside the engine's own call).
    int subscribe(ChangeObserver observer);
    void unsubscribe(int id);
    void announce();

private:
    static void onUpdate(void* self, int op, const char* db, const char* table, std::int64_t rowid);
    static void onRollback(void* self);
    void record(TableLog* log, std::int64_t rowid, RowChange kind);
    void bumpAll(TableLog& log);
    TableLog* find(const char* table);

    std::vector<std::unique_ptr<TableLog>> tables_;
    TableLog* last_ = nullptr;  // the table of the last change: most changes come in runs
    std::vector<std::pair<int, ChangeObserver>> observers_;
    int nextId_ = 0;
    std::vector<Change> pending_;
    bool announcing_ = false;
    Guard guard_;
};

}  // namespace dao
