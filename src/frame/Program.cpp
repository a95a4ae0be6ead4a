#include "frame/Program.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <QStorageInfo>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>
#include <utility>

#include "Version.h"
#include "calc/Prognoz.h"
#include "calc/RegimeParams.h"
#include "calc/VectorMath.h"
#include "dao/Database.h"
#include "forms/Application.h"
#include "forms/MsgBox.h"
#include "forms/Printer.h"
#include "frame/frmList.h"
#include "frame/frmMain.h"
#include "frame/frmStart.h"
#include "shell/Icons.h"
#include "state/Job.h"
#include "state/Settings.h"
#include "state/State.h"

namespace frame {

namespace {

QString& folderOverride() {
    static QString f;
    return f;
}

// The open lock file while this copy holds its lock; -1 otherwise.
int& instanceLock() {
    static int fd = -1;
    return fd;
}

// The name it was taken under, for its removal.
QByteArray& instanceLockPath() {
    static QByteArray path;
    return path;
}

bool& ended() {
    static bool e = false;
    return e;
}

const QString kAttention = QStringLiteral("Внимание");

void readStartupSettings() {
    using namespace settings;
    gSafeForm = GetBool(kConfig, "SafeForm", false);
    gSafeTable = GetBool(kConfig, "SafeTable", true);
    gPrnVector = GetBool(kConfig, "PrnVector", true);
    gPrnScale = GetBool(kConfig, "PrnScale", true);
    gPrnMode = GetBool(kConfig, "PrnMode", true);
    gPrnMas = GetBool(kConfig, "PrnMas", true);
    gPrnSpica = GetBool(kConfig, "PrnSpica", true);
    gKK = GetSingle(kConfig, "KK", 0.65f);
    gVarAo = GetSingle(kConfig, "VarAo", 5.0f);
    gVarFo = GetSingle(kConfig, "VarFo", 30.0f);
    gVarLF = GetSingle(kConfig, "VarLF", 0.15f);
    gVarHF = GetSingle(kConfig, "VarHF", 0.5f);
    gVarSp = GetSingle(kConfig, "VarSp", 0.5f);
    gColorBackTopR = GetRange(kConfig, "ColorBackTopR", 103, 0, 255);
    gColorBackTopG = GetRange(kConfig, "ColorBackTopG", 111, 0, 255);
    gColorBackTopB = GetRange(kConfig, "ColorBackTopB", 131, 0, 255);
    gColorBackBottomR = GetRange(kConfig, "ColorBackBottomR", 255, 0, 255);
    gColorBackBottomG = GetRange(kConfig, "ColorBackBottomG", 255, 0, 255);
    gColorBackBottomB = GetRange(kConfig, "ColorBackBottomB", 255, 0, 255);
    gLastOpenWorkKey = GetLong(kConfig, "LastOpenWorkKey", 0);
}

void openGlobalRecordsets() {
    // Only the job start-up looks for: the job list reads the jobs when it shows them, so
    // a start costs the same whatever their number.
    rsConfig =
        gDB->OpenRecordset(QStringLiteral("SELECT * FROM Config WHERE Key=?"), {gLastOpenWorkKey});
    rsStancia = gDB->OpenRecordset(QStringLiteral("Stancia"));
    rsAgregat = gDB->OpenRecordset(QStringLiteral("Agregat"));
    rsType = gDB->OpenRecordset(QStringLiteral("Type"));
    rsMen = gDB->OpenRecordset(QStringLiteral("Men"));
    rsPrirar = gDB->OpenRecordset(QStringLiteral("Prirar"));
    rsZakaz = gDB->OpenRecordset(QStringLiteral("Zakaz"));
    rsVersion = gDB->OpenRecordset(QStringLiteral("Version"));
    rsCorelation = gDB->OpenRecordset(QStringLiteral("Corelation"));
    rsPrirarMax = gDB->OpenRecordset(QStringLiteral("PrirarMax"));
    rsBearning = gDB->OpenRecordset(QStringLiteral("Bearning"));
}

void stampVersion() {
    // The table holds one row; a file that lost it gets it back.
    if (rsVersion->Eof()) rsVersion->AddNew();
    else rsVersion->Edit();
    rsVersion->SetValue("Version", VersionText());
    rsVersion->Update();
}

// The tables the program reads and writes; a file without any of them is not ours.
const QStringList& programTables() {
    static const QStringList t = {"Config",   "Men",    "Stancia", "Agregat",    "Type",      "Direction",
                                  "Vectors",  "Mode",   "Gruz",    "Chuv",       "Speed",     "LowFreq",
                                  "HighFreq", "Prirar", "Zakaz",   "Corelation", "PrirarMax", "Version",
                                  "Bearning"};
    return t;
}

const QString kRestore = QStringLiteral("Восстановите его из резервной копии или возьмите чистый файл из поставки "
                                        "программы.");

}  // namespace

void CheckDatabaseFile(const QString& path) {
    const QFileInfo fi(path);
    if (!fi.exists() || !fi.isFile()) throw dao::Error(QStringLiteral("Файл базы данных не найден: %1").arg(path));
    if (fi.size() == 0)
        throw dao::Error(QStringLiteral("Файл базы данных %1 пуст (0 байт). ").arg(path) + kRestore);
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) {
        // The old engine's files name their format at byte 4.
        const QByteArray head = f.read(32);
        if (head.mid(4, 15) == "Standard Jet DB" || head.mid(4, 15) == "Standard ACE DB")
            throw dao::Error(QStringLiteral("Файл %1 записан в формате прежней версии программы, а эта версия "
                                            "хранит свои данные только в своём формате. Чтобы перенести работы "
                                            "из него, переложите этот файл в другую папку, положите на его место "
                                            "файл Korvanta.mdb из поставки программы, запустите программу и в "
                                            "списке работ нажмите «Добавить», выбрав старый файл.")
                                 .arg(path));
    }
    // The engine keeps its journal beside the file itself (behind a link too): without
    // it no change can be made safely.
    const QString folder = QFileInfo(fi.canonicalFilePath()).absolutePath();
    if (::euidaccess(QFile::encodeName(folder).constData(), W_OK) != 0)
        throw dao::Error(QStringLiteral("Папка %1 недоступна для записи, а программе нужно создавать в ней "
                                        "служебный файл рядом с базой данных. Разрешите запись в эту папку и "
                                        "запустите программу снова.")
                             .arg(folder));
}

