// The database file at start-up: files that are not a sound database of this program
// are refused with a Russian message and left byte for byte; a sound one is compacted
// in place, staying the same file, and survives a kill at any moment.
#include <SQLiteCpp/SQLiteCpp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QThread>
#include <functional>

#include "FrameFixture.h"
#include "exchange/Merge.h"
#include "frame/frmList.h"

namespace {

QByteArray digest(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// What the database holds, whatever pages it lies in: every row of every table.
QByteArray contentDigest(const QString& path) {
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
    QCryptographicHash h(QCryptographicHash::Sha256);
    SQLite::Statement tables(db, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name");
    while (tables.executeStep()) {
        const std::string name = tables.getColumn(0).getString();
        h.addData(QByteArray::fromStdString(name));
        SQLite::Statement rows(db, "SELECT * FROM [" + name + "] ORDER BY rowid");
        while (rows.executeStep())
            for (int i = 0; i < rows.getColumnCount(); ++i) {
                const SQLite::Column c = rows.getColumn(i);
                h.addData(QByteArray(static_cast<const char*>(c.getBlob()), c.getBytes()));
                h.addData(QByteArray::number(c.getType()));
            }
    }
    return h.result();
}

QString integrity(const QString& path) {
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);  // rolls back a hot journal
    SQLite::Statement st(db, "PRAGMA integrity_check");
    return st.executeStep() ? QString::fromStdString(st.getColumn(0).getString()) : QString();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile::remove(path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A user who is not the superuser: the process's effective ids for as long as it lives.
class AsNobody {
public:
    AsNobody() {
        ok_ = ::setegid(65534) == 0 && ::seteuid(65534) == 0;
    }
    ~AsNobody() {
        if (::seteuid(0) != 0 || ::setegid(0) != 0) std::abort();
    }
    bool ok() const { return ok_; }

private:
    bool ok_ = false;
};

class DatabaseFileTest : public FrameFixture {
protected:
    // Fills the file with ten thousand vector rows and frees most of them again, so
    // that a compaction has work to do.
    int fillAndThin(const QString& path) {
        const int key = addJob("Большая работа");
        auto db = dao::Database::Open(path);
        dao::Database::Transaction t(*db);
        for (int n = 1; n <= 10000; ++n)
            db->Execute("INSERT INTO Vectors (N, A1, F1, Direction, Key) VALUES (?, ?, ?, 1, ?)",
                        {n, 0.25 * n, n % 360, key});
        t.commit();
        db->Execute("DELETE FROM Vectors WHERE N % 4 <> 0");
        db->Close();
        return key;
    }
};

// --- Files that are refused ------------------------------------------------------

struct BadFile {
    const char* name;
    // Spoils the program's folder; what it returns is held while the program starts.
    std::function<std::shared_ptr<void>(testsupport::ProgramDir&)> spoil;
    const char* says;  // a piece of the message
    bool asAnotherUser = false;
};

class RefusedFile : public DatabaseFileTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(RefusedFile, GetsARussianMessageAndStaysByteForByte) {
    const BadFile& c = GetParam();
    const std::shared_ptr<void> held = c.spoil(dir_);
    const QByteArray before = digest(dir_.dbPath());
    bool started = true;
    if (c.asAnotherUser && ::geteuid() == 0) {
        // The superuser may write any folder; the refusal is for everybody else.
        ASSERT_EQ(::chown(QFile::encodeName(dir_.dbPath()).constData(), 65534, 65534), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(dir_.path()).constData(), 0555), 0);
        AsNobody nobody;
        ASSERT_TRUE(nobody.ok());
        started = frame::StartProgram();
    } else {
        started = frame::StartProgram();
    }
    ::chmod(QFile::encodeName(dir_.path()).constData(), 0700);
    EXPECT_FALSE(started);
    EXPECT_EQ(gDB, nullptr);
    EXPECT_EQ(digest(dir_.dbPath()), before) << "the file is left as it was";
    EXPECT_FALSE(QFileInfo::exists(dir_.file("Temp.mdb")));
    EXPECT_FALSE(QFileInfo::exists(dir_.dbPath() + "-journal"));
    const auto boxes = user_->calls(forms::ScriptedInteraction::Kind::MessageBox);
    ASSERT_FALSE(boxes.isEmpty());
    const QString text = boxes.last().text;
    EXPECT_TRUE(text.contains(QString::fromUtf8(c.says))) << text.toStdString();
    EXPECT_GE(text.front().unicode(), 0x0400) << "opens in Russian: " << text.toStdString();
    EXPECT_LE(text.front().unicode(), 0x04FF) << text.toStdString();
    static const QRegularExpression sql(R"(\b(SELECT|PRAGMA|VACUUM|UPDATE|INSERT|DELETE)\b)");
    EXPECT_FALSE(sql.match(text).hasMatch()) << "no SQL for the user: " << text.toStdString();
    EXPECT_EQ(boxes.last().flags & 0x70, forms::vbCritical);
}

std::shared_ptr<void> nothingHeld() { return nullptr; }

INSTANTIATE_TEST_SUITE_P(
    Files, RefusedFile,
    ::testing::Values(
        BadFile{"ZeroLength",
                [](testsupport::ProgramDir& d) {
                    writeFile(d.dbPath(), {});
                    return nothingHeld();
                },
                "пуст"},
        BadFile{"RandomBytes",
                [](testsupport::ProgramDir& d) {
                    QByteArray junk(8192, '\0');
                    for (char& b : junk) b = static_cast<char>(QRandomGenerator::global()->bounded(256));
                    writeFile(d.dbPath(), junk);
                    return nothingHeld();
                },
                "не является базой данных"},
        BadFile{"Truncated",
                [](testsupport::ProgramDir& d) {
                    QFile f(d.dbPath());
                    f.resize(f.size() / 2);
                    return nothingHeld();
                },
                "повреждён"},
        BadFile{"OldEngineFormat",
                [](testsupport::ProgramDir& d) {
                    QByteArray old(4096, '\0');
                    old.replace(0, 20, QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20));
                    writeFile(d.dbPath(), old);
                    return nothingHeld();
                },
                "в списке работ нажмите «Добавить», выбрав старый файл"},
        BadFile{"TablesMissing",
                [](testsupport::ProgramDir& d) {
                    QFile::remove(d.dbPath());
                    SQLite::Database other(d.dbPath().toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
                    other.exec("CREATE TABLE Config (Key INTEGER PRIMARY KEY, Remark TEXT)");
                    other.exec("CREATE TABLE Notes (Text TEXT)");
                    return nothingHeld();
                },
                "нет таблиц Men, Stancia"},
        BadFile{"NoWritePermission",
                [](testsupport::ProgramDir& d) {
                    QFile::setPermissions(d.dbPath(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
                    return nothingHeld();
                },
                "только для чтения"},
        BadFile{"FolderNotWritable",
                [](testsupport::ProgramDir& d) {
                    QFile::setPermissions(d.dbPath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                          QFile::ReadOther);
                    return nothingHeld();
                },
                "недоступна для записи", true},
        BadFile{"LockedByAnotherProgram",
                [](testsupport::ProgramDir& d) {
                    auto other = std::make_shared<SQLite::Database>(d.dbPath().toStdString(), SQLite::OPEN_READWRITE);
                    other->exec("BEGIN EXCLUSIVE");
                    other->exec("UPDATE Version SET Version = Version");
                    return std::shared_ptr<void>(other);
                },
                "занята другой программой"}),
    [](const auto& i) { return std::string(i.param.name); });

// --- A sound file stays the same file ------------------------------------------------

TEST_F(DatabaseFileTest, CompactionKeepsTheFileBehindALinkWithItsOwnerAndMode) {
    // The real file lies elsewhere; the program's folder holds a link to it.
    QTemporaryDir shared;
    const QString real = shared.filePath("Общая.mdb");
    ASSERT_TRUE(QFile::rename(dir_.dbPath(), real));
    ASSERT_TRUE(QFile::link(real, dir_.dbPath()));
    QFile::setPermissions(shared.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                             QFile::WriteOther | QFile::ExeOther);
    fillAndThin(real);
    // Another owner (where we may give one), and permission bits other than the usual ones.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(QFile::encodeName(real).constData(), 65534, 65534), 0);
    }
    ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), 0660), 0);
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &before), 0);
    const QByteArray content = contentDigest(real);

    ASSERT_TRUE(frame::StartProgram());
    frame::CloseDatabase();

    EXPECT_EQ(QFileInfo(dir_.dbPath()).symLinkTarget(), QFileInfo(real).absoluteFilePath()) << "still a link";
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the same file, not a copy";
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_LT(after.st_size, before.st_size) << "compacted";
    EXPECT_EQ(contentDigest(real), content);
    for (const char* beside : {"-journal", "-wal", "-shm"}) {
        EXPECT_FALSE(QFileInfo::exists(real + beside)) << beside;
        EXPECT_FALSE(QFileInfo::exists(dir_.dbPath() + beside)) << beside;
    }
}

