// An export onto a disk that fills up: the user is told which file and why in Russian,
// no part of the file stays behind, an earlier export's file is left as it was, and
// the same export works once there is room again.

#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "ClipboardFixture.h"
#include "exchange/Export.h"
#include "exchange/frmExport.h"
#include "state/TableDescriptions.h"

namespace {

// A small file system of the test's own: a tmpfs where the test may mount one (as
// root), else an honest stand-in: a limit on the size of any file this process writes,
// which the system enforces as a full disk does, midway through a write with an error
// number (EFBIG in place of ENOSPC).
class SmallDisk {
public:
    SmallDisk() {
        path_ = dir_.filePath("disk");
        QDir().mkpath(path_);
        mounted_ = ::mount("tmpfs", QFile::encodeName(path_).constData(), "tmpfs", 0,
                           "size=1m,mode=0700") == 0;
    }
    ~SmallDisk() {
        freeAll();
        if (mounted_) ::umount2(QFile::encodeName(path_).constData(), MNT_DETACH);
    }

    bool mounted() const { return mounted_; }
    const QString& path() const { return path_; }

    // From now on only `bytes` more fit.
    void leave(qint64 bytes) {
        if (!mounted_) {
            ::signal(SIGXFSZ, SIG_IGN);
            ::getrlimit(RLIMIT_FSIZE, &saved_);
            rlimit small = saved_;
            small.rlim_cur = static_cast<rlim_t>(bytes);
            limited_ = ::setrlimit(RLIMIT_FSIZE, &small) == 0;
            return;
        }
        struct statvfs v {};
        ::statvfs(QFile::encodeName(path_).constData(), &v);
        const qint64 free = static_cast<qint64>(v.f_bavail) * static_cast<qint64>(v.f_frsize);
        QFile filler(path_ + "/filler");
        filler.open(QIODevice::WriteOnly);
        filler.write(QByteArray(static_cast<qsizetype>(std::max<qint64>(0, free - bytes)), 'x'));
        filler.close();
    }

    void freeAll() {
        if (limited_) {
            ::setrlimit(RLIMIT_FSIZE, &saved_);
            ::signal(SIGXFSZ, SIG_DFL);
            limited_ = false;
        }
        QFile::remove(path_ + "/filler");
    }

private:
    QTemporaryDir dir_;
    QString path_;
    bool mounted_ = false;
    bool limited_ = false;
    rlimit saved_{};
};

class ExportDiskFullTest : public ClipboardFixture, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        ClipboardFixture::SetUp();
        installed_.push_back(&shell::Procedures().frmExport.ShowModal);
        savedTmp_ = qgetenv("TMPDIR");
        // The export folder is made anew on the small disk.
        QDir(exchange::ExportFolder()).removeRecursively();
        qputenv("TMPDIR", QFile::encodeName(disk_.path()));
    }
    void TearDown() override {
        disk_.freeAll();
        QDir(exchange::ExportFolder()).removeRecursively();
        if (savedTmp_.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", savedTmp_);
        ClipboardFixture::TearDown();
    }

    // Runs File > "Экспорт" with these entries into Word (false) or Excel (true).
    void exportTables(const QStringList& entries, bool excel) {
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<frmExport*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            for (const QString& entry : entries) {
                d->lstSource->setCurrentItem(
                    d->lstSource->findItems(entry, Qt::MatchExactly).front());
                d->cmdAdd->click();
            }
            d->optConvert[excel ? 1 : 0]->click();
            d->cmdOK->click();
        });
        main_->mnuFileExport->trigger();
        QApplication::processEvents();
    }

    // Every file in the export folder, hidden ones too.
    static QStringList folderFiles() {
        return QDir(exchange::ExportFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

    SmallDisk disk_;
    QByteArray savedTmp_;
};

TEST_P(ExportDiskFullTest, TellsWhichFileAndWhyLeavesNoPartAndKeepsTheEarlierFile) {
    const bool excel = GetParam();
    addRow(kVectors, 1, 1.5);
    prepare(
        "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 400) "
        "INSERT INTO Mode (N, Param1, Param2, Key) SELECT n, n * 10.25, n * 3.5, ? FROM r",
        {key_});
    allowModalLoops();
    start();
    ASSERT_TRUE(exchange::ExportFolder().startsWith(QFileInfo(disk_.path()).canonicalFilePath()))
        << exchange::ExportFolder().toStdString();

    // An earlier export, still open in the office program.
    exportTables({"Таблица векторов"}, excel);
    ASSERT_TRUE(messages().isEmpty()) << messages().front().text.toStdString();
    const QStringList before = folderFiles();
    ASSERT_EQ(before.size(), 1);
    const QString earlier = QDir(exchange::ExportFolder()).filePath(before.front());
    QFile f(earlier);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray earlierBytes = f.readAll();
    f.close();

    disk_.leave(6 * 1024);
    exportTables({"Таблица режимов"}, excel);
    disk_.freeAll();
    ASSERT_EQ(messages().size(), 1);
    const QString text = messages().front().text;
    EXPECT_EQ(messages().front().title, "Экспорт");
    EXPECT_TRUE(text.startsWith("Не удалось записать файл")) << text.toStdString();
    EXPECT_TRUE(text.contains(QDir::toNativeSeparators(exchange::ExportFolder()) + "/Экспорт-"))
        << "the file is named: " << text.toStdString();
    EXPECT_TRUE(text.contains(excel ? ".xlsx" : ".docx")) << text.toStdString();
    EXPECT_TRUE(
        text.contains(disk_.mounted() ? "на диске не хватает места" : "больше, чем допускает диск",
                      Qt::CaseInsensitive))
        << text.toStdString();
    for (const char* library : {"rror", "No space", "zip", "Zip", "Seek", "ZIP"})
        EXPECT_FALSE(text.contains(library)) << "no library text: " << text.toStdString();
    EXPECT_EQ(user_->calls(forms::ScriptedInteraction::Kind::OpenUrl).size(), 1)
        << "nothing opened";

    EXPECT_EQ(folderFiles(), before)
        << "no part of the file stays: " << folderFiles().join(' ').toStdString();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), earlierBytes) << "the earlier file is as it was";
    f.close();

    // With room again the same export works.
    exportTables({"Таблица режимов"}, excel);
    EXPECT_EQ(messages().size(), 1);
    EXPECT_EQ(folderFiles().size(), 2);
    EXPECT_EQ(user_->calls(forms::ScriptedInteraction::Kind::OpenUrl).size(), 2);
}

INSTANTIATE_TEST_SUITE_P(Files, ExportDiskFullTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "workbook" : "document"; });

}  // namespace