void RequireProgramTables(dao::Database& db) {
    QStringList missing;
    for (const QString& t : programTables())
        if (db.Scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND name=? "
                                     "COLLATE NOCASE"),
                      {t})
                .toInt() == 0)
            missing << t;
    if (missing.isEmpty()) return;
    throw dao::Error(QStringLiteral("Файл %1 не является базой данных этой программы: в нём нет %2 %3. ")
                         .arg(db.path(), missing.size() == 1 ? QStringLiteral("таблицы") : QStringLiteral("таблиц"),
                              missing.join(QStringLiteral(", "))) +
                     kRestore);
}

QString ProgramFolder() {
    if (!folderOverride().isEmpty()) return folderOverride();
    const QString env = qEnvironmentVariable("KORVANTA_PROGRAM_DIR");
    if (!env.isEmpty()) return QDir(env).absolutePath();
    // Before the application object exists (the compaction begins that early).
    if (!QCoreApplication::instance())
        return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath())
            .absolutePath();
    return QCoreApplication::applicationDirPath();
}

void SetProgramFolder(const QString& folder) { folderOverride() = folder; }

QString HelpFilePath() { return QDir(ProgramFolder()).filePath(QStringLiteral("Korvanta.html")); }

QString VersionText() {
    return QStringLiteral("%1.%2.%3")
        .arg(korvanta::kVersionMajor)
        .arg(korvanta::kVersionMinor)
        .arg(korvanta::kVersionRevision);
}

QString ProductTitle() { return kProductName + " " + VersionText(); }

