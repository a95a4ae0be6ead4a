#include "exchange/JetFile.h"

extern "C" {
#include <mdbtools.h>
}

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDataStream>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <memory>

namespace exchange {

namespace {

constexpr qsizetype kHeadSize = 0x80;

quint16 word(const QByteArray& head, int at) {
    return static_cast<quint16>(static_cast<quint8>(head[at]) | static_cast<quint8>(head[at + 1])
                                                                    << 8);
}

// The database password sits masked in the file's first page. Only whether one is set
// matters here: the old engine opens such a file only for whoever knows it.
bool hasPassword(const QByteArray& head, JetKind kind) {
    if (head.size() < kHeadSize) return false;
    if (kind == JetKind::Jet3) return (static_cast<quint8>(head[0x42]) ^ 0x86) != 0;
    // Jet 4 masks every character again with the file's creation date: an unused
    // character (the last) shows that mask alone.
    const quint16 first = word(head, 0x42) ^ 0x6aba;
    const quint16 unused = word(head, 0x66) ^ 0x24ae;
    return first != 0 && first != unused;
}

[[noreturn]] void fail(const QString& why) { throw dao::Error(why); }

QString damaged(const QString& detail) {
    return QStringLiteral(
               "Файл базы данных прежней версии программы повреждён (%1). Восстановите его "
               "в прежней версии программы (сжатие и восстановление базы данных) или "
               "возьмите его копию.")
        .arg(detail);
}

struct MdbCloser {
    void operator()(MdbHandle* h) const { mdb_close(h); }
};
struct TableFree {
    void operator()(MdbTableDef* t) const { mdb_free_tabledef(t); }
};

// A Date/Time value: whole days since 30 December 1899, and the time of day as the
// fraction's size (below that day the fraction still counts forward).
QVariant dateOf(double td) {
    if (!std::isfinite(td) || std::fabs(td) > 3e6) return {};
    double days = std::trunc(td);
    qint64 seconds = std::llround(std::fabs(td - days) * 86400.0);
    if (seconds >= 86400) {
        seconds -= 86400;
        days += td < 0 ? -1 : 1;
    }
    const QDate d = QDate(1899, 12, 30).addDays(static_cast<qint64>(days));
    return QDateTime(d, QTime(0, 0).addSecs(static_cast<int>(seconds)));
}

QString textOf(char* s) {
    const QString out = QString::fromUtf8(s);
    g_free(s);
    return out;
}

dao::FieldType fieldTypeOf(int jetType) {
    switch (jetType) {
        case MDB_BOOL:
            return dao::FieldType::Boolean;
        case MDB_BYTE:
            return dao::FieldType::Byte;
        case MDB_INT:
            return dao::FieldType::Integer;
        case MDB_LONGINT:
        case MDB_COMPLEX:
            return dao::FieldType::Long;
        case MDB_FLOAT:
            return dao::FieldType::Single;
        case MDB_MONEY:
        case MDB_DOUBLE:
        case MDB_NUMERIC:
            return dao::FieldType::Double;
        case MDB_DATETIME:
            return dao::FieldType::Date;
        case MDB_BINARY:
        case MDB_OLE:
            return dao::FieldType::Binary;
        default:
            return dao::FieldType::Text;
    }
}

class Reader {
public:
    Reader(const QString& path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            fail(QStringLiteral("Файл не удаётся прочитать: %1").arg(f.errorString()));
        const QByteArray head = f.read(kHeadSize);
        size_ = f.size();
        f.close();
        kind_ = JetKindOf(head);
        if (kind_ == JetKind::None) fail(QStringLiteral("Файл не является базой данных."));
        if (kind_ == JetKind::Newer)
            fail(
                QStringLiteral("Файл записан в более новом формате базы данных, чем Jet 4 (формат "
                               "прежней версии программы), и не может быть прочитан. Сохраните "
                               "его в формате Access 2000 и добавьте работы из этой копии."));
        const qint64 page = kind_ == JetKind::Jet3 ? 2048 : 4096;
        if (size_ < 3 * page || size_ % page != 0) fail(damaged(QStringLiteral("файл обрезан")));
        pages_ = static_cast<guint32>(size_ / page);

        // The stream libmdb opens is read-only ("r"): nothing is written or locked.
        mdb_.reset(mdb_open(QFile::encodeName(QFileInfo(path).absoluteFilePath()).constData(),
                            MDB_NOFLAGS));
        if (!mdb_) fail(damaged(QStringLiteral("заголовок файла не читается")));
        // A memo holds up to 65535 characters, three bytes each in UTF-8 at most.
        mdb_set_bind_size(mdb_.get(), 256 * 1024);
        if (!mdb_read_catalog(mdb_.get(), MDB_TABLE) || mdb_->num_catalog == 0)
            fail(damaged(QStringLiteral("список таблиц не читается")));
        // Asked only of a file that reads as one: a damaged head says nothing.
        if (hasPassword(head, kind_))
            fail(
                QStringLiteral("База данных защищена паролем. Снимите пароль в программе, которой "
                               "он был поставлен, и добавьте работы из файла без пароля."));
    }

