#pragma once

// Internal to the engine layer: the SQLite connection shared by a database and
// its recordsets, and the value binding both use.

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <QHash>
#include <QString>
#include <QVariant>
#include <memory>
#include <unordered_map>
#include <vector>

#include "dao/Changes.h"
#include "dao/Types.h"

namespace dao {

// A statement prepared by the engine itself, finalized when let go.
struct FinalizeStatement {
    void operator()(sqlite3_stmt* st) const { sqlite3_finalize(st); }
};
using EngineStatement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// Finished statements by their text, waiting, reset, to be lent again.
template <typename Held>
class IdleStatements {
public:
    Held take(const QString& sql) {
        const auto it = byText_.find(sql);
        if (it == byText_.end() || it->second.empty()) return nullptr;
        Held st = std::move(it->second.back());
        it->second.pop_back();
        --count_;
        return st;
    }
    // When too many wait, the caller forgets them all before it puts one.
    bool full() const { return count_ >= 96; }
    void put(const QString& sql, Held st) {
        auto& same = byText_[sql];
        // Two of one text: a statement run inside the loop of another of the same text.
        if (same.size() >= 2) return;
        same.push_back(std::move(st));
        ++count_;
    }
    void clear() {
        byText_.clear();
        count_ = 0;
    }

private:
    std::unordered_map<QString, std::vector<Held>> byText_;
    int count_ = 0;
};

class LogFolder;

struct Connection {
    std::unique_ptr<SQLite::Database> db;
    QString path;
    bool readOnly = false;
    ChangeHub changes;

    // Prepared statements the recordsets reuse for their writes; they must go
    // before the connection does.
    QHash<QString, std::shared_ptr<SQLite::Statement>> statements;

    // Savepoints open through Database::Transaction. When the engine gives up the whole
    // transaction by itself (a full disk, a failed write), it forgets them all while
    // their owners are still running: every write is then refused until the outermost
    // one has ended, so nothing lands outside the transaction its caller believes in.
    int depth = 0;
    int lostCode = 0;  // the failure that made the engine give the transaction up
    bool transactionLost() const;
    // After a failed engine call: remembers the failure when it cost the transaction.
    void noteFailure(const std::exception& e);
    // Raises the refusal described above when the transaction is lost.
    void guardWrite() const;

    SQLite::Database& get() {
        if (!db) throw Error(QStringLiteral("База данных закрыта."));
        return *db;
    }
    // Statements run once per call (an UPDATE of a calculation, a lookup) are asked for
    // again at every edit with the same text: a finished one waits here, reset, for the
    // next caller, rather than being prepared anew each time. Use Lease, or for the
    // engine's own statements that Statement runs, lendEngine and takeBackEngine.
    IdleStatements<std::unique_ptr<SQLite::Statement>> idle;
    IdleStatements<EngineStatement> idleEngine;
    // Changes when the connection closes or the schema changes: a statement lent before
    // is then not taken back.
    unsigned generation = 0;
    std::unique_ptr<SQLite::Statement> lend(const QString& sql) {
        if (auto st = idle.take(sql)) return st;
        return std::make_unique<SQLite::Statement>(get(), sql.toStdString());
    }
    void takeBack(const QString& sql, std::unique_ptr<SQLite::Statement> st, unsigned lentIn) {
        if (!st || !db || lentIn != generation) return;
        // Reset at once: a query left half read would hold its read of the file. A
        // failed run reports its failure again on reset; it was raised already.
        try {
            st->tryReset();
            st->clearBindings();
        } catch (const std::exception&) {
            return;
        }
        if (idle.full()) forgetIdle();
        idle.put(sql, std::move(st));
    }
    // Raises SQLite::Exception when the text does not prepare.
    EngineStatement lendEngine(const QString& sql) {
        if (auto st = idleEngine.take(sql)) return st;
        sqlite3* handle = get().getHandle();
        const QByteArray utf8 = sql.toUtf8();
        sqlite3_stmt* st = nullptr;
        const int rc = sqlite3_prepare_v2(handle, utf8.constData(), static_cast<int>(utf8.size()),
                                          &st, nullptr);
        if (rc != SQLITE_OK) throw SQLite::Exception(handle, rc);
        return EngineStatement(st);
    }
    void takeBackEngine(const QString& sql, EngineStatement st, unsigned lentIn) {
        if (!st || !db || lentIn != generation) return;
        sqlite3_reset(st.get());
        sqlite3_clear_bindings(st.get());
        if (idleEngine.full()) forgetIdle();
        idleEngine.put(sql, std::move(st));
    }
    void forgetIdle() {
        idle.clear();
        idleEngine.clear();
        ++generation;
    }

