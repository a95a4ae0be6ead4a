// A file the program writes for the user is whole or not there: written beside its
// target, put in its place only when every byte reached the disk; a failure leaves an
// earlier file as it was, no temporary file behind, and a reason in Russian.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>

#include "forms/WholeFile.h"
#include "support/SmallDisk.h"

using forms::WholeFile;

namespace {

QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void put(const QString& path, const QByteArray& data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Writes beyond `bytes` fail for this process while it lives, as on a full disk: midway,
// with an error number.
class FileSizeLimit {
public:
    explicit FileSizeLimit(qint64 bytes) {
        ::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit small = saved_;
        small.rlim_cur = static_cast<rlim_t>(bytes);
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::signal(SIGXFSZ, SIG_DFL);
    }

private:
    rlimit saved_{};
};

class WholeFileTest : public ::testing::Test {
protected:
    void TearDown() override { WholeFile::SimulateFailureAfter(-1); }
    QStringList left() const {
        return QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }
    QTemporaryDir dir_;
};

TEST_F(WholeFileTest, AWholeFileTakesTheTargetsPlace) {
    const QString target = dir_.filePath("Отчёт.pdf");
    put(target, "прежний");
    WholeFile out(target);
    ASSERT_TRUE(out.Open());
    // Until the end the earlier file stands as it was.
    EXPECT_EQ(out.Device().write(QByteArray(100000, 'x')), 100000);
    EXPECT_EQ(contents(target), QByteArray("прежний"));
    ASSERT_TRUE(out.Commit()) << out.Message().toStdString();
    EXPECT_EQ(contents(target), QByteArray(100000, 'x'));
    EXPECT_EQ(left(), QStringList{"Отчёт.pdf"});
}

TEST_F(WholeFileTest, ANewFileReplacesTheOldOneWholeWithItsAccessRights) {
    const QString target = dir_.filePath("отчёт.pdf");
    put(target, "old");
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    WholeFile file(target);
    ASSERT_TRUE(file.Write(QByteArray(100000, 'n'))) << file.ReasonText().toStdString();
    EXPECT_EQ(contents(target), QByteArray(100000, 'n'));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(left(), QStringList{"отчёт.pdf"});
}

struct FailureCase {
    const char* name;
    WholeFile::Reason reason;
    const char* words;
};

class WholeFileFailure : public WholeFileTest, public ::testing::WithParamInterface<FailureCase> {};

// A disk that fills up, or fails, part way: the earlier file stays, nothing is left
// beside it, and the message names the file and the reason.
TEST_P(WholeFileFailure, LeavesTheEarlierFileAndSaysWhy) {
    const FailureCase& c = GetParam();
    const QString target = dir_.filePath("Диаграмма.pdf");
    put(target, "прежний");
    WholeFile::SimulateFailureAfter(8192, c.reason);
    WholeFile out(target);
    ASSERT_TRUE(out.Open());
    for (int i = 0; i < 10; ++i) out.Device().write(QByteArray(4096, 'x'));
    EXPECT_FALSE(out.Commit());
    EXPECT_EQ(out.Why(), c.reason);
    EXPECT_EQ(contents(target), QByteArray("прежний"));
    EXPECT_EQ(left(), QStringList{"Диаграмма.pdf"});
    const QString message = out.Message();
    EXPECT_TRUE(message.contains(QDir::toNativeSeparators(target))) << message.toStdString();
    EXPECT_TRUE(message.contains(QString::fromUtf8(c.words))) << message.toStdString();
    EXPECT_TRUE(message.contains("Прежний файл с этим именем оставлен без изменений"))
        << message.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Reasons, WholeFileFailure,
                         ::testing::Values(FailureCase{"FullDisk", WholeFile::Reason::NoSpace,
                                                       "на диске не хватило места"},
                                           FailureCase{"FailingDisk", WholeFile::Reason::Device,
                                                       "ошибка ввода-вывода"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WholeFileTest, AWriteThatFailsMidwayLeavesTheOldFileAndNothingElse) {
    const QString target = dir_.filePath("книга.xlsx");
    put(target, "old");
    WholeFile file(target);
    {
        const FileSizeLimit limit(4096);
        EXPECT_FALSE(file.Write(QByteArray(100000, 'n')));
    }
    EXPECT_EQ(file.ReasonText(), "файл больше, чем допускает диск");
    EXPECT_EQ(contents(target), "old");
    EXPECT_EQ(left(), QStringList{"книга.xlsx"});
}

TEST_F(WholeFileTest, AWriterByNameWritesBesideAndAFailureRemovesItsPart) {
    const QString target = dir_.filePath("документ.docx");
    put(target, "old");
    {
        WholeFile file(target);
        ASSERT_TRUE(file.Open()) << file.ReasonText().toStdString();
        const QString part = file.Path();
        EXPECT_EQ(QFileInfo(part).absolutePath(), dir_.path()) << "beside the target, on its disk";
        put(part, "half");
        file.Fail(ENOSPC);
        EXPECT_EQ(file.ReasonText(), "на диске не хватает места");
        EXPECT_FALSE(file.Commit());
    }
    EXPECT_EQ(contents(target), "old");
    EXPECT_EQ(left(), QStringList{"документ.docx"});
    {
        WholeFile file(target);
        ASSERT_TRUE(file.Open());
        put(file.Path(), "new");
        EXPECT_TRUE(file.Commit());
    }
    EXPECT_EQ(contents(target), "new");
    {
        // Given up without a word (an exception on the way): the part goes all the same.
        WholeFile file(target);
        ASSERT_TRUE(file.Open());
        put(file.Path(), "half");
    }
    EXPECT_EQ(left(), QStringList{"документ.docx"});
}

// Stated on its own the reason says the folder is not there; the message says it was
// not found.
TEST_F(WholeFileTest, AFolderThatIsNotThereIsNamed) {
    WholeFile file("/nonexistent-korvanta/отчёт.pdf");
    EXPECT_FALSE(file.Write("x"));
    EXPECT_EQ(file.ReasonText(), "папки /nonexistent-korvanta нет");

    WholeFile out(dir_.filePath("нет/Отчёт.pdf"));
    EXPECT_FALSE(out.Open());
    EXPECT_EQ(out.Why(), WholeFile::Reason::NoFolder);
    EXPECT_TRUE(out.Message().contains(QStringLiteral("папка «%1» не найдена")
                                           .arg(QDir::toNativeSeparators(dir_.filePath("нет")))))
        << out.Message().toStdString();
    EXPECT_FALSE(out.Commit());
}

// The spoilt contents of a writer that failed on its own are not kept either.
TEST_F(WholeFileTest, ContentsTheWriterGaveUpAreNotKept) {
    const QString target = dir_.filePath("Линия вала.pdf");
    {
        WholeFile out(target);
        ASSERT_TRUE(out.Open());
        out.Device().write("%PDF-1.4");
        out.Fail("печать прервана");
        EXPECT_FALSE(out.Commit());
        EXPECT_TRUE(out.Message().contains("печать прервана"));
    }
    {
        WholeFile abandoned(target);
        ASSERT_TRUE(abandoned.Open());
        abandoned.Device().write("%PDF-1.4");
    }  // never committed
    EXPECT_TRUE(left().isEmpty());
}

// Each reason in the export's words (stated on its own) and in the printout's (what befell
// the file).
struct ReasonCase {
    int error;
    const char* reason;
    const char* event;
};
class Reasons : public ::testing::TestWithParam<ReasonCase> {};
TEST_P(Reasons, AreTheUsersWords) {
    QTemporaryDir dir;
    const ReasonCase& c = GetParam();
    EXPECT_EQ(forms::WriteFailureReason(c.error, dir.path()),
              QString::fromUtf8(c.reason).arg(dir.path()));
    EXPECT_EQ(forms::WriteFailureWords(forms::WriteFailure(c.error, dir.path()), dir.path(),
                                       forms::Telling::Event),
              QString::fromUtf8(c.event).arg(dir.path()));
}
INSTANTIATE_TEST_SUITE_P(
    Errors, Reasons,
    ::testing::Values(
        ReasonCase{ENOSPC, "на диске не хватает места", "на диске не хватило места"},
        ReasonCase{EDQUOT, "исчерпана дисковая квота пользователя", "на диске не хватило места"},
        ReasonCase{EFBIG, "файл больше, чем допускает диск", "на диске не хватило места"},
        ReasonCase{EACCES, "нет прав на запись в папку %1", "нет прав на запись в папку «%1»"},
        ReasonCase{EPERM, "нет прав на запись в папку %1", "нет прав на запись в папку «%1»"},
        ReasonCase{EROFS, "диск с папкой %1 доступен только для чтения",
                   "диск с папкой «%1» доступен только для чтения"},
        ReasonCase{ENOENT, "папки %1 нет", "папка «%1» не найдена"},
        ReasonCase{EIO, "ошибка ввода-вывода при записи на диск",
                   "ошибка ввода-вывода при записи на диск"},
        // A writer that did not say why, on a folder with room and rights.
        ReasonCase{0, "ошибка ввода-вывода при записи на диск",
                   "ошибка ввода-вывода при записи на диск"},
        ReasonCase{EINVAL, "ошибка ввода-вывода при записи на диск",
                   "ошибка ввода-вывода при записи на диск"}));

TEST(WriteFailureText, NamesTheFileAndTheReason) {
    EXPECT_EQ(forms::WriteFailureText("/tmp/k/Экспорт-1.docx", "на диске не хватает места"),
              "Не удалось записать файл\r\n/tmp/k/Экспорт-1.docx\r\nНа диске не хватает места.");
}

// A real small disk and a real read-only one, where the tests may mount them.
TEST(WholeFileOnDisk, FullAndReadOnlyDisksAreToldApart) {
    testsupport::SmallDisk small(64 * 1024);
    if (!small.mounted()) GTEST_SKIP() << "no right to mount a disk";
    const QString target = small.file("Отчёт.pdf");
    put(target, "прежний");
    {
        WholeFile out(target);
        ASSERT_TRUE(out.Open());
        for (int i = 0; i < 40; ++i) out.Device().write(QByteArray(4096, 'x'));
        EXPECT_FALSE(out.Commit());
        EXPECT_EQ(out.Why(), WholeFile::Reason::NoSpace) << out.Message().toStdString();
    }
    EXPECT_EQ(contents(target), QByteArray("прежний"));
    EXPECT_EQ(small.files(), QStringList{"Отчёт.pdf"});

    testsupport::SmallDisk readOnly(64 * 1024, testsupport::SmallDisk::ReadOnly);
    ASSERT_TRUE(readOnly.mounted());
    WholeFile out(readOnly.file("Отчёт.pdf"));
    EXPECT_FALSE(out.Open());
    EXPECT_EQ(out.Why(), WholeFile::Reason::ReadOnly) << out.Message().toStdString();
    EXPECT_TRUE(out.Message().contains("только для чтения"));
}

// An earlier file on a disk that became read-only: the disk is the reason, named with
// its folder, not the file's protection; the earlier file stays.
TEST(WholeFileOnDisk, AnEarlierFileOnAReadOnlyDiskIsToldByTheDisk) {
    testsupport::SmallDisk disk(64 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << "no right to mount a disk";
    const QString target = disk.file("Диаграмма.pdf");
    put(target, "прежний");
    ASSERT_TRUE(disk.makeReadOnly());
    WholeFile out(target);
    EXPECT_FALSE(out.Open());
    EXPECT_EQ(out.Why(), WholeFile::Reason::ReadOnly);
    const QString message = out.Message();
    EXPECT_TRUE(message.contains("доступен только для чтения")) << message.toStdString();
    EXPECT_TRUE(message.contains(QDir::toNativeSeparators(disk.path()))) << message.toStdString();
    EXPECT_TRUE(message.contains(QDir::toNativeSeparators(target))) << message.toStdString();
    EXPECT_FALSE(message.contains("защищён")) << message.toStdString();
    EXPECT_EQ(contents(target), QByteArray("прежний"));
}

// A library that writes by name and says only that it failed: the folder tells why.
TEST(WholeFileOnDisk, ALibraryThatGivesNoReasonIsToldByTheFolder) {
    testsupport::SmallDisk disk(1024 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << "no right to mount a disk";
    const QString target = disk.file("книга.xlsx");
    for (const bool full : {false, true}) {
        WholeFile out(target);
        ASSERT_TRUE(out.Open());
        put(out.Path(), QByteArray(full ? 2 * 1024 * 1024 : 1024, 'x'));
        out.Fail(0);
        EXPECT_EQ(out.Why(), full ? WholeFile::Reason::NoSpace : WholeFile::Reason::Device)
            << out.ReasonText().toStdString();
        EXPECT_FALSE(out.Commit());
        EXPECT_TRUE(disk.files().isEmpty()) << disk.files().join(' ').toStdString();
    }
}

}  // namespace
