#include "dao/Database.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "dao/Connection.h"
#include "dao/JetSql.h"
#include "dao/Recordset.h"

namespace dao {

Bound Bound::of(const QVariant& v) {
    if (IsNull(v)) return {};
    switch (v.typeId()) {
        case QMetaType::Bool: return {Integer, v.toBool() ? 1 : 0, 0, {}};
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::UChar:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::ULong:
        case QMetaType::ULongLong: return {Integer, v.toLongLong(), 0, {}};
        case QMetaType::Float:
        case QMetaType::Double: return {Real, 0, v.toDouble(), {}};
        case QMetaType::QByteArray: return {Bytes, 0, 0, v.toByteArray()};
        case QMetaType::QDate:
        case QMetaType::QDateTime: return {Text, 0, 0, ToStorage(FieldType::Date, v).toString().toUtf8()};
        default: return {Text, 0, 0, v.toString().toUtf8()};
    }
}

void Bind(SQLite::Statement& st, int index, const QVariant& v) {
    const Bound b = Bound::of(v);
    switch (b.kind) {
        case Bound::Null: st.bind(index); break;
        case Bound::Integer: st.bind(index, static_cast<int64_t>(b.integer)); break;
        case Bound::Real: st.bind(index, b.real); break;
        case Bound::Text: st.bind(index, b.data.toStdString()); break;
        case Bound::Bytes: st.bind(index, b.data.constData(), static_cast<int>(b.data.size())); break;
    }
}

void BindAll(SQLite::Statement& st, const Params& params) {
    for (size_t i = 0; i < params.size(); ++i) Bind(st, static_cast<int>(i) + 1, params[i]);
}

QVariant ColumnValue(SQLite::Statement& st, int i) {
    SQLite::Column c = st.getColumn(i);
    switch (c.getType()) {
        case SQLITE_INTEGER: return QVariant(static_cast<qlonglong>(c.getInt64()));
        case SQLITE_FLOAT: return QVariant(c.getDouble());
        case SQLITE_TEXT: return QVariant(QString::fromUtf8(c.getText(), c.getBytes()));
        case SQLITE_BLOB:
            return QVariant(QByteArray(static_cast<const char*>(c.getBlob()), c.getBytes()));
        default: return QVariant();
    }
}

QString EngineSentence(int code, const QString& engineText) {
    static const QRegularExpression missing(R"(^no such (table|column): (\S+))");
    switch (code & 0xFF) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return QStringLiteral("База данных занята другой программой или другой копией этой программы. "
                                  "Закройте её и повторите.");
        case SQLITE_NOTADB:
            return QStringLiteral("Файл не является базой данных этой программы. "
                                  "Восстановите файл из резервной копии.");
        case SQLITE_CORRUPT:
            return QStringLiteral("Файл базы данных повреждён. Восстановите его из резервной копии.");
        case SQLITE_READONLY:
            return QStringLiteral("Файл базы данных доступен только для чтения. "
                                  "Разрешите запись в него и повторите.");
        case SQLITE_CANTOPEN:
            return QStringLiteral("Не удалось открыть файл базы данных или создать рядом с ним служебный "
                                  "файл. Проверьте, что файл и его папка доступны для записи.");
        case SQLITE_FULL:
            return QStringLiteral("На диске не хватает места для базы данных. Освободите место и повторите.");
        case SQLITE_IOERR:
            return QStringLiteral("Ошибка чтения или записи файла базы данных. Проверьте диск.");
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return QStringLiteral("Нет прав на доступ к файлу базы данных.");
        case SQLITE_NOMEM:
            return QStringLiteral("Не хватает памяти для работы с базой данных.");
        case SQLITE_TOOBIG:
            return QStringLiteral("Значение слишком велико для базы данных.");
        case SQLITE_CONSTRAINT:
            return QStringLiteral("Запись нарушает правила таблицы: повтор ключа или пустое обязательное поле.");
        case SQLITE_ERROR: {
            const auto m = missing.match(engineText);
            if (m.hasMatch())
                return QStringLiteral("В базе данных нет %1 %2: файл не является базой данных этой программы "
                                      "или составлен другой её версией.")
                    .arg(m.captured(1) == u"table" ? QStringLiteral("таблицы") : QStringLiteral("поля"),
                         m.captured(2));
            return QStringLiteral("Ошибка в запросе к базе данных.");
        }
        default:
            return QStringLiteral("Ошибка базы данных.");
    }
}