    SQLite::Statement& prepared(const QString& sql) { return *preparedPtr(sql); }
    std::shared_ptr<SQLite::Statement> preparedPtr(const QString& sql) {
        auto it = statements.find(sql);
        if (it == statements.end())
            it = statements.insert(sql, std::make_shared<SQLite::Statement>(get(), sql.toStdString()));
        // A failed run reports its failure again on reset; it was raised already.
        (*it)->tryReset();
        (*it)->clearBindings();
        return *it;
    }
    bool writeAheadLog = false;
    // Folds the log into the file on a thread of its own once commits pause
    // (Database::FoldLogWhenIdle); none otherwise.
    std::shared_ptr<LogFolder> folder;
    void stopFolding();
    // After a failed write: a commit whose write or sync failed may lie whole in the log
    // though it never counted, and the recovery after a crash would take it for
    // committed. Empties the log into the file; false when that could not be done.
    bool dropFailedCommit();
    void close() {
        stopFolding();
        statements.clear();
        forgetIdle();
        if (db && writeAheadLog) {
            try {
                db->exec("PRAGMA journal_mode=DELETE");
            } catch (const std::exception&) {
                // A reader still open keeps the log; the next connection folds it in.
            }
        }
        db.reset();
    }
};

// A statement of the given (engine) text lent by the connection for one scope, prepared
// when none of that text is idle, and given back when the scope ends.
class Lease {
public:
    Lease(Connection& conn, const QString& sql) : conn_(conn), sql_(sql), lentIn_(conn.generation), st_(conn.lend(sql)) {}
    ~Lease() { conn_.takeBack(sql_, std::move(st_), lentIn_); }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    SQLite::Statement& operator*() const { return *st_; }
    SQLite::Statement* operator->() const { return st_.get(); }

private:
    Connection& conn_;
    QString sql_;
    unsigned lentIn_;
    std::unique_ptr<SQLite::Statement> st_;
};

// A value as it is handed to the engine: Null, a number, or the UTF-8 of a text, or bytes.
struct Bound {
    enum Kind { Null, Integer, Real, Text, Bytes } kind = Null;
    qint64 integer = 0;
    double real = 0;
    QByteArray data;
    static Bound of(const QVariant& v);
};
void Bind(SQLite::Statement& st, int index, const QVariant& v);
// The table kv_rows(?) over a RowBlock bound as a pointer of this type (Statement.h).
inline constexpr const char* kRowBlockType = "korvanta_row_block";
void RegisterRowBlocks(sqlite3* db);
void BindAll(SQLite::Statement& st, const Params& params);
QVariant ColumnValue(SQLite::Statement& st, int i);
// Wraps an engine failure with the SQL text it came from.
[[noreturn]] void Raise(const std::exception& e, const QString& sql);
// The Russian sentence for an engine result code: what is wrong and what to do.
QString EngineSentence(int code, const QString& engineText);
// Raises the failure of code `code`: the sentence, then the engine's text and the SQL.
[[noreturn]] void RaiseEngine(int code, const QString& engineText, const QString& sql);
// A failed write on `conn`: raised as the lost transaction when it cost it, else as Raise.
[[noreturn]] void RaiseWrite(Connection& conn, const std::exception& e, const QString& sql);

}  // namespace dao
