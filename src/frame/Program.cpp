#include "frame/Program.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "Version.h"
#include "calc/RegimeParams.h"
#include "calc/VectorMath.h"
#include "dao/Database.h"
#include "forms/Application.h"
#include "forms/MsgBox.h"
#include "forms/Printer.h"
#include "shell/Icons.h"
#include "frame/frmList.h"
#include "frame/frmMain.h"
#include "frame/frmStart.h"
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
    rsConfig = gDB->OpenRecordset(QStringLiteral("SELECT * FROM Config"));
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

bool AcquireSingleInstance() {
    if (instanceLock() >= 0) return true;
    const QByteArray path = QFile::encodeName(QDir(ProgramFolder()).filePath(QStringLiteral("Korvanta.lock")));
    int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    // A folder we cannot write to is the compaction's to report.
    if (fd < 0) return true;
    // The kernel's lock goes with the process that holds it, however that process
    // ends: what the file says, or whether it can be read at all, does not matter.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        return !held;
    }
    // For a person who looks: who holds it.
    const QByteArray pid = QByteArray::number(QCoreApplication::applicationPid()) + '\n';
    if (::ftruncate(fd, 0) == 0 && ::write(fd, pid.constData(), static_cast<size_t>(pid.size())) < 0) {
        // Only information; the lock holds without it.
    }
    instanceLock() = fd;
    return true;
}

void ReleaseSingleInstance() {
    // The file stays: removing it would let a copy that opened it just now lock a
    // file that no longer has a name, beside one that locks the new file.
    if (instanceLock() < 0) return;
    ::flock(instanceLock(), LOCK_UN);
    ::close(instanceLock());
    instanceLock() = -1;
}

void GetScreenCaps(int& width, int& height, int& bitsPixel) {
    const QScreen* s = QGuiApplication::primaryScreen();
    width = s ? s->geometry().width() : 0;
    height = s ? s->geometry().height() : 0;
    bitsPixel = s ? s->depth() : 0;
}

bool NoPrinter() { return !forms::hasPrinter(); }

void CompactDatabase() {
    // Compaction works in the file itself: a Temp.mdb beside it is somebody's own
    // file and is left alone.
    CheckDatabaseFile(gDBPath);
    auto db = dao::Database::Open(gDBPath);
    RequireProgramTables(*db);
    try {
        const QString ok = db->Scalar(QStringLiteral("PRAGMA quick_check")).toString();
        if (ok != QLatin1String("ok"))
            throw dao::Error(QStringLiteral("Файл базы данных %1 повреждён. Восстановите его из резервной копии."
                                            "\r\n\r\nСообщение ядра базы данных: %2")
                                 .arg(gDBPath, ok));
        // In place, through the engine's journal: the file stays the same file (behind a
        // link, with its owner and mode), and a crash at any moment leaves the old or the
        // new pages whole. Written through to the disk before it counts as done.
        db->Execute(QStringLiteral("PRAGMA synchronous=FULL"));
        db->Execute(QStringLiteral("VACUUM"));
    } catch (...) {
        db->Close();
        throw;
    }
    db->Close();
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

    gDBPath = QDir(ProgramFolder()).filePath(QStringLiteral("Korvanta.mdb"));
    CompactDatabase();
    OpenProgram();
}

void OpenProgram() {
    // The reports read through this same connection: one engine, one file.
    gDB = dao::Database::Open(gDBPath);
    openGlobalRecordsets();
    stampVersion();
    gMasMode = 0;
    gMasValue = 1.0;
    readStartupSettings();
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
        frmList::ShowModeless();
    }
}

void CloseDatabase() {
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

bool StartProgram() {
    ended() = false;
    QApplication::setWindowIcon(shell::ProgramIcon());
    forms::Application::setFailureHandler(CommandFailed);
    if (!AcquireSingleInstance()) return false;
    frmList::InstallCommands();
    auto* splash = forms::instance<frmStart>();
    splash->show();
    try {
        InitProgram();
    } catch (const std::exception& e) {
        UnloadStart();
        forms::MsgBox(QString::fromUtf8(e.what()), forms::vbCritical, kProductName);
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
    if (!AcquireSingleInstance()) return 0;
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