namespace {

// The engine's own words after the Russian sentence: none where they only name the
// code in English ("database or disk is full"), which the sentence has said already.
QString engineWords(int code, const QString& engineText) {
    if (engineText.isEmpty() || engineText == QLatin1String(sqlite3_errstr(code)) ||
        engineText == QLatin1String(sqlite3_errstr(code & 0xFF)))
        return QString();
    return QStringLiteral("\r\n\r\nСообщение ядра базы данных: ") + engineText;
}

}  // namespace

void RaiseEngine(int code, const QString& engineText, const QString& sql) {
    throw Error(EngineSentence(code, engineText) + engineWords(code, engineText), code & 0xFF, sql);
}

void Raise(const std::exception& e, const QString& sql) {
    if (const auto* d = dynamic_cast<const Error*>(&e)) throw *d;
    if (const auto* engine = dynamic_cast<const SQLite::Exception*>(&e))
        RaiseEngine(engine->getErrorCode(), QString::fromUtf8(e.what()), sql);
    throw Error(QString::fromUtf8(e.what()), 0, sql);
}

bool Connection::transactionLost() const {
    return depth > 0 && db && sqlite3_get_autocommit(db->getHandle()) != 0;
}

void Connection::noteFailure(const std::exception& e) {
    if (lostCode != 0 || !transactionLost()) return;
    const auto* engine = dynamic_cast<const SQLite::Exception*>(&e);
    const int code = engine ? engine->getErrorCode() & 0xFF : 0;
    lostCode = code != 0 && code != SQLITE_ERROR ? code : SQLITE_IOERR;
}

namespace {

QString lostSentence(int code) {
    return EngineSentence(code, QString()) +
           QStringLiteral("\r\nЯдро базы данных отменило всю операцию: ничего из неё не сохранено.");
}

}  // namespace

void Connection::guardWrite() const {
    if (transactionLost()) throw TransactionLost(lostSentence(lostCode ? lostCode : SQLITE_IOERR), lostCode);
}

void RaiseWrite(Connection& conn, const std::exception& e, const QString& sql) {
    conn.noteFailure(e);
    const auto* engine = dynamic_cast<const SQLite::Exception*>(&e);
    const int code = engine ? engine->getErrorCode() & 0xFF : 0;
    // A failed write or sync may have left a whole commit in the log: it goes before
    // the user is told that nothing was stored. A full disk refuses a commit's last
    // frame outright, so it never leaves one.
    const QString unsure =
        code == SQLITE_IOERR && !conn.dropFailedCommit()
            ? QStringLiteral("\r\nЖурнал базы данных не удалось очистить от несохранённой записи: при "
                             "аварийном завершении программы она может оказаться сохранённой. Закройте "
                             "программу обычным образом, чтобы этого не случилось.")
            : QString();
    const QString engineText = engineWords(code, QString::fromUtf8(e.what()));
    if (conn.transactionLost())
        throw TransactionLost(lostSentence(conn.lostCode) + unsure + engineText, conn.lostCode);
    // A disk that fails inside a transaction fails the whole of it: every Transaction
    // rolls back what it began when the failure leaves it.
    if (conn.depth > 0 && (code == SQLITE_FULL || code == SQLITE_IOERR))
        throw Error(EngineSentence(code, QString()) +
                        QStringLiteral("\r\nОперация прервана и отменена: ничего из неё не сохранено.") + unsure +
                        engineText,
                    code);
    if (!unsure.isEmpty()) throw Error(EngineSentence(code, QString()) + unsure + engineText, code, sql);
    Raise(e, sql);
}

namespace {

// Every date read becomes a local date and time. Without TZ the C library looks at
// the zone file again (a system call) for each one; naming the same default file
// explicitly lets it keep what it read.
void settleTimeZone() {
    static const bool done = [] {
        if (qEnvironmentVariableIsEmpty("TZ") && !qEnvironmentVariableIsSet("TZ"))
            qputenv("TZ", ":/etc/localtime");
        return true;
    }();
    (void)done;
}

}  // namespace