// The compaction begun with the process hands the file over once the compacted copy is
// on the disk, and folds it in while the program already writes: nothing is lost, and
// the closed file is one file again, with its own journal as other programs expect.
TEST_F(DatabaseFileTest, EarlyCompactionFoldsInBesideTheProgramsWrites) {
    const int key = fillAndThin(dir_.dbPath());
    const qint64 size = QFileInfo(dir_.dbPath()).size();

    ASSERT_TRUE(frame::BeginCompaction());
    ASSERT_TRUE(frame::StartProgram()) << user_->last().text.toStdString();
    for (int n = 1; n <= 50; ++n)
        gDB->Execute("INSERT INTO Vectors (N, A1, F1, Direction, Key) VALUES (?, 1, 1, 1, ?)",
                     {20000 + n, key});
    frame::CloseDatabase();
    frame::ReleaseSingleInstance();

    EXPECT_LT(QFileInfo(dir_.dbPath()).size(), size) << "compacted";
    EXPECT_EQ(integrity(dir_.dbPath()), "ok");
    SQLite::Database db(dir_.dbPath().toStdString(), SQLite::OPEN_READONLY);
    EXPECT_EQ(db.execAndGet("SELECT count(*) FROM Vectors").getInt(), 2500 + 50);
    EXPECT_EQ(db.execAndGet("PRAGMA journal_mode").getString(), "delete");
    for (const char* beside : {"-journal", "-wal", "-shm"})
        EXPECT_FALSE(QFileInfo::exists(dir_.dbPath() + beside)) << beside;
}

