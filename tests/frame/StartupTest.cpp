/*
 * Starts the program inside the test process on a database in dir_ and checks what the start
 * leaves: the window that is up, the globals, the settings, the rows and the files beside the
 * database. A test first arranges the folder with jobs, scratch rows, a damaged file or a left
 * lock, then calls frame::StartProgram(); tests of the end also close the open form and ask
 * frame::ProgramEnded(). File digests taken before and after show whether a file was changed. The
 * tests with a second copy need a real process and are built only where KORVANTA_BINARY is
 * defined.
 */
#include <sys/stat.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <functional>

#include "FrameFixture.h"
#include "frame/frmList.h"
#include "frame/frmMain.h"

namespace {

// Hashes the whole content, so a change of a single byte shows. A file that cannot be opened gives
// an empty array, so a comparison means something only for a file that could be read.
QByteArray digest(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

using StartupTest = FrameFixture;

TEST_F(StartupTest, FirstStartShowsTheJobListAndEndsWithoutSettings) {
    ASSERT_TRUE(frame::StartProgram());
    // No last job is stored, so the start goes to the job list and builds no main window.
    EXPECT_NE(forms::existing<frmList>(), nullptr);
    EXPECT_EQ(forms::existing<frmMain>(), nullptr);
    EXPECT_FALSE(gStartLoaded) << "the splash closes when the list shows";
    EXPECT_EQ(gKey, 0);
    EXPECT_EQ(gFilterMen, "*");
    EXPECT_EQ(gDirectionName[6], "Неопределенное");
    EXPECT_EQ(gScaleSteps[11], 5000);
    EXPECT_FALSE(gParamName[26].isEmpty());
    EXPECT_DOUBLE_EQ(gMasValue, 1.0);
    // The start stamps the program's version into the database.
    EXPECT_EQ(gDB->Scalar("SELECT Version FROM Version").toString(), frame::VersionText());

    // With no job open, closing the list ends the program. It must store nothing, not even a zero
    // LastOpenWorkKey.
    forms::existing<frmList>()->close();
    EXPECT_TRUE(frame::ProgramEnded());
    EXPECT_EQ(gDB, nullptr) << "the database is closed";
    EXPECT_TRUE(storedKeys().isEmpty()) << storedKeys().join(",").toStdString();
}

TEST_F(StartupTest, LastJobReopensAndClosingTheMainWindowSavesIt) {
    const int key = addJob("Балансировка ротора");
    // Gives the Prirar table a row, so that the count of 0 at the end proves it was emptied.
    prepare("INSERT INTO Prirar (N, M) VALUES (1, 2)");
    settings::SaveLong(settings::kConfig, "LastOpenWorkKey", key);

    ASSERT_TRUE(frame::StartProgram());
    frmMain* main = forms::existing<frmMain>();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(forms::existing<frmList>(), nullptr);
    EXPECT_TRUE(gMainLoaded);
    EXPECT_EQ(main->windowTitle(), "Корванта " + frame::VersionText());
    EXPECT_EQ(gKey, key);
    EXPECT_EQ(gDirection, 1);
    EXPECT_EQ(gRemark, "Балансировка ротора");
    EXPECT_EQ(gStanciaName, "Рязанская ГРЭС");
    EXPECT_EQ(gPointOnCount, 8) << "a new job shows all eight points";

    main->close();
    EXPECT_TRUE(frame::ProgramEnded());
    EXPECT_FALSE(gMainLoaded);
    // The default -1 cannot be a saved key, so a setting that was never written is told apart from
    // a stored 0.
    EXPECT_EQ(settings::GetLong(settings::kConfig, "LastOpenWorkKey", -1), key);
    // The program has closed its own connection at its end, so the test opens another to look at
    // the file.
    auto db = dao::Database::Open(dir_.dbPath());
    EXPECT_EQ(db->Scalar("SELECT count(*) FROM Prirar").toInt(), 0) << "Prirar is emptied at the end";
}

TEST_F(StartupTest, ForecastRunningSavesTheOpenJobNotZero) {
    const int key = addJob("Прогноз");
    settings::SaveLong(settings::kConfig, "LastOpenWorkKey", key);
    ASSERT_TRUE(frame::StartProgram());
    // These three lines put the globals as they are during a forecast: the job's key is kept in
    // gSavedKey while gKey is 0. The copy has to come before the zero, and closing must then save
    // the kept key.
    gSavedKey = gKey;
    gKey = 0;
    gViewGruzLoaded = true;
    forms::existing<frmMain>()->close();
    EXPECT_EQ(settings::GetLong(settings::kConfig, "LastOpenWorkKey", -1), key);
}

struct LastKeyCase {
    // Used as the test's name suffix, so it must be unique and hold only letters, digits or
    // underscores.
    const char* name;
    const char* stored;
};

class MissingLastJob : public FrameFixture, public ::testing::WithParamInterface<LastKeyCase> {};

TEST_P(MissingLastJob, ShowsTheJobList) {
    // One job exists, so the list appears because the stored key is unusable and not because there
    // is nothing to open.
    addJob("Есть");
    settings::SaveSetting(settings::kConfig, "LastOpenWorkKey", GetParam().stored);
    ASSERT_TRUE(frame::StartProgram());
    EXPECT_NE(forms::existing<frmList>(), nullptr);
    EXPECT_EQ(forms::existing<frmMain>(), nullptr);
    EXPECT_EQ(gKey, 0);
}

// Three ways to have no job to open: a key without a row, zero, and text that is no number.
INSTANTIATE_TEST_SUITE_P(Keys, MissingLastJob,
                         ::testing::Values(LastKeyCase{"Deleted", "99"}, LastKeyCase{"Zero", "0"},
                                           LastKeyCase{"NotANumber", "abc"}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(StartupTest, CompactionReplacesTheFileAndKeepsEveryRow) {
    const int key = addJob("Сжатие");
    {
        auto db = dao::Database::Open(dir_.dbPath());
        // One transaction spares 2000 separate commits, each of which would write to disk.
        dao::Database::Transaction t(*db);
        for (int n = 1; n <= 2000; ++n)
            db->Execute("INSERT INTO Vectors (N, A1, Direction, Key) VALUES (?, 1.5, 1, ?)", {n, key});
        t.commit();
        // Rows 1 to 10 stay. The other 1990 leave free space inside the file, which does not
        // shrink until it is compacted.
        db->Execute("DELETE FROM Vectors WHERE N > 10");
        // Closed before the size is taken, so the start finds no other connection open on the
        // file.
        db->Close();
    }
    const qint64 before = QFileInfo(dir_.dbPath()).size();
    ASSERT_TRUE(frame::StartProgram());
    EXPECT_LT(QFileInfo(dir_.dbPath()).size(), before);
    EXPECT_FALSE(QFileInfo::exists(dir_.file("Temp.mdb")));
    EXPECT_EQ(gDB->Scalar("SELECT count(*) FROM Vectors").toInt(), 10);
    // A table this test never writes to must also come through the compaction complete.
    EXPECT_EQ(gDB->Scalar("SELECT count(*) FROM Bearning").toInt(), 38);
}

// A program killed while its forecast ran left the scratch rows of key 0.
class LeftScratchRows : public FrameFixture {
protected:
    // Key of the real job; its rows must outlive the removal of those with key 0.
    int key_ = 0;
    void SetUp() override {
        FrameFixture::SetUp();
        key_ = addJob("Балансировка");
        auto db = dao::Database::Open(dir_.dbPath());
        for (int n = 1; n <= 3; ++n) {
            // Every row is written twice, once for the job and once for key 0, which makes three
            // rows for each key in each table. A clean-up that removed too much would show as well
            // as one that removed too little.
            for (int k : {key_, 0}) {
                db->Execute(
                    "INSERT INTO Vectors (N, A1, F1, View, Direction, Key) VALUES (?, 10, 20, 1, "
                    "1, ?)",
                    {n, k});
                db->Execute("INSERT INTO Gruz (N, P, Massa, F, Key) VALUES (?, '1', 100, 30, ?)",
                            {n, k});
                db->Execute(
                    "INSERT INTO Chuv (N, P, A1, F1, Status, Direction, Key) VALUES (?, '1', 1, 2, "
                    "'Груз', 1, ?)",
                    {n, k});
            }
        }
        db->Close();
        // Makes the start reopen this job, so its own runs are loaded into rsVectors.
        settings::SaveLong(settings::kConfig, "LastOpenWorkKey", key_);
    }

    // Counts through gDB, so it works only after a start that succeeded. The table name is put
    // into the text because SQL parameters can stand for values but not for names; the key is
    // bound.
    int rows(const QString& table, int key) {
        return gDB->Scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE Key=?").arg(table), {key})
            .toInt();
    }
};

TEST_F(LeftScratchRows, AreRemovedAtStartAndTheJobKeepsItsOwn) {
    ASSERT_TRUE(frame::StartProgram());
    for (const char* t : {"Vectors", "Gruz", "Chuv"}) {
        EXPECT_EQ(rows(t, 0), 0) << t;
        EXPECT_EQ(rows(t, key_), 3) << t;
    }
    // Six rows were written to Vectors; three here means that those of key 0 are not among the
    // job's runs.
    EXPECT_EQ(rsVectors->RecordCount(), 3) << "the job shows its own runs";
}

TEST_F(LeftScratchRows, StayWhenTheStartUpsWritesFail) {
    // The version stamp fails: the start-up's writes are one, so nothing of them stays.
    prepare(
        "CREATE TRIGGER no_stamp BEFORE UPDATE ON Version BEGIN SELECT RAISE(ABORT, 'нет'); END");
    // The trigger aborts the update of Version, and that one failure must end the whole start.
    EXPECT_FALSE(frame::StartProgram());
    // The start has failed, so the rows are read through a connection of the test's own instead of
    // rows().
    auto db = dao::Database::Open(dir_.dbPath());
    // Three rows left in each table show that the removal was rolled back together with the failed
    // stamp.
    for (const char* t : {"Vectors", "Gruz", "Chuv"})
        EXPECT_EQ(db->Scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE Key=0").arg(t)).toInt(),
                  3)
            << t;
}

TEST_F(StartupTest, ATempMdbBesideTheDatabaseIsNeitherFatalNorTouched) {
    QFile junk(dir_.file("Temp.mdb"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // Plain text that is no database, so replacing, emptying or opening it for writing a copy
    // would change the digest.
    junk.write("somebody's own file");
    junk.close();
    const QByteArray before = digest(dir_.file("Temp.mdb"));
    EXPECT_TRUE(frame::StartProgram());
    EXPECT_EQ(digest(dir_.file("Temp.mdb")), before);
}

TEST_F(StartupTest, ATempMdbThatCannotBeRemovedIsNoObstacle) {
    // The compaction works in the file itself and needs no copy beside it.
    ASSERT_TRUE(QDir(dir_.path()).mkpath("Temp.mdb/inner"));
    EXPECT_TRUE(frame::StartProgram());
    EXPECT_TRUE(user_->calls(forms::ScriptedInteraction::Kind::MessageBox).isEmpty());
}

TEST_F(StartupTest, NonDatabaseFileEndsWithAMessageAndIsLeftAlone) {
    QFile::remove(dir_.dbPath());
    {
        // The inner block closes the file, so its bytes are on disk before the digest is taken.
        QFile f(dir_.dbPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Long enough to hold a header, but without one, so the content and not the length is what
        // must be refused.
        f.write(QByteArray(8192, 'z'));
    }
    const QByteArray before = digest(dir_.dbPath());
    EXPECT_FALSE(frame::StartProgram());
    EXPECT_EQ(digest(dir_.dbPath()), before);
    EXPECT_FALSE(QFileInfo::exists(dir_.file("Temp.mdb")));
    EXPECT_TRUE(user_->last().text.contains("Korvanta.mdb"));
}

TEST_F(StartupTest, MissingDatabaseEndsWithAMessageAndCreatesNothing) {
    QFile::remove(dir_.dbPath());
    EXPECT_FALSE(frame::StartProgram());
    // SQLite by default creates a file that is missing when it is opened; a failed start must not
    // leave such an empty database behind.
    EXPECT_FALSE(QFileInfo::exists(dir_.dbPath()));
    EXPECT_TRUE(user_->last().text.contains("не найден"));
}

TEST_F(StartupTest, WarnsWithTheExactTextsWhenThereIsNoPrinter) {
    // Has to come before the start, which looks for a printer.
    forms::simulateNoPrinter();
    ASSERT_TRUE(frame::StartProgram());
    const auto boxes = user_->calls(forms::ScriptedInteraction::Kind::MessageBox);
    ASSERT_FALSE(boxes.isEmpty());
    EXPECT_TRUE(boxes.last().text.startsWith("На Вашем компьютере не установлен ни один принтер."));
    EXPECT_EQ(boxes.last().title, "Внимание");
    // The mask keeps just the bits of the message's icon, so the choice of buttons does not affect
    // the check.
    EXPECT_EQ(boxes.last().flags & 0x70, forms::vbExclamation);
}

// A machine without a system printer still prints, to a PDF file: no warning, and the
// printer commands are not switched off.
TEST_F(StartupTest, NoWarningWhilePrintingToAFileIsPossible) {
    forms::clearPrinterOverride();
    // The case can be tested only where the system has no printer, so elsewhere the test is
    // skipped, not failed.
    if (forms::hasSystemPrinter()) GTEST_SKIP() << "this machine has a printer of its own";
    // Reopening a job brings up the main window, whose menu is checked below.
    settings::SaveLong(settings::kConfig, "LastOpenWorkKey", addJob("Балансировка ротора"));
    ASSERT_TRUE(frame::StartProgram());
    for (const auto& box : user_->calls(forms::ScriptedInteraction::Kind::MessageBox))
        EXPECT_FALSE(box.text.contains("принтер")) << box.text.toStdString();
    auto* main = forms::existing<frmMain>();
    ASSERT_NE(main, nullptr);
    // Print and preview follow the active window; the printer set-up is there at once.
    EXPECT_TRUE(main->mnuFilePrinter->isEnabled());
    EXPECT_FALSE(frame::NoPrinter());
}

struct LeftLock {
    const char* name;
    QByteArray content;
    // An empty set means that nobody may read or write the file.
    QFile::Permissions permissions;
};

class LeftLockFile : public FrameFixture, public ::testing::WithParamInterface<LeftLock> {};

TEST_P(LeftLockFile, DoesNotBlockAStart) {
    const QString path = dir_.file("Korvanta.lock");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(GetParam().content);
    }
    // Done after the writing, because with an empty set of permissions the file could no longer be
    // opened to fill it.
    QFile::setPermissions(path, GetParam().permissions);
    EXPECT_TRUE(frame::StartProgram());
    EXPECT_NE(forms::existing<frmList>(), nullptr);
}

constexpr QFile::Permissions kReadWrite = QFile::ReadOwner | QFile::WriteOwner;

// The left files differ in content and access, but the expected result is the same: the start
// succeeds and shows the job list.
INSTANTIATE_TEST_SUITE_P(
    Locks, LeftLockFile,
    ::testing::Values(LeftLock{"Empty", {}, kReadWrite},
                      LeftLock{"Garbage", QByteArray("\x01\xff\xfe not a lock at all\n\n\n"), kReadWrite},
                      // What a lock of a copy that is gone says: its process number, name and host.
                      LeftLock{"DeadProcess", QByteArray("2147483000\nkorvanta\nhost\n"), kReadWrite},
                      LeftLock{"Unreadable", QByteArray("123\n"), QFile::Permissions()}),
    [](const auto& i) { return std::string(i.param.name); });

// A lock file that is not a plain file is neither followed nor written: the program
// says which file is in the way and does not start.
struct OddLock {
    const char* name;
    // Puts the odd entry at the path lock. The link cases use victim: one points at it, the other
    // at a missing name in its folder.
    std::function<void(const QString& lock, const QString& victim)> make;
    // Part of the message that names the kind of entry found.
    const char* says;
};

class OddLockFile : public FrameFixture, public ::testing::WithParamInterface<OddLock> {};

TEST_P(OddLockFile, IsRefusedByNameAndWhatItPointsAtStays) {
    const QString lock = dir_.file("Korvanta.lock");
    const QString victim = dir_.file("victim.txt");
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the user's own notes\n");
    }
    GetParam().make(lock, victim);
    // Both digests are taken after make has run, so they show what the start does and not what the
    // preparation did.
    const QByteArray before = digest(victim);
    const QByteArray dbBefore = digest(dir_.dbPath());

    EXPECT_FALSE(frame::StartProgram());
    EXPECT_EQ(digest(victim), before) << "the link's target is left as it was";
    EXPECT_EQ(digest(dir_.dbPath()), dbBefore) << "nothing was started";
    EXPECT_EQ(gDB, nullptr);
    const QString text = user_->last().text;
    // The message must give the full path in the platform's own separators, so the user can find
    // the entry.
    EXPECT_TRUE(text.contains(QDir::toNativeSeparators(lock))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8(GetParam().says))) << text.toStdString();
    EXPECT_EQ(user_->last().flags & 0x70, forms::vbCritical);
    // Checked in every case, though only LinkToNothing points there: opening a dangling link for
    // writing would create its target.
    EXPECT_FALSE(QFileInfo::exists(dir_.file("missing.txt"))) << "a dangling link creates no file";
}

// QFile::link takes the target first and the link's name second, so the lock path becomes the
// link.
INSTANTIATE_TEST_SUITE_P(
    Locks, OddLockFile,
    ::testing::Values(
        OddLock{"LinkToAFile",
                [](const QString& lock, const QString& victim) { QFile::link(victim, lock); },
                "символической ссылкой"},
        OddLock{"LinkToNothing",
                [](const QString& lock, const QString& victim) {
                    QFile::link(QFileInfo(victim).dir().filePath("missing.txt"), lock);
                },
                "символической ссылкой"},
        OddLock{"Folder", [](const QString& lock, const QString&) { QDir().mkpath(lock); },
                "папкой"},
        OddLock{"Channel",
                [](const QString& lock, const QString&) {
                    // Opening a named pipe can wait until another process opens its other end, so
                    // the kind of entry has to be found out before it is opened.
                    ASSERT_EQ(::mkfifo(QFile::encodeName(lock).constData(), 0600), 0);
                },
                "каналом"}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(StartupTest, TheLockFileGoesAtANormalEndAndALeftOneIsTakenOver) {
    const QString lock = dir_.file("Korvanta.lock");
    ASSERT_TRUE(frame::StartProgram());
    EXPECT_TRUE(QFileInfo(lock).isFile()) << "held while the program runs";
    // Closing the list ends the program in the normal way, which is when the lock file is removed.
    forms::existing<frmList>()->close();
    ASSERT_TRUE(frame::ProgramEnded());
    EXPECT_FALSE(QFileInfo::exists(lock)) << "removed at the end";

    // What a killed copy leaves: the file with its process number, no lock on it.
    {
        QFile f(lock);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("2147483000\n");
    }
    allowModalLoops();
    ASSERT_TRUE(frame::StartProgram());
    QFile f(lock);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file now holds this process's number and nothing else that would fail the conversion, so
    // the old content was replaced and not added to.
    EXPECT_EQ(f.readAll().trimmed().toLongLong(), QCoreApplication::applicationPid());
}

#ifdef KORVANTA_BINARY
// Starts the real program on the given folder and returns without waiting. The offscreen platform
// lets it run without a display, and parent owns the process object.
QProcess* startCopy(const QString& folder, QObject* parent) {
    auto* p = new QProcess(parent);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KORVANTA_PROGRAM_DIR", folder);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p->setProcessEnvironment(env);
    p->start(QStringLiteral(KORVANTA_BINARY), {});
    return p;
}

TEST_F(StartupTest, OfTwoCopiesStartedAtOnceOneEnds) {
    QObject owner;
    QProcess* a = startCopy(dir_.path(), &owner);
    QProcess* b = startCopy(dir_.path(), &owner);
    ASSERT_TRUE(a->waitForStarted() && b->waitForStarted());
    // The copy that got the lock keeps it and runs on; the other ends at once.
    for (int i = 0; i < 500; ++i)
        if (a->waitForFinished(10) || b->waitForFinished(10)) break;
    // The loop gives up after 500 rounds of two 10 ms waits, about ten seconds. If neither copy
    // has ended by then, a still runs, b is taken as the ended one, and the NotRunning check
    // fails.
    QProcess* ended = a->state() == QProcess::Running ? b : a;
    QProcess* running = ended == a ? b : a;
    EXPECT_EQ(ended->state(), QProcess::NotRunning);
    // Finding another copy is an ordinary end, not an error, so the exit code is 0.
    EXPECT_EQ(ended->exitCode(), 0);
    EXPECT_EQ(running->state(), QProcess::Running) << "only one copy ends";
    // Killing both needs no knowledge of which one is left. They are waited for below, before
    // owner deletes the process objects, since a QProcess should not be destroyed while it runs.
    a->kill();
    b->kill();
    a->waitForFinished();
    b->waitForFinished();
}

TEST_F(StartupTest, SecondCopyEndsAtOnceAndTouchesNothing) {
    // The test process itself holds the lock, under the name the program uses, so the copy meets a
    // lock whose owner is alive. A timeout of 0 means try once without waiting.
    QLockFile held(dir_.file("Korvanta.lock"));
    ASSERT_TRUE(held.tryLock(0));
    const QByteArray before = digest(dir_.dbPath());
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KORVANTA_PROGRAM_DIR", dir_.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KORVANTA_BINARY), {});
    // A copy that waited for the lock or opened a window would still be running after ten seconds
    // and fail here.
    ASSERT_TRUE(p.waitForFinished(10000)) << "the second copy did not end";
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_EQ(digest(dir_.dbPath()), before);
}
#endif

// The start as the program itself makes it: the compaction begun before the windows and
// the main window built while it runs. Whatever the outcome, only a loaded main window is
// ever there, and one built ahead for a job that is not opened leaves nothing behind.
struct EarlyStartCase {
    const char* name;
    // False makes the stored key point at a job that does not exist.
    bool lastJobThere;
    // True cuts the database file in half before the start.
    bool damaged;
};

class EarlyStart : public FrameFixture, public ::testing::WithParamInterface<EarlyStartCase> {
protected:
    // Counts the top-level widgets that are main windows, hidden ones included, so a window built
    // ahead and never shown is found too.
    static int mainWindows() {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<frmMain*>(w)) ++n;
        return n;
    }
};

TEST_P(EarlyStart, ShowsOnlyTheWindowThatIsOpened) {
    const EarlyStartCase& c = GetParam();
    const int key = addJob("Балансировка ротора");
    // Only one job was added, so the key after it is used for a job that is gone.
    settings::SaveLong(settings::kConfig, "LastOpenWorkKey", c.lastJobThere ? key : key + 1);
    if (c.damaged) {
        QFile f(dir_.dbPath());
        // Half the file keeps its beginning, so it still looks like a database at first sight but
        // lacks its later part.
        f.resize(f.size() / 2);
    }
    // Must come before StartProgram(). It reports true even for the damaged file, so the damage
    // comes to light only in the start that follows.
    ASSERT_TRUE(frame::BeginCompaction());
    const bool started = frame::StartProgram();
    EXPECT_EQ(started, !c.damaged);
    frmMain* main = forms::existing<frmMain>();
    // A main window is expected in one case of the three, LastJob: the start succeeds and the job
    // is there. With the job gone the list appears instead, and with a damaged file neither does.
    EXPECT_EQ(main != nullptr, started && c.lastJobThere);
    EXPECT_EQ(gMainLoaded, started && c.lastJobThere);
    EXPECT_EQ(mainWindows(), main ? 1 : 0) << "a window built ahead and not opened is gone";
    EXPECT_EQ(forms::existing<frmList>() != nullptr, started && !c.lastJobThere);
    EXPECT_FALSE(gStartLoaded);
    if (c.damaged) {
        EXPECT_TRUE(user_->last().text.contains("повреждён")) << user_->last().text.toStdString();
    }
    // What follows concerns an open main window, so the other two cases end here.
    if (!main) return;
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(main->isMaximized());
    EXPECT_EQ(main->windowTitle(), "Корванта " + frame::VersionText());
    // The window was built while the compaction ran, so the panel must have been filled with the
    // job's data afterwards.
    EXPECT_EQ(main->Panel("Remark")->text(), "Балансировка ротора");
    EXPECT_EQ(gPrirarChoice, PrirarChoice::Small) << "the View menu's choices hold as after any start";
    EXPECT_EQ(gCorelationKind, 0);
    EXPECT_TRUE(gChuvMainView);
    main->close();
    EXPECT_FALSE(gMainLoaded);
    EXPECT_EQ(settings::GetLong(settings::kConfig, "LastOpenWorkKey", -1), key);
}

// DamagedFile keeps its last job, so the damage alone is what stops that start.
INSTANTIATE_TEST_SUITE_P(Outcomes, EarlyStart,
                         ::testing::Values(EarlyStartCase{"LastJob", true, false},
                                           EarlyStartCase{"LastJobGone", false, false},
                                           EarlyStartCase{"DamagedFile", true, true}),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