std::shared_ptr<Database> Database::Open(const QString& path, Mode mode) {
    settleTimeZone();
    const QFileInfo fi(path);
    if (!fi.exists() || !fi.isFile())
        throw Error(QStringLiteral("Файл базы данных не найден: %1").arg(path));
    const auto readOnly = [&] {
        return Error(QStringLiteral("Файл базы данных %1 доступен только для чтения. Разрешите запись в него "
                                    "и повторите.").arg(path),
                     SQLITE_READONLY);
    };
    // The superuser may write any file; a file that grants writing to no one is
    // still meant to stay as it is.
    constexpr auto kAnyWrite = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    if (mode == Mode::ReadWrite && !(fi.permissions() & kAnyWrite)) throw readOnly();
    auto conn = std::make_shared<Connection>();
    conn->path = path;
    conn->readOnly = mode != Mode::ReadWrite;
    try {
        // One thread uses a connection: the engine need not lock around every call.
        int flags = (mode == Mode::ReadWrite ? SQLite::OPEN_READWRITE : SQLite::OPEN_READONLY) | SQLite::OPEN_NOMUTEX;
        std::string name = path.toStdString();
        if (mode == Mode::Immutable) {
            flags |= SQLITE_OPEN_URI;
            name = QUrl::fromLocalFile(fi.absoluteFilePath()).toEncoded().toStdString() + "?immutable=1";
        }
        conn->db = std::make_unique<SQLite::Database>(name, flags, 2000);
        // Reading the schema is what tells a database from any other file.
        conn->db->exec("SELECT count(*) FROM sqlite_master");
    } catch (const std::exception& e) {
        const auto* engine = dynamic_cast<const SQLite::Exception*>(&e);
        const int code = engine ? engine->getErrorCode() : SQLITE_CANTOPEN;
        throw Error(QStringLiteral("Не удалось открыть базу данных %1.\r\n%2\r\n\r\nСообщение ядра базы данных: %3")
                        .arg(path, EngineSentence(code, QString::fromUtf8(e.what())), QString::fromUtf8(e.what())),
                    code & 0xFF);
    }
    if (mode == Mode::ReadWrite && sqlite3_db_readonly(conn->db->getHandle(), "main") == 1) throw readOnly();
    jet::RegisterFunctions(conn->db->getHandle());
    RegisterRowBlocks(conn->db->getHandle());
    conn->changes.attach(conn->db->getHandle(), &conn->depth);
    std::shared_ptr<Database> db(new Database());
    db->conn_ = conn;
    db->path_ = path;
    db->mode_ = mode;
    return db;
}

Database::~Database() = default;

namespace {

enum class StatementKind { Read, RowWrite, Rollback, Schema, Other };

StatementKind kindOf(const QString& translated) {
    static const QRegularExpression word(R"(^\s*(\w+))");
    const QString w = word.match(translated).captured(1).toUpper();
    if (w == QLatin1String("INSERT") || w == QLatin1String("UPDATE") || w == QLatin1String("DELETE") ||
        w == QLatin1String("REPLACE"))
        return StatementKind::RowWrite;
    if (w == QLatin1String("SELECT") || w == QLatin1String("WITH") || w == QLatin1String("PRAGMA"))
        return StatementKind::Read;
    if (w == QLatin1String("ROLLBACK")) return StatementKind::Rollback;
    if (w == QLatin1String("CREATE") || w == QLatin1String("DROP") || w == QLatin1String("ALTER"))
        return StatementKind::Schema;
    return StatementKind::Other;
}

}  // namespace