    QStringList tables() const {
        QStringList out;
        for (unsigned i = 0; i < mdb_->num_catalog; ++i) {
            auto* e = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb_->catalog, i));
            if (e->object_type == MDB_TABLE && mdb_is_user_table(e))
                out << QString::fromUtf8(e->object_name);
        }
        return out;
    }

    MemoryTable read(const QString& name) {
        MdbCatalogEntry* entry = nullptr;
        for (unsigned i = 0; i < mdb_->num_catalog && !entry; ++i) {
            auto* e = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb_->catalog, i));
            if (e->object_type == MDB_TABLE &&
                name.compare(QString::fromUtf8(e->object_name), Qt::CaseInsensitive) == 0)
                entry = e;
        }
        const QString what = QStringLiteral("таблица %1").arg(name);
        if (!entry || entry->table_pg >= pages_) fail(damaged(what));
        std::unique_ptr<MdbTableDef, TableFree> table(mdb_read_table(entry));
        if (!table || !mdb_read_columns(table.get())) fail(damaged(what));
        checkPages(*table, what);

        MemoryTable out;
        out.name = QString::fromUtf8(entry->object_name);
        const unsigned count = table->num_cols;
        std::vector<MdbColumn*> cols(count);
        std::vector<std::unique_ptr<char[]>> oleBuffers;
        for (unsigned i = 0; i < count; ++i) {
            cols[i] = static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
            out.columns << QString::fromUtf8(cols[i]->name);
            out.types.push_back(fieldTypeOf(cols[i]->col_type));
            // An OLE value is fetched through its bound start; the others are read in place.
            if (cols[i]->col_type == MDB_OLE) {
                oleBuffers.emplace_back(new char[kOleBuffer]());
                mdb_bind_column(table.get(), static_cast<int>(i) + 1, oleBuffers.back().get(),
                                nullptr);
            }
        }
        mdb_rewind_table(table.get());
        while (mdb_fetch_row(table.get())) {
            std::vector<QVariant> row(count);
            // Long values are read after the row's others: reading them moves page buffers.
            for (unsigned i = 0; i < count; ++i)
                if (cols[i]->col_type != MDB_OLE) row[i] = valueOf(*cols[i]);
            for (unsigned i = 0; i < count; ++i)
                if (cols[i]->col_type == MDB_OLE) row[i] = oleOf(*cols[i]);
            out.rows.push_back(std::move(row));
        }
        if (out.rows.size() != table->num_rows)
            fail(damaged(QStringLiteral("%1: прочитано строк %2 из %3")
                             .arg(what)
                             .arg(out.rows.size())
                             .arg(table->num_rows)));
        return out;
    }