namespace {

QString lockPath() { return QDir(ProgramFolder()).filePath(QStringLiteral("Korvanta.lock")); }

[[noreturn]] void refuseLock(const QString& path, const QString& what) {
    throw dao::Error(
        QStringLiteral("Файл блокировки %1 %2, а не обычным файлом. Программа не запущена, чтобы не "
                       "изменить то, на что он указывает. Удалите его и запустите программу снова.")
            .arg(QDir::toNativeSeparators(path), what));
}

// What a name that is not a plain file is, for the message.
QString notAFile(mode_t mode) {
    if (S_ISLNK(mode)) return QStringLiteral("является символической ссылкой");
    if (S_ISDIR(mode)) return QStringLiteral("является папкой");
    if (S_ISFIFO(mode)) return QStringLiteral("является каналом");
    if (S_ISSOCK(mode)) return QStringLiteral("является сокетом");
    return QStringLiteral("является файлом устройства");
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

bool AcquireSingleInstance() {
    if (instanceLock() >= 0) return true;
    const QString name = lockPath();
    const QByteArray path = QFile::encodeName(name);
    // A copy that ends removes its lock file; one that had opened it just before may
    // then lock a file without a name. It sees that and starts again on the new one.
    for (int attempt = 0; attempt < 100; ++attempt) {
        struct stat seen {};
        if (::lstat(path.constData(), &seen) == 0 && !S_ISREG(seen.st_mode))
            refuseLock(name, notAFile(seen.st_mode));
        // Never through a link, and never waiting on a channel put there meanwhile.
        constexpr int kFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
        int fd = ::open(path.constData(), O_RDWR | O_CREAT | kFlags, 0644);
        if (fd < 0 && errno != ELOOP) fd = ::open(path.constData(), O_RDONLY | kFlags);
        if (fd < 0) {
            if (errno == ELOOP) refuseLock(name, notAFile(S_IFLNK));
            // A folder we cannot write to is the compaction's to report.
            return true;
        }
        struct stat opened {};
        if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
            const mode_t mode = opened.st_mode;
            ::close(fd);
            refuseLock(name, notAFile(mode));
        }
        // The kernel's lock goes with the process that holds it, however that process
        // ends: what the file says, or whether it can be read at all, does not matter.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const bool held = errno == EWOULDBLOCK;
            ::close(fd);
            return !held;
        }
        struct stat now {};
        if (::lstat(path.constData(), &now) != 0 || !sameFile(now, opened)) {
            ::close(fd);
            continue;
        }
        // For a person who looks: who holds it.
        const QByteArray pid = QByteArray::number(QCoreApplication::applicationPid()) + '\n';
        if (::ftruncate(fd, 0) == 0 &&
            ::write(fd, pid.constData(), static_cast<size_t>(pid.size())) < 0) {
            // Only information; the lock holds without it.
        }
        instanceLock() = fd;
        instanceLockPath() = path;
        return true;
    }
    return false;
}

namespace {
// Waits for the start's compaction to finish folding its log into the file.
void endFold();
}  // namespace

void ReleaseSingleInstance() {
    // Another copy may take the file once the lock is gone: ours has done with it.
    endFold();
    const int fd = instanceLock();
    if (fd < 0) return;
    // Removed while still locked, so that no other copy can take the name meanwhile;
    // only our own file, whatever lies under the name.
    const QByteArray& path = instanceLockPath();
    struct stat held {
    }, named{};
    if (::fstat(fd, &held) == 0 && ::lstat(path.constData(), &named) == 0 && sameFile(held, named))
        ::unlink(path.constData());
    ::flock(fd, LOCK_UN);
    ::close(fd);
    instanceLock() = -1;
}

void GetScreenCaps(int& width, int& height, int& bitsPixel) {
    const QScreen* s = QGuiApplication::primaryScreen();
    width = s ? s->geometry().width() : 0;
    height = s ? s->geometry().height() : 0;
    bitsPixel = s ? s->depth() : 0;
}

bool NoPrinter() { return !forms::hasPrinter(); }

namespace {

// Below a megabyte in whole kilobytes: a tenth of a megabyte tells too little.
QString spaceText(qint64 bytes) {
    const QLocale ru(QLocale::Russian);
    if (bytes < (1 << 20)) return QStringLiteral("%1 КБ").arg(ru.toString((bytes + 1023) / 1024));
    return QStringLiteral("%1 МБ").arg(ru.toString(static_cast<double>(bytes) / (1 << 20), 'f', 1));
}

const QString kEngineSays = QStringLiteral("Сообщение ядра базы данных: ");

// Why the engine gave up the compaction, in words for the user. `temporary`: the
// folder of the compacted copy when the failure was there, else empty.
QString compactionObstacle(int code, const QString& path, const QString& temporary) {
    const QString where = temporary.isEmpty()
                              ? QStringLiteral("на диске")
                              : QStringLiteral("в папке временных файлов %1").arg(QDir::toNativeSeparators(temporary));
    switch (code) {
        case SQLITE_FULL: {
            const qint64 size = QFileInfo(path).size();
            const QStorageInfo disk(temporary.isEmpty() ? QFileInfo(path).absolutePath() : temporary);
            QString why = QStringLiteral(
                              "%1 не хватает места: на время сжатия нужно около %2 "
                              "(столько же, сколько занимает сам файл)")
                              .arg(where, spaceText(size));
            if (disk.isValid())
                why += QStringLiteral(", а свободно %1").arg(spaceText(disk.bytesAvailable()));
            return why + (temporary.isEmpty()
                              ? QStringLiteral(". Освободите место на диске, и файл будет сжат при "
                                               "следующем запуске.")
                              : QStringLiteral(". Освободите место на этом диске (или укажите другую папку "
                                               "временных файлов в переменной TMPDIR), и файл будет сжат при "
                                               "следующем запуске."));
        }
        case SQLITE_NOMEM:
            return QStringLiteral("не хватило памяти. Он будет сжат при следующем запуске.");
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_CANTOPEN:
            if (!temporary.isEmpty())
                return QStringLiteral("нет прав на запись %1.").arg(where);
            return QStringLiteral("нет прав на запись в файл или в его папку.");
        case SQLITE_IOERR:
            return QStringLiteral("произошла ошибка записи на диск. Проверьте диск.");
        default:
            return QStringLiteral("ядро базы данных не смогло его сжать (код ошибки %1).")
                .arg(code);
    }
}

}  // namespace