// --- The file alone holds the session's work ------------------------------------------

// Engineers copy the file while the program runs, to take it to another machine and add
// its jobs there («Добавить»): the copy made a second after the work was saved has it.
TEST_F(DatabaseFileTest, ACopyOfTheFileAloneMadeWhileTheProgramRunsHoldsTheSavedWork) {
    const int key = addJob("Пуск блока 3");
    ASSERT_TRUE(frame::BeginCompaction());
    ASSERT_TRUE(frame::StartProgram()) << user_->last().text.toStdString();
    for (int n = 1; n <= 40; ++n)
        gDB->Execute("INSERT INTO Vectors (N, A1, F1, Direction, Key) VALUES (?, ?, ?, 1, ?)",
                     {n, 1.5 * n, n * 7 % 360, key});
    gDB->Execute("UPDATE Config SET Remark = 'Пуск блока 3, после балансировки' WHERE Key = ?", {key});
    // The program idles for a second, as a user who turns to the file manager.
    QElapsedTimer idle;
    idle.start();
    while (idle.elapsed() < 1000) QApplication::processEvents(QEventLoop::AllEvents, 50);

    QTemporaryDir stick;
    const QString copy = stick.filePath("Korvanta.mdb");
    ASSERT_TRUE(QFile::copy(dir_.dbPath(), copy));
    EXPECT_EQ(integrity(copy), "ok");
    {
        SQLite::Database db(copy.toStdString(), SQLite::OPEN_READONLY);
        EXPECT_EQ(db.execAndGet("SELECT count(*) FROM Vectors WHERE Key = " + std::to_string(key)).getInt(), 40);
    }
    // On the other machine the copy's job is added to that machine's file.
    testsupport::ProgramDir other;
    auto target = dao::Database::Open(other.dbPath());
    const exchange::MergeResult added = exchange::MergeDatabase(copy, *target);
    EXPECT_EQ(added.added, 1) << exchange::MergeMessage(added).toStdString();
    EXPECT_EQ(target->Scalar("SELECT Remark FROM Config").toString(), "Пуск блока 3, после балансировки");
    EXPECT_EQ(target->Scalar("SELECT count(*) FROM Vectors").toInt(), 40);
    target->Close();

    // The program's own file is one file again once it ends.
    frame::CloseDatabase();
    frame::ReleaseSingleInstance();
    EXPECT_EQ(integrity(dir_.dbPath()), "ok");
    for (const char* beside : {"-journal", "-wal", "-shm"})
        EXPECT_FALSE(QFileInfo::exists(dir_.dbPath() + beside)) << beside;
}