private:
    static constexpr size_t kOleBuffer = MDB_BIND_SIZE * 64;

    // Every data page the table names must lie inside the file.
    void checkPages(MdbTableDef& t, const QString& what) const {
        if (!t.usage_map) return;
        guint32 pg = 0;
        for (;;) {
            const gint32 next =
                mdb_map_find_next(mdb_.get(), t.usage_map, static_cast<unsigned>(t.map_sz), pg);
            if (next <= 0) return;
            if (static_cast<guint32>(next) >= pages_)
                fail(damaged(what + QStringLiteral(": страницы за концом файла")));
            if (static_cast<guint32>(next) <= pg) return;
            pg = static_cast<guint32>(next);
        }
    }

    QVariant valueOf(MdbColumn& c) const {
        MdbHandle* h = mdb_.get();
        if (c.col_type == MDB_BOOL) return QVariant(c.cur_value_len == 0);  // kept in the null mask
        if (c.cur_value_len == 0) return {};
        void* buf = h->pg_buf;
        const int at = c.cur_value_start;
        switch (c.col_type) {
            case MDB_BYTE:
                return QVariant(static_cast<qint64>(mdb_get_byte(buf, at)));
            case MDB_INT:
                return QVariant(static_cast<qint64>(static_cast<qint16>(mdb_get_int16(buf, at))));
            case MDB_LONGINT:
            case MDB_COMPLEX:
                return QVariant(static_cast<qint64>(static_cast<qint32>(mdb_get_int32(buf, at))));
            case MDB_FLOAT:
                return QVariant(static_cast<double>(mdb_get_single(buf, at)));
            case MDB_DOUBLE:
                return QVariant(mdb_get_double(buf, at));
            case MDB_DATETIME:
                return dateOf(mdb_get_double(buf, at));
            case MDB_MONEY:
                return QVariant(textOf(mdb_money_to_string(h, at)).toDouble());
            case MDB_NUMERIC:
                return QVariant(
                    textOf(mdb_numeric_to_string(h, at, c.col_scale, c.col_prec)).toDouble());
            case MDB_REPID:
                return QVariant(textOf(mdb_uuid_to_string(buf, at)));
            case MDB_BINARY:
                return QVariant(
                    QByteArray(reinterpret_cast<const char*>(h->pg_buf) + at, c.cur_value_len));
            default:
                return QVariant(textOf(mdb_col_to_string(h, buf, at, c.col_type, c.cur_value_len)));
        }
    }

    QVariant oleOf(MdbColumn& c) const {
        if (c.cur_value_len == 0) return {};
        size_t size = 0;
        void* data = mdb_ole_read_full(mdb_.get(), &c, &size);
        if (!data) return {};
        QByteArray bytes(static_cast<const char*>(data), static_cast<qsizetype>(size));
        free(data);
        return bytes;
    }

    JetKind kind_ = JetKind::None;
    qint64 size_ = 0;
    guint32 pages_ = 0;
    std::unique_ptr<MdbHandle, MdbCloser> mdb_;
};

std::vector<MemoryTable> readInProcess(const QString& path, const QStringList& names) {
    Reader reader(path);
    const QStringList have = reader.tables();
    std::vector<MemoryTable> out;
    for (const QString& t : names.isEmpty() ? have : names)
        if (have.contains(t, Qt::CaseInsensitive)) out.push_back(reader.read(t));
    return out;
}

// What the child hands back: 'T' and the tables, or 'E' and the reason for refusing.
QByteArray answerOf(const std::vector<MemoryTable>& tables) {
    QByteArray out("T");
    QDataStream s(&out, QIODevice::WriteOnly | QIODevice::Append);
    s << quint32(tables.size());
    for (const MemoryTable& t : tables) {
        s << t.name << t.columns << quint32(t.types.size());
        for (dao::FieldType ty : t.types) s << qint32(ty);
        s << quint64(t.rows.size());
        for (const auto& row : t.rows)
            for (const QVariant& v : row) s << v;
    }
    return out;
}