void Database::Execute(const QString& sql, const Params& params) {
    const QString t = jet::Translate(sql);
    const StatementKind kind = kindOf(t);
    if (kind != StatementKind::Read && kind != StatementKind::Rollback) conn_->guardWrite();
    try {
        if (kind == StatementKind::Read || kind == StatementKind::RowWrite) {
            Lease st(*conn_, t);
            BindAll(*st, params);
            affected_ = st->exec();
        } else {
            SQLite::Statement st(conn_->get(), t.toStdString());
            BindAll(st, params);
            affected_ = st.exec();
        }
    } catch (const std::exception& e) {
        conn_->changes.announce();
        RaiseWrite(*conn_, e, sql);
    }
    // Rows written are told by the engine row by row; a rollback to a savepoint
    // and a schema change are not, so every recordset reads its rows again.
    if (kind == StatementKind::Rollback || kind == StatementKind::Schema) conn_->changes.allChanged();
    // A schema change makes cached statements stale.
    if (kind == StatementKind::Schema) {
        conn_->statements.clear();
        conn_->forgetIdle();
    }
    conn_->changes.announce();
}

int Database::Watch(ChangeObserver observer) { return conn_->changes.subscribe(std::move(observer)); }

void Database::Unwatch(int id) {
    if (conn_) conn_->changes.unsubscribe(id);
}

std::unique_ptr<Recordset> Database::OpenRecordset(const QString& sqlOrTable, const Params& params) {
    static const QRegularExpression bare(R"(^\s*\[?([\w]+)\]?\s*$)");
    const auto m = bare.match(sqlOrTable);
    conn_->get();
    if (!m.hasMatch()) return std::make_unique<Recordset>(conn_, sqlOrTable, params);
    const QString table = m.captured(1);
    return std::make_unique<Recordset>(conn_, QStringLiteral("SELECT * FROM [%1] ORDER BY [%1].rowid").arg(table),
                                       params, RecordsetType::Table);
}

QVariant Database::Scalar(const QString& sql, const Params& params) {
    try {
        Lease st(*conn_, jet::Translate(sql));
        BindAll(*st, params);
        if (!st->executeStep()) return QVariant();
        return ColumnValue(*st, 0);
    } catch (const std::exception& e) {
        Raise(e, sql);
    }
}

void Database::UseWriteAheadLog() {
    if (readOnly()) return;
    try {
        SQLite::Database& db = conn_->get();
        // Each commit is on the disk when it returns, as with the file's own journal.
        db.exec("PRAGMA synchronous=FULL");
        conn_->writeAheadLog = db.execAndGet("PRAGMA journal_mode=WAL").getString() == "wal";
        // The log's index is shared memory beside the file: a read shows it works there.
        if (conn_->writeAheadLog) db.exec("SELECT count(*) FROM sqlite_master");
    } catch (const std::exception&) {
        // Another connection holds the file, or its folder cannot share the log's index:
        // the file's own journal serves, more slowly.
        try {
            if (conn_->writeAheadLog) conn_->get().exec("PRAGMA journal_mode=DELETE");
        } catch (const std::exception&) {
        }
        conn_->writeAheadLog = false;
    }
}

// Folds a file's write-ahead log into the file on a thread and connections of its own,
// once the program's commits have paused: never on the way of an edit.
//
// A log wholly folded in is started again from its head by the next commit, and that
// commit then waits for a second sync (of the log's new header). So that an edit keeps
// to one, a reader of this thread holds the state it folded: the log cannot start
// again under it and the next commits go on after it. Once the log is long, the reader
// lets go, and the log starts again from its head, as often as the engine would do it
// by itself.
class LogFolder {
public:
    explicit LogFolder(std::string path) : path_(std::move(path)), thread_([this] { run(); }) {}
    ~LogFolder() {
        {
            std::lock_guard lock(m_);
            stop_ = true;
        }
        wake_.notify_one();
        thread_.join();
        sqlite3_close(reader_);
        sqlite3_close(folder_);
    }
    LogFolder(const LogFolder&) = delete;
    LogFolder& operator=(const LogFolder&) = delete;