namespace {

std::shared_ptr<dao::Database> openForCompaction(const QString& path) {
    // Compaction works in the file itself: a Temp.mdb beside it is somebody's own
    // file and is left alone.
    CheckDatabaseFile(path);
    return dao::Database::Open(path);
}

QString temporaryFolderOf(const dao::Error& e) {
    const auto* temporary = dynamic_cast<const dao::TemporaryFolderError*>(&e);
    return temporary ? temporary->folder() : QString();
}

void compactOpen(dao::Database& db, const QString& path) {
    try {
        RequireProgramTables(db);
        // Written through to the disk before it counts as done.
        db.Execute(QStringLiteral("PRAGMA synchronous=FULL"));
        db.CompactInPlace();
    } catch (const dao::Error& e) {
        db.Close();
        switch (e.code()) {
            case 0:
                // Our own refusal (not a database of this program).
                throw;
            case SQLITE_CORRUPT:
            case SQLITE_NOTADB: {
                const QString engine = e.withoutStatement().section(kEngineSays, 1);
                throw dao::Error(
                    QStringLiteral("Файл базы данных %1 повреждён. Восстановите его из резервной копии.")
                            .arg(path) +
                        (engine.isEmpty() ? QString() : QStringLiteral("\r\n\r\n") + kEngineSays + engine),
                    e.code());
            }
            case SQLITE_BUSY:
            case SQLITE_LOCKED:
                // Another program holds the file: the program could not work with it either.
                throw;
            default:
                // The engine rolls a failed compaction back: the file is as it was (a journal
                // left behind is played back by the next connection).
                throw NotCompacted(
                    QStringLiteral("Файл базы данных %1 не сжат: ")
                            .arg(QDir::toNativeSeparators(path)) +
                        compactionObstacle(e.code(), path, temporaryFolderOf(e)) +
                        QStringLiteral("\r\nПрограмма работает с файлом без сжатия; все "
                                       "данные в нём сохранены."),
                    e.code());
        }
    }
}

// The compaction begun before the application object existed.
struct EarlyCompaction {
    QString path;
    std::thread worker;
    std::exception_ptr failure;
    std::atomic<bool> done{false};
    // A program that ends before it took the outcome still lets the compaction finish.
    ~EarlyCompaction() {
        if (worker.joinable()) worker.join();
    }
};

std::unique_ptr<EarlyCompaction>& early() {
    static std::unique_ptr<EarlyCompaction> e;
    return e;
}

// The compaction whose outcome is taken, while it folds its log into the file.
std::unique_ptr<EarlyCompaction>& folding() {
    static std::unique_ptr<EarlyCompaction> e;
    return e;
}

void endFold() { folding().reset(); }

QString databasePath() { return QDir(ProgramFolder()).filePath(QStringLiteral("Korvanta.mdb")); }

bool splashOnScreen() {
    const frmStart* splash = forms::existing<frmStart>();
    const QWindow* window = splash ? splash->windowHandle() : nullptr;
    return !window || window->isExposed();
}

// The compaction's outcome: that of the one begun early, or of one made now. While the
// one begun early goes on, `meanwhile` runs once the splash is painted.
void finishCompaction(std::function<void()> meanwhile) {
    std::unique_ptr<EarlyCompaction> e = std::move(early());
    if (!e) {
        CompactDatabase();
        return;
    }
    if (e->worker.joinable()) {
        // The splash paints meanwhile: it is on the screen from the start, not blank
        // until the file is ready.
        if (QCoreApplication::instance()) {
            QTimer tick;
            tick.start(2);
            for (;;) {
                if (meanwhile && (e->done || splashOnScreen())) std::exchange(meanwhile, {})();
                if (e->done) break;
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents |
                                                QEventLoop::ExcludeUserInputEvents);
            }
        }
    }
    if (e->path != gDBPath) {
        e.reset();
        CompactDatabase();
        return;
    }
    if (e->worker.joinable() && !e->done) e->worker.join();
    std::exception_ptr failure = e->failure;
    // Its log is still being folded in: ended at the latest when the file is closed.
    folding() = std::move(e);
    if (failure) std::rethrow_exception(failure);
}

}  // namespace