std::vector<MemoryTable> fromAnswer(const QByteArray& answer) {
    if (answer.startsWith('E')) fail(QString::fromUtf8(answer.mid(1)));
    QDataStream s(answer.mid(1));
    quint32 count = 0;
    s >> count;
    std::vector<MemoryTable> out(count);
    for (MemoryTable& t : out) {
        quint32 types = 0;
        s >> t.name >> t.columns >> types;
        for (quint32 i = 0; i < types; ++i) {
            qint32 ty = 0;
            s >> ty;
            t.types.push_back(static_cast<dao::FieldType>(ty));
        }
        quint64 rows = 0;
        s >> rows;
        t.rows.resize(rows);
        for (auto& row : t.rows) {
            row.resize(static_cast<size_t>(t.columns.size()));
            for (QVariant& v : row) s >> v;
        }
    }
    if (s.status() != QDataStream::Ok) fail(damaged(QStringLiteral("чтение файла прервано")));
    return out;
}

// In the child: reads, writes the answer to `fd`, never returns to the caller's code.
void runReader(const QString& path, const QStringList& names, int fd) {
    // libmdb's complaints about a damaged file are no news for the user's terminal.
    const int devnull = ::open("/dev/null", O_WRONLY);
    if (devnull >= 0) ::dup2(devnull, 2);
    // A damaged chain of long values must not eat the machine's memory.
    const rlim_t cap = 4ULL * 1024 * 1024 * 1024;
    const rlimit limit{cap, cap};
    ::setrlimit(RLIMIT_AS, &limit);
    QByteArray answer;
    try {
        answer = answerOf(readInProcess(path, names));
    } catch (const dao::Error& e) {
        answer = "E" + e.message().toUtf8();
    } catch (...) {
        answer = "E" + damaged(QStringLiteral("файл не читается")).toUtf8();
    }
    const char* at = answer.constData();
    qsizetype left = answer.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, at, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ::_exit(1);
        at += n;
        left -= n;
    }
    ::_exit(0);
}

// Everything the child writes, until it closes its end; false when `limit` runs out first.
bool readAll(int fd, QByteArray& out, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    char buffer[65536];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        out.append(buffer, n);
    }
}

}  // namespace

JetKind JetKindOf(const QByteArray& head) {
    if (head.size() < 0x15 || head[0] != 0) return JetKind::None;
    const QByteArray engine = head.mid(4, 15);
    if (engine == "Standard ACE DB") return JetKind::Newer;
    if (engine != "Standard Jet DB") return JetKind::None;
    switch (static_cast<quint8>(head[0x14])) {
        case 0:
            return JetKind::Jet3;
        case 1:
            return JetKind::Jet4;
        default:
            return JetKind::Newer;
    }
}

std::vector<MemoryTable> ReadJetTables(const QString& path, const QStringList& names) {
    // A sound file of a few megabytes reads in well under a second.
    const qint64 megabytes = QFileInfo(path).size() / (1024 * 1024);
    return ReadJetTables(path, names, std::chrono::milliseconds(30000 + 2000 * megabytes));
}

std::vector<MemoryTable> ReadJetTables(const QString& path, const QStringList& names,
                                       std::chrono::milliseconds limit) {
    // libmdb trusts what it reads: on a damaged file it may loop for ever or crash. The
    // reading runs in a child process of its own, so such a file costs a message only.
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
        fail(QStringLiteral("Файл не удаётся прочитать: нет ресурсов системы."));
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        fail(QStringLiteral("Файл не удаётся прочитать: нет ресурсов системы."));
    }
    if (child == 0) {
        ::close(pipeEnds[0]);
        runReader(path, names, pipeEnds[1]);
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    QByteArray answer;
    const bool whole = readAll(pipeEnds[0], answer, limit);
    ::close(pipeEnds[0]);
    if (!whole) ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!whole || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || answer.isEmpty())
        fail(damaged(QStringLiteral("чтение файла прервано")));
    return fromAnswer(answer);
}

}  // namespace exchange
