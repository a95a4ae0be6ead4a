// Source files as other programs leave them: in either journal mode, with changes still
// in a -wal file, after a crash with a journal beside them, with texts longer than
// this program's fields. The source and its folder are left exactly as they were.

#include <QDir>

#include "MergeFixture.h"

namespace {

const JobHeaderRow kPusk = {"Рязанская ГРЭС", "ТГ-3", "К-300-240", "Иванов", "Пуск после ремонта"};
const JobHeaderRow kBalance = {"Каширская ГРЭС", "ТГ-4", "К-300-240", "Петров", "Балансировка"};

struct SourceCase {
    const char* name;
    // Makes the source in `folder` from a finished source file `base` (jobs kPusk and
    // kBalance with data); returns the path chosen.
    std::function<QString(const QString& base, const QString& folder)> make;
    int added;             // jobs added; -1: the file is refused
    const char* says;      // a piece of the message
    QStringList remarks;   // jobs that must have arrived
};

std::ostream& operator<<(std::ostream& os, const SourceCase& c) { return os << c.name; }

void exec(SQLite::Database& db, const QString& sql) { db.exec(sql.toStdString()); }

QString copied(const QString& base, const QString& folder) {
    const QString p = folder + "/источник.mdb";
    QFile::copy(base, p);
    return p;
}

// Another program still has the file open in WAL mode: rows of its last transactions
// are only in the -wal file. The pair is copied as it lies on the disk.
QString withRowsInWal(const QString& base, const QString& folder) {
    SQLite::Database db(base.toStdString(), SQLite::OPEN_READWRITE);
    exec(db, "PRAGMA journal_mode=WAL");
    exec(db, "PRAGMA wal_autocheckpoint=0");
    exec(db, "INSERT INTO Config (Remark, Men, Stancia, Agregat, Type, Date) "
             "SELECT Remark || ' (из журнала)', Men, Stancia, Agregat, Type, Date FROM Config");
    const QString p = folder + "/источник.mdb";
    QFile::copy(base, p);
    QFile::copy(base + "-wal", p + "-wal");
    return p;
}

QString walClosed(const QString& base, const QString& folder) {
    {
        SQLite::Database db(base.toStdString(), SQLite::OPEN_READWRITE);
        exec(db, "PRAGMA journal_mode=WAL");
    }
    return copied(base, folder);
}

// Another program was killed in the middle of a transaction: its journal stays.
QString withHotJournal(const QString& base, const QString& folder) {
    SQLite::Database db(base.toStdString(), SQLite::OPEN_READWRITE);
    exec(db, "PRAGMA cache_size=1");
    exec(db, "BEGIN");
    exec(db, "UPDATE Vectors SET A1 = A1 + 1");
    exec(db, "UPDATE Config SET Remark = 'наполовину'");
    const QString p = folder + "/источник.mdb";
    QFile::copy(base, p);
    QFile::copy(base + "-journal", p + "-journal");
    exec(db, "ROLLBACK");
    return p;
}

QString withLongTexts(const QString& base, const QString& folder) {
    SQLite::Database db(base.toStdString(), SQLite::OPEN_READWRITE);
    // The engine itself keeps no sizes: another program may store any length.
    exec(db, "INSERT INTO Config (Remark, Men, Stancia, Agregat, Type, Date) "
             "SELECT 'Длинное описание ' || replace(hex(zeroblob(499)), '00', 'ж'), Men, Stancia, Agregat, Type, "
             "'2026-10-01' FROM Config LIMIT 1");
    exec(db, "INSERT INTO Config (Remark, Men, Stancia, Agregat, Type, Date, Name1) "
             "SELECT 'Длинное имя точки', Men, Stancia, Agregat, Type, '2026-10-02', "
             "replace(hex(zeroblob(100)), '00', 'т') FROM Config LIMIT 1");
    return copied(base, folder);
}

const SourceCase kSources[] = {
    {"RollbackJournal", copied, 2, "Успешно добавлено 2 новых работ.", {"Пуск после ремонта", "Балансировка"}},
    {"WalClosedCleanly", walClosed, 2, "Успешно добавлено 2 новых работ.", {"Балансировка"}},
    {"WalWithRowsOnlyInItsJournal", withRowsInWal, 4, "Просмотрено 4 работ.",
     {"Пуск после ремонта (из журнала)", "Балансировка (из журнала)"}},
    {"HotJournalAfterACrash", withHotJournal, -1, "не был правильно закрыт другой программой", {}},
    {"TextsLongerThanTheFields", withLongTexts, 2,
     "Не удалось добавить работ: 2. Первая из них — «Длинное описание жжжжжжжжжжжжжжжжжжжжжжж…»: Описание работы: "
     "текст слишком длинный — 516 символов, а поле вмещает 255 символов. Сократите текст.",
     {"Пуск после ремонта", "Балансировка"}},
};

class MergeSourceFileTest : public MergeFixture, public ::testing::WithParamInterface<SourceCase> {};

QMap<QString, QByteArray> folderImage(const QString& folder) {
    QMap<QString, QByteArray> files;
    for (const QFileInfo& fi : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden)) {
        QFile f(fi.filePath());
        files.insert(fi.fileName(), f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray());
    }
    return files;
}

TEST_P(MergeSourceFileTest, ReadsWhatTheFileHoldsAndLeavesItsFolderAlone) {
    const SourceCase& c = GetParam();
    const QString base = makeSource("base.mdb");
    fillJob(addJobRow(kPusk, base), 1, base);
    fillJob(addJobRow(kBalance, base), 2, base);
    QDir(dir_.path()).mkdir("источники");
    const QString path = c.make(base, dir_.file("источники"));
    const auto folder = folderImage(dir_.file("источники"));
    const QByteArray target = bytesOf(dir_.dbPath());

    QString message;
    try {
        message = exchange::MergeMessage(merge(path));
    } catch (const dao::Error& e) {
        message = e.message();
    }
    EXPECT_TRUE(message.contains(QString::fromUtf8(c.says))) << message.toStdString();
    EXPECT_EQ(folderImage(dir_.file("источники")), folder) << "no file beside the source was made or changed";
    if (c.added < 0) {
        EXPECT_EQ(bytesOf(dir_.dbPath()), target);
        return;
    }
    openTarget();
    for (const QString& r : c.remarks) EXPECT_EQ(keysOf(r).size(), 1u) << r.toStdString();
    EXPECT_EQ(count("SELECT count(*) FROM Config WHERE length(Remark) > 255 OR length(Name1) > 50"), 0);
}

INSTANTIATE_TEST_SUITE_P(Sources, MergeSourceFileTest, ::testing::ValuesIn(kSources),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