void CompactDatabase() {
    auto db = openForCompaction(gDBPath);
    compactOpen(*db, gDBPath);
    db->Close();
}

bool BeginCompaction() {
    try {
        if (!AcquireSingleInstance()) return false;
    } catch (const std::exception&) {
        // The refusal is told once the program can show a message.
        return true;
    }
    auto e = std::make_unique<EarlyCompaction>();
    e->path = databasePath();
    try {
        // Opened here: the engine layer's first opening settles the process's environment,
        // which the toolkit reads while it starts.
        std::shared_ptr<dao::Database> db = openForCompaction(e->path);
        EarlyCompaction* out = e.get();
        e->worker = std::thread([out, db, path = e->path] {
            try {
                compactOpen(*db, path);
            } catch (...) {
                out->failure = std::current_exception();
            }
            out->done = true;
            // The compacted file is whole and on the disk: the program opens it while
            // the log is folded into it here.
            db->FoldLog();
            db->Close();
        });
    } catch (...) {
        e->failure = std::current_exception();
    }
    early() = std::move(e);
    return true;
}

void InitProgram() {
    int width = 0, height = 0, bits = 0;
    GetScreenCaps(width, height, bits);
    gColorDepth = bits;
    if (width < 800)
        forms::MsgBox(QStringLiteral("Для лучшего представления данных,\r\n"
                                     "рекомендуется установить разрешение экрана как минимум 800х600 точек."),
                      forms::vbInformation | forms::vbOKOnly, kAttention);
    if (gColorDepth < 24)
        forms::MsgBox(QStringLiteral("Для более изящного представления графических данных советуем Вам, "
                                     "установить Вашу видеокарту для отображения как минимум 24 битовых цвета."),
                      forms::vbInformation, kAttention);
    if (NoPrinter())
        forms::MsgBox(QStringLiteral("На Вашем компьютере не установлен ни один принтер. Без установленного в "
                                     "системе принтера, в Вашем распоряжении программа с ограниченными "
                                     "функциями. Для полноценной работы произведите установку принтера на "
                                     "компьютер и после запустите программу."),
                      forms::vbExclamation, kAttention);

    gDBPath = databasePath();
    // The main window for the last job is built while the file is compacted; it is
    // shown only once the job is open.
    std::function<void()> meanwhile;
    if (settings::GetLong(settings::kConfig, "LastOpenWorkKey", 0) != 0)
        meanwhile = frmMain::Prepare;
    try {
        finishCompaction(std::move(meanwhile));
    } catch (const NotCompacted& e) {
        forms::MsgBox(e.message(), forms::vbExclamation, kAttention);
    }
    OpenProgram();
}

void OpenProgram() {
    // The reports read through this same connection: one engine, one file.
    gDB = dao::Database::Open(gDBPath);
    // Every edit commits: one disk sync each. The file alone holds it a moment later.
    gDB->UseWriteAheadLog();
    gDB->FoldLogWhenIdle();
    readStartupSettings();
    openGlobalRecordsets();
    {
        // A program killed during a forecast left its scratch rows: they go with the
        // start-up's other writes, all or nothing.
        dao::Database::Transaction t(*gDB);
        calc::ClearPrognoz();
        stampVersion();
        t.commit();
    }
    gMasMode = 0;
    gMasValue = 1.0;
    calc::fillSinCosTables(gSinT, gCosT);
    gDirectionName = {QString(),
                      QStringLiteral("Вертикальное"),
                      QStringLiteral("Поперечное"),
                      QStringLiteral("Осевое"),
                      QStringLiteral("ВБ-НБ"),
                      QStringLiteral("ЛБ-ПБ"),
                      QStringLiteral("Неопределенное")};
    gScaleSteps = {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000};
    gAutoScale = true;
    calc::InitParamNames(gParamName, gParamShortName);
    gFilterStancia = gFilterAgregat = gFilterType = gFilterMen = QStringLiteral("*");

    rsConfig->FindFirst(QStringLiteral("Key=?"), {gLastOpenWorkKey});
    if (!rsConfig->NoMatch() && gLastOpenWorkKey != 0) {
        gKey = gLastOpenWorkKey;
        LoadJob();
        UnloadStart();
        frmMain::Show();
    } else {
        frmMain::DropPrepared();
        frmList::ShowModeless();
    }
}