    // The engine's call after each commit on the program's connection.
    static int committed(void* self, sqlite3*, const char*, int) {
        static_cast<LogFolder*>(self)->note();
        return SQLITE_OK;
    }
    // Stops folding until the lock is given back, and lets the log go: whoever must
    // fold it at once, and cut it, may.
    std::unique_lock<std::mutex> hold() {
        std::unique_lock held(folding_);
        letGo();
        return held;
    }

private:
    using Clock = std::chrono::steady_clock;
    // A pause this long after a commit counts as idle: edits in quick succession (keys,
    // slider steps) do not share the processor and the disk with a fold. Edits that go
    // on are folded no later than kLatest after the first one not yet in the file.
    static constexpr Clock::duration kQuiet = std::chrono::milliseconds(400);
    static constexpr Clock::duration kLatest = std::chrono::milliseconds(700);
    // While something else keeps part of the log, tries again ever less often.
    static constexpr Clock::duration kRetryMost = std::chrono::seconds(2);
    // The length (in pages) from which the log may start again: the engine's own.
    static constexpr int kLongLog = 1000;

    void note() {
        const Clock::time_point now = Clock::now();
        bool first = false;
        {
            std::lock_guard lock(m_);
            last_ = now;
            if (!pending_) {
                pending_ = true;
                first_ = now;
                first = true;
            }
        }
        // The thread waits for the first commit alone; later ones only move its time.
        if (first) wake_.notify_one();
    }

    void run() {
        std::unique_lock lock(m_);
        Clock::duration retry = kQuiet;
        while (!stop_) {
            if (!pending_) {
                wake_.wait(lock);
                continue;
            }
            const Clock::time_point due = std::max(std::min(last_ + kQuiet, first_ + kLatest), notBefore_);
            if (Clock::now() < due) {
                wake_.wait_until(lock, due);
                continue;
            }
            pending_ = false;
            lock.unlock();
            const bool whole = fold();
            lock.lock();
            if (whole) {
                retry = kQuiet;
                notBefore_ = {};
            } else {
                if (!pending_) first_ = last_ = Clock::now();
                pending_ = true;
                notBefore_ = Clock::now() + retry;
                retry = std::min(retry * 2, kRetryMost);
            }
        }
    }

    static sqlite3* open(const std::string& path) {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
            sqlite3_close(db);
            return nullptr;
        }
        // The engine finds the log at its first read of the file.
        sqlite3_exec(db, "PRAGMA schema_version", nullptr, nullptr, nullptr);
        return db;
    }

    void letGo() {
        if (reader_ && !sqlite3_get_autocommit(reader_)) sqlite3_exec(reader_, "COMMIT", nullptr, nullptr, nullptr);
    }

    // True when everything the log held when it began is in the file.
    bool fold() {
        std::lock_guard held(folding_);
        if (!folder_ && !(folder_ = open(path_))) return true;  // the program's close folds it in
        if (!reader_) reader_ = open(path_);
        // The reader takes the state about to be folded; commits after it wait for the
        // next fold.
        letGo();
        if (reader_) sqlite3_exec(reader_, "BEGIN; PRAGMA schema_version", nullptr, nullptr, nullptr);
        int log = -1, folded = -1;
        const int rc = sqlite3_wal_checkpoint_v2(folder_, "main", SQLITE_CHECKPOINT_PASSIVE, &log, &folded);
        if (log >= kLongLog) letGo();
        return rc == SQLITE_OK && log == folded;
    }

    const std::string path_;
    sqlite3* folder_ = nullptr;
    sqlite3* reader_ = nullptr;
    std::mutex folding_;
    std::mutex m_;
    std::condition_variable wake_;
    bool stop_ = false;
    bool pending_ = false;
    Clock::time_point first_, last_, notBefore_;
    std::thread thread_;  // last: it starts once the rest is made
};

void Database::FoldLogWhenIdle() {
    if (!isOpen() || !conn_->writeAheadLog || conn_->folder) return;
    conn_->folder = std::make_shared<LogFolder>(conn_->path.toStdString());
    sqlite3_wal_hook(conn_->db->getHandle(), &LogFolder::committed, conn_->folder.get());
}

void Connection::stopFolding() {
    if (!folder) return;
    if (db) sqlite3_wal_hook(db->getHandle(), nullptr, nullptr);
    folder.reset();
}