// --- Too little free space for the compaction ----------------------------------------

// A small file system of its own, mounted for the test and gone afterwards.
class SmallDisk {
public:
    explicit SmallDisk(qint64 bytes) {
        if (::geteuid() != 0) {
            why_ = "mounting a small file system needs the superuser";
            return;
        }
        const QByteArray at = QFile::encodeName(dir_.path());
        const QByteArray size = "size=" + QByteArray::number(bytes);
        if (QProcess::execute("mount", {"-t", "tmpfs", "-o", QString::fromLatin1(size), "tmpfs",
                                        dir_.path()}) != 0)
            why_ = "this machine does not let the test mount a file system";
        else
            mounted_ = true;
    }
    ~SmallDisk() {
        // Lazily, should anything still hold a file there.
        if (mounted_) QProcess::execute("umount", {"-l", dir_.path()});
    }
    bool ok() const { return mounted_; }
    const char* why() const { return why_; }
    QString file(const QString& name) const { return dir_.filePath(name); }
    QString path() const { return dir_.path(); }

    // Fills the disk until `leave` bytes are free.
    void fill(qint64 leave) {
        QFile f(file("filler"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QStorageInfo disk(path());
        const qint64 free = disk.bytesAvailable();
        ASSERT_GT(free, leave);
        f.write(QByteArray(free - leave, 'x'));
        f.close();
        ASSERT_LE(QStorageInfo(path()).bytesAvailable(), leave + 8192);
    }

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
    const char* why_ = "";
};

TEST_F(DatabaseFileTest, WithoutSpaceForTheCompactionStartsOnTheFileAsItWas) {
    fillAndThin(dir_.dbPath());
    const qint64 size = QFileInfo(dir_.dbPath()).size();
    SmallDisk disk(size + (1 << 20));
    if (!disk.ok()) GTEST_SKIP() << disk.why();
    const QString db = disk.file("Korvanta.mdb");
    ASSERT_TRUE(QFile::copy(dir_.dbPath(), db));
    // Room for the journal of a small write, far from the file's size.
    disk.fill(64 << 10);
    const QByteArray content = contentDigest(db);
    frame::SetProgramFolder(disk.path());

    ASSERT_TRUE(frame::StartProgram()) << user_->last().text.toStdString();
    EXPECT_NE(forms::existing<frmList>(), nullptr);
    EXPECT_EQ(gDB->Scalar("SELECT Version FROM Version").toString(), frame::VersionText());
    const auto boxes = user_->calls(forms::ScriptedInteraction::Kind::MessageBox);
    ASSERT_EQ(boxes.size(), 1) << "said once";
    const QString text = boxes.front().text;
    EXPECT_TRUE(text.contains("не сжат")) << text.toStdString();
    EXPECT_TRUE(text.contains("не хватает места")) << text.toStdString();
    EXPECT_TRUE(text.contains(QDir::toNativeSeparators(db))) << text.toStdString();
    EXPECT_FALSE(text.contains("VACUUM", Qt::CaseInsensitive)) << text.toStdString();
    // Well below a megabyte free: said in kilobytes, not as «0,1 МБ».
    static const QRegularExpression freeKb(R"(свободно \d+ КБ)");
    EXPECT_TRUE(freeKb.match(text).hasMatch()) << text.toStdString();
    EXPECT_FALSE(text.contains("disk is full")) << text.toStdString();
    EXPECT_EQ(boxes.front().flags & 0x70, forms::vbExclamation);
    frame::CloseDatabase();
    frame::ReleaseSingleInstance();

    EXPECT_EQ(QFileInfo(db).size(), size) << "not compacted";
    EXPECT_EQ(integrity(db), "ok");
    EXPECT_EQ(contentDigest(db), content);
    EXPECT_FALSE(QFileInfo::exists(db + "-journal"));
}

// The compacted copy is made in the temporary folder: when that one is full, the message
// names it and its own free space, and the program leaves nothing there.
TEST_F(DatabaseFileTest, WithTheTemporaryFolderFullTheMessageNamesItAndNothingStaysThere) {
    fillAndThin(dir_.dbPath());
    const QByteArray content = contentDigest(dir_.dbPath());
    SmallDisk temp(256 << 10);
    if (!temp.ok()) GTEST_SKIP() << temp.why();
    temp.fill(16 << 10);
    const QString folder = QDir(temp.path()).canonicalPath();
    const QByteArray savedTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(folder));
    const bool started = frame::StartProgram();
    const auto boxes = user_->calls(forms::ScriptedInteraction::Kind::MessageBox);
    frame::CloseDatabase();
    frame::ReleaseSingleInstance();
    qputenv("TMPDIR", savedTemp);

    ASSERT_TRUE(started);
    ASSERT_EQ(boxes.size(), 1) << "said once";
    const QString text = boxes.front().text;
    EXPECT_TRUE(text.contains("не сжат")) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("в папке временных файлов %1 не хватает места").arg(folder)))
        << text.toStdString();
    static const QRegularExpression freeKb(R"(свободно (\d+) КБ)");
    const auto free = freeKb.match(text);
    ASSERT_TRUE(free.hasMatch()) << text.toStdString();
    EXPECT_LE(free.captured(1).toInt(), 24) << "the temporary folder's own free space: " << text.toStdString();
    EXPECT_FALSE(text.contains("disk is full")) << text.toStdString();
    EXPECT_EQ(QDir(folder).entryList({"korvanta-*"}, QDir::Files | QDir::Hidden | QDir::System), QStringList())
        << "nothing of the program's stays in the temporary folder";
    EXPECT_EQ(contentDigest(dir_.dbPath()), content);
}