void CloseDatabase() {
    endFold();
    try {
        if (gDB && gDB->isOpen()) gDB->Execute(QStringLiteral("DELETE * FROM Prirar"));
    } catch (...) {
    }
    for (RecordsetPtr* r : {&rsConfig, &rsVectors, &rsSpeed, &rsLowFreq, &rsHighFreq, &rsChuv, &rsMode, &rsGruz,
                            &rsMen, &rsStancia, &rsAgregat, &rsType, &rsBearning, &rsPrirar, &rsZakaz,
                            &rsVersion, &rsCorelation, &rsPrirarMax, &rsTemp}) {
        try {
            if (*r) (*r)->Close();
        } catch (...) {
        }
        r->reset();
    }
    try {
        if (gDB) gDB->Close();
    } catch (...) {
    }
    gDB.reset();
}

void UnloadStart() {
    if (!gStartLoaded) return;
    if (auto* s = forms::existing<frmStart>()) s->close();
}

void CommandFailed(const std::exception& failure) {
    if (ended()) return;
    // What the command wrote is taken back; the program goes on with the data as they
    // were. Only the user's own Exit ends it.
    if (gDB) gDB->Rollback();
    UnloadStart();
    // A failure while the message of one is up (a repaint behind the box failing the
    // same way) is not shown over it again.
    static bool showing = false;
    if (showing) return;
    showing = true;
    forms::MsgBox(QString::fromUtf8(failure.what()), forms::vbCritical, kProductName);
    showing = false;
}

namespace {

enum class Lock { Held, OtherCopy, Refused };

Lock takeLock() {
    try {
        return AcquireSingleInstance() ? Lock::Held : Lock::OtherCopy;
    } catch (const std::exception& e) {
        forms::MsgBox(QString::fromUtf8(e.what()), forms::vbCritical, kProductName);
        return Lock::Refused;
    }
}

}  // namespace

bool StartProgram() {
    ended() = false;
    QApplication::setWindowIcon(shell::ProgramIcon());
    forms::Application::setFailureHandler(CommandFailed);
    if (takeLock() != Lock::Held) return false;
    frmList::InstallCommands();
    auto* splash = forms::instance<frmStart>();
    splash->show();
    try {
        InitProgram();
    } catch (const std::exception& e) {
        UnloadStart();
        frmMain::DropPrepared();
        const auto* engine = dynamic_cast<const dao::Error*>(&e);
        forms::MsgBox(engine ? engine->withoutStatement() : QString::fromUtf8(e.what()),
                      forms::vbCritical, kProductName);
        CloseDatabase();
        ReleaseSingleInstance();
        return false;
    }
    return true;
}

int RunProgram(QApplication& app) {
    app.setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(shell::ProgramIcon());
    // Held from here until the process ends: two copies started at once cannot both pass.
    switch (takeLock()) {
        case Lock::Held:
            break;
        case Lock::OtherCopy:
            return 0;
        case Lock::Refused:
            return 1;
    }
    int code = 0;
    // Initialisation runs once the splash is on the screen, as its activation did.
    auto* splash = forms::instance<frmStart>();
    splash->show();
    QTimer::singleShot(0, [&] {
        if (!StartProgram()) {
            code = 1;
            QCoreApplication::exit(1);
        }
    });
    const int loop = app.exec();
    ReleaseSingleInstance();
    return code ? code : loop;
}

void EndProgram(int code) {
    ended() = true;
    ReleaseSingleInstance();
    // Outside an event loop (start-up failing, tests) exit() would only leave the
    // application quitting, so that every later modal loop returned at once.
    if (QThread::currentThread()->loopLevel() > 0) QCoreApplication::exit(code);
}

bool ProgramEnded() { return ended(); }

}  // namespace frame