bool Connection::dropFailedCommit() {
    if (!db || !writeAheadLog) return true;
    sqlite3* handle = db->getHandle();
    // Still inside its transaction: nothing was committed. (A failed commit through a
    // savepoint's release leaves the connection outside any, though it says otherwise.)
    if (sqlite3_txn_state(handle, nullptr) != SQLITE_TXN_NONE) return true;
    std::unique_lock<std::mutex> held;
    if (folder) held = folder->hold();
    // Everything the log holds up to the last commit that counted goes into the file,
    // and the log is cut to nothing, the failed commit's pages with it. Another
    // connection's fold (the start's compaction) may hold the log for a moment.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const int rc = sqlite3_wal_checkpoint_v2(handle, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        if (rc == SQLITE_OK) return true;
        if (rc != SQLITE_BUSY) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

void Database::Close() {
    if (conn_) conn_->close();
}

bool Database::isOpen() const { return conn_ && conn_->db; }

void Database::Rollback() {
    if (!isOpen() || sqlite3_get_autocommit(conn_->db->getHandle()) != 0) return;
    try {
        conn_->db->exec("ROLLBACK");
    } catch (const std::exception&) {
        // The engine has rolled back already when it gave up the transaction itself.
    }
    // Transactions still running see it lost and refuse to write until they end.
    if (conn_->depth > 0 && conn_->lostCode == 0) conn_->lostCode = SQLITE_ABORT;
}

SQLite::Database& Database::raw() { return conn_->get(); }

void Database::CompactDatabase(const QString& from, const QString& to) {
    if (QFileInfo::exists(to))
        throw Error(QStringLiteral("Файл %1 уже существует.").arg(to));
    auto src = Open(from, Mode::ReadWrite);
    try {
        SQLite::Statement st(src->raw(), "VACUUM INTO ?");
        st.bind(1, to.toStdString());
        st.exec();
    } catch (const std::exception& e) {
        Raise(e, QString());
    }
    src->Close();
}

namespace {

// The engine's quick check of a file, on a reading connection and a thread of its own.
class QuickCheck {
public:
    explicit QuickCheck(const QString& path) : path_(QFile::encodeName(path)) {
        thread_ = std::thread([this] { run(); });
    }
    ~QuickCheck() { join(); }
    void join() {
        if (thread_.joinable()) thread_.join();
    }
    // After join(): empty when the file passed, else what the engine found and its code
    // (SQLITE_CORRUPT for a finding, the engine's own when it could not read the file).
    QString finding() const { return finding_; }
    int code() const { return code_; }

private:
    void run() {
        sqlite3* db = nullptr;
        sqlite3_stmt* st = nullptr;
        QString result;
        int rc = sqlite3_open_v2(path_.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_busy_timeout(db, 2000);
        if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr);
        if (rc == SQLITE_OK)
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                if (!result.isEmpty()) result += QStringLiteral("\r\n");
                result +=
                    QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            }
        if (rc != SQLITE_DONE) {
            code_ = sqlite3_errcode(db);
            finding_ = QString::fromUtf8(sqlite3_errmsg(db));
        } else if (result != QLatin1String("ok")) {
            code_ = SQLITE_CORRUPT;
            finding_ = result;
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
    }

    QByteArray path_;
    std::thread thread_;
    QString finding_;
    int code_ = 0;
};

// The compacted copy: a file of the temporary folder, locked while in use, so that the
// copies a killed program left behind can be told from those of a program at work.
class CompactedCopy {
public:
    CompactedCopy() {
        const QDir temp(QDir::tempPath());
        // Read once: the temporary folder may hold many files.
        const QStringList left = temp.entryList(
            {QStringLiteral("korvanta-compact-*"), QStringLiteral("korvanta-new-??????")}, QDir::Files | QDir::System);
        const auto named = [&left](const QString& pattern) {
            return left.filter(QRegularExpression(QRegularExpression::anchoredPattern(pattern)));
        };
        // The copies alone: the journal the engine keeps beside a copy while writing it
        // is no copy of a dead program's, though it bears the copy's name and no lock.
        // It goes with its copy, or alone where a sweep before left it without one.
        for (const QString& name : named(QStringLiteral("korvanta-compact-[^-]{6}"))) {
            const QByteArray old = QFile::encodeName(temp.filePath(name));
            const int fd = ::open(old.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
            if (fd < 0) continue;
            // Gone by the time it was locked, the name may already be another program's.
            struct stat held {
            }, now{};
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 &&
                ::lstat(old.constData(), &now) == 0 && held.st_ino == now.st_ino &&
                held.st_dev == now.st_dev) {
                // Its journal first, while the locked name still keeps others off it.
                ::unlink(old + "-journal");
                ::unlink(old.constData());
            }
            ::close(fd);
        }
        // A copy's journal is made after the copy and goes before it: one without its
        // copy is a killed program's.
        for (const QString& name : named(QStringLiteral("korvanta-compact-[^-]{6}-journal"))) {
            const QByteArray journal = QFile::encodeName(temp.filePath(name));
            struct stat st {};
            if (::lstat(journal.chopped(8).constData(), &st) != 0 && errno == ENOENT)
                ::unlink(journal.constData());
        }
        // A name below is held for the moment between two calls; one that is a minute
        // old is a killed program's.
        const QDateTime aMinuteAgo = QDateTime::currentDateTimeUtc().addSecs(-60);
        for (const QString& name : named(QStringLiteral("korvanta-new-.{6}"))) {
            const QFileInfo fresh(temp.filePath(name));
            if (fresh.lastModified() < aMinuteAgo) ::unlink(QFile::encodeName(fresh.filePath()).constData());
        }
        // Made and locked under another name first: a copy bears the name the clean-up
        // looks for only once it is locked, so that a program starting at the same moment
        // never takes it for a dead program's and removes it under the engine.
        for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
            QByteArray fresh =
                QFile::encodeName(temp.filePath(QStringLiteral("korvanta-new-XXXXXX")));
            const int fd = ::mkostemp(fresh.data(), O_CLOEXEC);
            if (fd < 0) break;
            ::flock(fd, LOCK_EX);
            const QByteArray named =
                QFile::encodeName(temp.filePath(QStringLiteral("korvanta-compact-"))) +
                fresh.right(6);
            const bool taken = ::link(fresh.constData(), named.constData()) == 0;
            ::unlink(fresh.constData());
            if (taken) {
                fd_ = fd;
                path_ = named;
            } else {
                ::close(fd);
                if (errno != EEXIST) break;
            }
        }
        if (fd_ < 0)
            throw TemporaryFolderError(
                Error(QStringLiteral("Не удалось создать временный файл в папке %1.").arg(temp.path()),
                      SQLITE_CANTOPEN),
                temp.path());
    }
    ~CompactedCopy() {
        // The engine leaves the copy's journal when writing it failed (a full folder).
        ::unlink(path_ + "-journal");
        ::unlink(path_.constData());
        ::close(fd_);
    }
    const QByteArray& path() const { return path_; }

private:
    QByteArray path_;
    int fd_ = -1;
};

}  // namespace