// --- A kill at any moment of the compaction ----------------------------------------

// Run by the test below in a child process: compacts the file named by the
// environment over and over until it is killed.
TEST_F(DatabaseFileTest, CompactsUntilKilled) {
    const QString path = qEnvironmentVariable("KORVANTA_COMPACT_UNTIL_KILLED");
    if (path.isEmpty()) {
        GTEST_SKIP() << "only as the child of KillDuringCompactionLeavesTheDataWhole";
    }
    frame::SetProgramFolder(QFileInfo(path).absolutePath());
    gDBPath = path;
    QFile ready(path + ".ready");
    for (;;) {
        frame::CompactDatabase();
        if (!ready.exists() && ready.open(QIODevice::WriteOnly)) ready.close();
    }
}

TEST_F(DatabaseFileTest, KillDuringCompactionLeavesTheDataWhole) {
    fillAndThin(dir_.dbPath());
    const QByteArray content = contentDigest(dir_.dbPath());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KORVANTA_COMPACT_UNTIL_KILLED", dir_.dbPath());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    for (int run = 0; run < 12; ++run) {
        SCOPED_TRACE(run);
        QFile::remove(dir_.dbPath() + ".ready");
        QProcess child;
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=DatabaseFileTest.CompactsUntilKilled"});
        ASSERT_TRUE(child.waitForStarted());
        // Once a first compaction has ended the child is compacting again: kill it at a
        // random moment of that.
        while (!QFileInfo::exists(dir_.dbPath() + ".ready") && child.state() == QProcess::Running)
            QThread::msleep(1);
        ASSERT_EQ(child.state(), QProcess::Running) << child.readAllStandardOutput().toStdString();
        QThread::usleep(QRandomGenerator::global()->bounded(1000u, 60000u));
        child.kill();  // SIGKILL
        child.waitForFinished();
        EXPECT_EQ(integrity(dir_.dbPath()), "ok");
        EXPECT_EQ(contentDigest(dir_.dbPath()), content);
    }
    // And the next start works.
    ASSERT_TRUE(frame::StartProgram());
    EXPECT_EQ(gDB->Scalar("SELECT count(*) FROM Vectors").toInt(), 2500);
}

}  // namespace
