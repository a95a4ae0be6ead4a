// The other file opened and checked before the merge reads it.

#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "dao/Statement.h"
#include "exchange/Export.h"
#include "exchange/JetFile.h"
#include "exchange/Merge.h"
#include "exchange/MergeJobMatch.h"
#include "exchange/MergeValues.h"

namespace exchange {

namespace {

using merging::ColumnSet;
using merging::kJobHeader;

bool sameFile(const QString& a, const QString& b) {
    struct stat sa {
    }, sb{};
    if (::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
        ::stat(QFile::encodeName(b).constData(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

bool startsWithJournalHeader(const QString& journal) {
    static const QByteArray magic = QByteArray::fromHex("d9d505f920a163d7");
    QFile f(journal);
    return f.open(QIODevice::ReadOnly) && f.read(magic.size()) == magic;
}

// The source's connection, and the private copy it reads when it reads one; the
// copy goes after the connection.
struct SourceHolder {
    std::unique_ptr<QTemporaryDir> dir;
    std::shared_ptr<dao::Database> db;
    ~SourceHolder() {
        if (db) db->Close();
    }
};

[[noreturn]] void refuse(const QString& why, const QString& path) {
    throw MergeRefused(why + QStringLiteral("\r\n(") + path + QLatin1Char(')'));
}

void requireColumns(MergeSource& db, const QString& table, const QStringList& columns,
                    const QString& path) {
    const ColumnSet have(db, table);
    if (have.empty())
        refuse(QStringLiteral("В файле нет таблицы %1: это не база данных программы.").arg(table),
               path);
    for (const QString& c : columns)
        if (!have.has(c))
            refuse(QStringLiteral("В таблице %1 файла нет поля %2: это не база данных программы.")
                       .arg(table, c),
                   path);
}

std::shared_ptr<dao::Database> openOwnFormat(const QString& path) {
    // A journal left by a writer that did not finish: the file alone is not what that
    // program last stored, and reading it would need the journal rolled back into it.
    if (startsWithJournalHeader(path + QStringLiteral("-journal")))
        refuse(
            QStringLiteral(
                "Файл не был правильно закрыт другой программой: рядом с ним остался журнал её "
                "незавершённой записи (%1). Откройте и закройте этот файл в программе, которая "
                "с ним работала, или восстановите его из резервной копии, и повторите добавление.")
                .arg(QFileInfo(path).fileName() + QStringLiteral("-journal")),
            path);

    auto holder = std::make_shared<SourceHolder>();
    try {
        QString readFrom = path;
        // Changes the other program kept in its -wal file belong to the file, but reading
        // them in place would leave index files beside it: a private copy is read instead.
        if (QFileInfo(path + QStringLiteral("-wal")).size() > 0) {
            const QString parent = PrivateTempParent();
            if (parent.isEmpty())
                refuse(
                    QStringLiteral("Нет временной папки, в которой можно прочитать копию файла."),
                    path);
            holder->dir =
                std::make_unique<QTemporaryDir>(parent + QStringLiteral("/korvanta-merge-XXXXXX"));
            readFrom = holder->dir->filePath(QStringLiteral("source.db"));
            if (!holder->dir->isValid() || !QFile::copy(path, readFrom) ||
                !QFile::copy(path + QStringLiteral("-wal"), readFrom + QStringLiteral("-wal")))
                refuse(QStringLiteral("Не удалось сделать временную копию файла для чтения."),
                       path);
            QFile::setPermissions(readFrom, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            QFile::setPermissions(readFrom + QStringLiteral("-wal"),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            holder->db = dao::Database::Open(readFrom, dao::Database::Mode::ReadWrite);
        } else {
            holder->db = dao::Database::Open(path, dao::Database::Mode::Immutable);
        }
        // The check reads every page, and the merge reads the tables after it: with room
        // for the whole file (up to 64 MiB) each page comes from the disk once.
        holder->db->Execute(QStringLiteral("PRAGMA cache_size=-65536"));
        dao::Statement check(*holder->db, QStringLiteral("PRAGMA quick_check(1)"));
        if (!check.Step() || check.Value(0).toString() != QLatin1String("ok"))
            refuse(QStringLiteral("Файл базы данных повреждён."), path);
    } catch (const MergeRefused&) {
        throw;
    } catch (const dao::Error& e) {
        refuse(QStringLiteral("Базу данных не удаётся прочитать: %1").arg(e.message()), path);
    }
    // The copy read, when there is one, goes with the connection.
    return std::shared_ptr<dao::Database>(holder, holder->db.get());
}

// The tables the merge reads; an old engine's file is read whole before anything is
// written, so a damaged one is refused with nothing merged.
const QStringList kSourceTables = {"Config", "Men",  "Stancia", "Agregat", "Type",    "Vectors",
                                   "Gruz",   "Mode", "Chuv",    "Speed",   "LowFreq", "HighFreq"};

std::unique_ptr<MergeSource> openJetSource(const QString& path) {
    try {
        return MemorySource(ReadJetTables(path, kSourceTables));
    } catch (const dao::Error& e) {
        refuse(e.message(), path);
    }
}

}  // namespace

std::unique_ptr<MergeSource> OpenMergeSource(const QString& path, const QString& ownPath) {
    if (path.isEmpty() || !QFileInfo(path).isFile())
        refuse(QStringLiteral("Файл не найден."), path);
    if (sameFile(path, ownPath))
        refuse(QStringLiteral("Это файл базы данных, с которой работает программа: его работы "
                              "уже в списке. Выберите файл другой базы данных."),
               path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        refuse(QStringLiteral("Файл не удаётся прочитать: %1").arg(file.errorString()), path);
    const QByteArray head = file.read(32);
    file.close();
    std::unique_ptr<MergeSource> source;
    if (JetKindOf(head) != JetKind::None) {
        source = openJetSource(path);
    } else if (!head.startsWith(QByteArrayLiteral("SQLite format 3"))) {
        refuse(QStringLiteral("Файл не является базой данных программы."), path);
    } else {
        source = DatabaseSource(openOwnFormat(path));
    }
    requireColumns(*source, "Config", kJobHeader, path);
    for (const char* book : {"Men", "Stancia", "Agregat", "Type"})
        requireColumns(*source, QLatin1String(book), {"Code", "Name"}, path);
    return source;
}

}  // namespace exchange