void Database::CompactInPlace() {
    SQLite::Database& db = conn_->get();
    CompactedCopy copy;
    // The check reads beside the copying; neither writes a byte of the file.
    QuickCheck check(path_);
    try {
        // The copy need not reach the disk: it is thrown away whatever happens.
        db.exec("PRAGMA synchronous=OFF");
        SQLite::Statement into(db, "VACUUM INTO ?");
        into.bind(1, copy.path().constData());
        into.exec();
    } catch (const std::exception& e) {
        check.join();
        try {
            Raise(e, QStringLiteral("VACUUM INTO"));
        } catch (const Error& failed) {
            // Reading the file would have failed otherwise: this is the copy's folder.
            switch (failed.code()) {
                case SQLITE_FULL:
                case SQLITE_CANTOPEN:
                case SQLITE_READONLY:
                case SQLITE_PERM:
                    throw TemporaryFolderError(failed, QDir::tempPath());
                default:
                    throw;
            }
        }
    }
    check.join();
    if (check.code() != 0) {
        const int code = check.code() & 0xFF;
        // A file the engine cannot read for another program's lock is busy, not damaged.
        if (code != SQLITE_CORRUPT && code != SQLITE_NOTADB)
            RaiseEngine(code, check.finding(), QString());
        throw Error(EngineSentence(SQLITE_CORRUPT, check.finding()) +
                        QStringLiteral("\r\n\r\nСообщение ядра базы данных: ") + check.finding(),
                    SQLITE_CORRUPT);
    }
    // Back into the file itself in one transaction, on the disk before it counts as
    // done: the same file, whole at every moment. Through the write-ahead log the copy
    // is written and synced once, and folded into the file afterwards (FoldLog), while
    // the program may already read it; where no log can be kept, through the journal.
    UseWriteAheadLog();
    sqlite3* from = nullptr;
    int rc = sqlite3_open_v2(copy.path().constData(), &from,
                             SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_backup* b = sqlite3_backup_init(db.getHandle(), "main", from, "main");
        if (!b) {
            rc = sqlite3_errcode(db.getHandle());
        } else {
            rc = sqlite3_backup_step(b, -1);
            // Rolls the file back when the copy did not reach its end.
            const int end = sqlite3_backup_finish(b);
            rc = rc == SQLITE_DONE ? end : rc;
        }
    }
    sqlite3_close(from);
    if (rc != SQLITE_OK) RaiseEngine(rc, QString::fromUtf8(sqlite3_errstr(rc)), QString());
    // The written pages are of no use to the fold, which may go on beside the
    // program's own work: their memory goes back now.
    sqlite3_db_release_memory(db.getHandle());
}

