#pragma once

#include <QString>
#include <memory>

#include "dao/Types.h"

namespace SQLite {
class Database;
}

namespace dao {

class Recordset;
struct Connection;

// A failure in the temporary folder, not in the database file: a copy there could not
// be made or written (a full disk, no rights).
class TemporaryFolderError : public Error {
public:
    TemporaryFolderError(const Error& e, const QString& folder) : Error(e), folder_(folder) {}
    const QString& folder() const { return folder_; }

private:
    QString folder_;
};

// The open database file. SQL texts may be written in the old engine's dialect
// (see JetSql.h); values from outside are always bound through Params.
class Database {
public:
    // Immutable reads a file that nobody writes meanwhile without locking it and
    // without making any file beside it (no journal, no -wal or -shm).
    enum class Mode { ReadWrite, ReadOnly, Immutable };

    // Opens an existing file; never creates one. Raises dao::Error when the file is
    // missing, is not a database or cannot be opened.
    static std::shared_ptr<Database> Open(const QString& path, Mode mode = Mode::ReadWrite);
    ~Database();

    void Execute(const QString& sql, const Params& params = {});
    int RecordsAffected() const { return affected_; }

    // A table name alone opens the whole table in stored order, as the old engine's
    // table-type recordset: it always shows the table as it is. An SQL text opens a
    // dynaset: its rows are fixed when opened (new rows come with Requery), their
    // values are current and rows deleted elsewhere are skipped.
    std::unique_ptr<Recordset> OpenRecordset(const QString& sqlOrTable, const Params& params = {});

    // Every write on this connection (through a recordset, Execute or the raw
    // connection) is announced once the statement or recordset write has ended.
    // Returns an id for Unwatch. Observers must not outlive the database.
    int Watch(ChangeObserver observer);
    void Unwatch(int id);

    // A single value of the first row and column, Null when there is no row.
    QVariant Scalar(const QString& sql, const Params& params = {});

    // Commits go to a log beside the file (-wal) with one disk sync, where the file's
    // own journal takes four. The engine folds the log into the file as it grows and
    // when the connection closes, and Close hands the file back with its own journal,
    // as another program or the next compaction expects to find it. Nothing changes
    // where the file system cannot share the log's index.
    void UseWriteAheadLog();
    // With the log: folds it into the file on a thread of its own once commits have
    // paused for a moment, so that the file alone holds every change a second after it
    // was saved (a copy of the file taken then has it), while each edit still pays one
    // sync and never waits for the fold.
    void FoldLogWhenIdle();

    void Close();
    bool isOpen() const;
    // Rolls back whatever transaction is open on the connection, also one begun by a
    // plain statement; nothing when none is.
    void Rollback();
    // True while a Transaction is running whose work the engine has already thrown
    // away (a full disk, a failed write): every write raises TransactionLost until it ends.
    bool TransactionLost() const;
    QString path() const { return path_; }
    bool readOnly() const { return mode_ != Mode::ReadWrite; }
    SQLite::Database& raw();
    std::shared_ptr<Connection> connection() const { return conn_; }

    // Writes a compacted copy of `from` to `to` (which must not exist).
    static void CompactDatabase(const QString& from, const QString& to);

    // Compacts the file in place: the same file (behind a link, with its owner and mode),
    // whole at every moment and on the disk when it returns. A compacted copy is made in
    // the temporary folder while the engine's quick check reads the file beside it; only
    // when the check has passed is the copy written back, in one transaction through the
    // write-ahead log (the file's journal where no log can be kept). Raises dao::Error:
    // code SQLITE_CORRUPT with the check's finding when the file is damaged (nothing
    // written), else the engine's failure (the file is as it was: a failed write is
    // rolled back); TemporaryFolderError when the copy could not be made in the temporary
    // folder. The log is folded into the file by FoldLog or Close.
    void CompactInPlace();
    // Copies what the write-ahead log holds into the file itself, beside other
    // connections' reads and writes; without a log, nothing.
    void FoldLog();

    // All or nothing: commits on commit(), rolls back when left without it.
    // Nests through savepoints.
    //
    // Scratch: what it writes can be made again (the forecast's slider steps). Through
    // the write-ahead log its commit does not wait for the disk; the file stays whole
    // after a power loss, which may take back such commits, and the next ordinary
    // commit puts them on the disk with its own. Through the file's own journal, and
    // inside another transaction, it is an ordinary one.
    enum class Durability { OnDisk, Scratch };
    class Transaction {
    public:
        explicit Transaction(Database& db, Durability durability = Durability::OnDisk);
        ~Transaction();
        void commit();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;

    private:
        void end();
        Database& db_;
        std::shared_ptr<Connection> conn_;
        QString name_;
        void raise();
        bool done_ = false;
        bool lowered_ = false;
    };

private:
    Database() = default;
    void savepointStep(const QString& sql);
    std::shared_ptr<Connection> conn_;
    QString path_;
    Mode mode_ = Mode::ReadWrite;
    int affected_ = 0;
};

}  // namespace dao