void Database::FoldLog() {
    if (!isOpen() || !conn_->writeAheadLog) return;
    try {
        conn_->get().exec("PRAGMA wal_checkpoint");
    } catch (const std::exception&) {
        // The next checkpoint, or the last connection's close, folds in what is left.
    }
}

bool Database::TransactionLost() const { return conn_ && conn_->transactionLost(); }

void Database::savepointStep(const QString& sql) {
    conn_->guardWrite();
    // Prepared once per name and depth: a merge opens a savepoint for every job.
    try {
        conn_->preparedPtr(sql)->exec();
    } catch (const std::exception& e) {
        conn_->changes.announce();
        RaiseWrite(*conn_, e, sql);
    }
    conn_->changes.announce();
}

// The depth counts only savepoints that were really opened, so a failed start or
// end leaves no step behind for the next operation to trip over.
Database::Transaction::Transaction(Database& db, Durability durability) : db_(db), conn_(db.connection()) {
    name_ = QStringLiteral("kv_sp_%1").arg(conn_->depth + 1);
    // The engine takes the level only outside a transaction: lowered for this one
    // alone, and raised again as soon as it ends, whichever way.
    if (durability == Durability::Scratch && conn_->depth == 0 && conn_->writeAheadLog) {
        try {
            conn_->get().exec("PRAGMA synchronous=NORMAL");
            lowered_ = true;
        } catch (const std::exception&) {
            // Committed as any other.
        }
    }
    try {
        db_.savepointStep(QStringLiteral("SAVEPOINT ") + name_);
    } catch (...) {
        raise();
        throw;
    }
    ++conn_->depth;
}

Database::Transaction::~Transaction() {
    if (done_) return;
    if (conn_->db && !conn_->transactionLost()) {
        try {
            db_.Execute(QStringLiteral("ROLLBACK TO ") + name_);
            db_.Execute(QStringLiteral("RELEASE ") + name_);
        } catch (...) {
            // Nothing was committed either way; the engine rolls back what is left.
            db_.Rollback();
        }
    }
    end();
}

void Database::Transaction::commit() {
    if (done_) return;
    db_.savepointStep(QStringLiteral("RELEASE ") + name_);
    done_ = true;
    end();
}

void Database::Transaction::end() {
    if (conn_->depth > 0) --conn_->depth;
    if (conn_->depth == 0) conn_->lostCode = 0;
    raise();
}

void Database::Transaction::raise() {
    if (!lowered_ || !conn_->db) return;
    lowered_ = false;
    try {
        conn_->get().exec("PRAGMA synchronous=FULL");
    } catch (const std::exception&) {
        // The engine refuses it only inside a transaction, and every way out above
        // has ended that.
    }
}

}  // namespace dao
