// Files written for the user whole or not at all: a new file beside the target takes
// its name only when complete; a failure leaves the old file and nothing else.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>

#include "forms/SafeFile.h"

namespace {

// Drives forms::SafeFile against real temporary folders and, after success or failure, reads back
// the target's bytes, the folder's listing and the reason text. A file is written by one of two
// routes: Write does everything in one call, while Begin hands out a path for a writer that opens
// files by name, and Commit or Fail then settles it. FileSizeLimit provokes a real write error for
// the first route. The cases at the end check the wording alone, from error number to reason and
// from reason to full message.
QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Hidden files are listed too, so a leftover part whose name starts with a dot cannot slip past
// the checks.
QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// A failed ASSERT_TRUE leaves only this helper: the test that called it is marked failed but runs
// on.
void put(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Writes beyond `bytes` fail for this process while it lives, as on a full disk: midway,
// with an error number.
class FileSizeLimit {
public:
    // SIGXFSZ has to be ignored first: by default it kills the process at the first write past the
    // limit, whereas ignored it lets write fail with EFBIG.
    explicit FileSizeLimit(qint64 bytes) {
        ::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit small = saved_;
        // Only the soft limit drops; the hard one stays, so the destructor may raise it again
        // without privileges.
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

TEST(SafeFileTest, ANewFileReplacesTheOldOneWholeWithItsAccessRights) {
    QTemporaryDir dir;
    const QString target = dir.filePath("отчёт.pdf");
    put(target, "old");
    // 0400 + 0200 + 0040 gives the 0640 expected below.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    forms::SafeFile file(target);
    ASSERT_TRUE(file.Write(QByteArray(100000, 'n'))) << file.Reason().toStdString();
    EXPECT_EQ(contents(target), QByteArray(100000, 'n'));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(filesIn(dir.path()), QStringList{"отчёт.pdf"});
}

TEST(SafeFileTest, AWriteThatFailsMidwayLeavesTheOldFileAndNothingElse) {
    QTemporaryDir dir;
    const QString target = dir.filePath("книга.xlsx");
    put(target, "old");
    forms::SafeFile file(target);
    {
        const FileSizeLimit limit(4096);
        EXPECT_FALSE(file.Write(QByteArray(100000, 'n')));
    }
    EXPECT_EQ(file.Reason(), "файл больше, чем допускает диск");
    EXPECT_EQ(contents(target), "old");
    EXPECT_EQ(filesIn(dir.path()), QStringList{"книга.xlsx"});
}

TEST(SafeFileTest, AWriterByNameWritesBesideAndAFailureRemovesItsPart) {
    QTemporaryDir dir;
    const QString target = dir.filePath("документ.docx");
    put(target, "old");
    {
        forms::SafeFile file(target);
        const QString part = file.Begin();
        ASSERT_FALSE(part.isEmpty()) << file.Reason().toStdString();
        EXPECT_EQ(QFileInfo(part).absolutePath(), dir.path()) << "beside the target, on its disk";
        put(part, "half");
        // The part is on disk and readable, so only this call tells the file that its contents
        // must not be kept.
        file.Fail(ENOSPC);
        EXPECT_EQ(file.Reason(), "на диске не хватает места");
        EXPECT_FALSE(file.Commit());
    }
    // Checked after the scope closes, so whatever the destructor does is included.
    EXPECT_EQ(contents(target), "old");
    EXPECT_EQ(filesIn(dir.path()), QStringList{"документ.docx"});
    {
        forms::SafeFile file(target);
        put(file.Begin(), "new");
        EXPECT_TRUE(file.Commit());
    }
    EXPECT_EQ(contents(target), "new");
    {
        // Given up without a word (an exception on the way): the part goes all the same.
        forms::SafeFile file(target);
        put(file.Begin(), "half");
    }
    EXPECT_EQ(filesIn(dir.path()), QStringList{"документ.docx"});
}

TEST(SafeFileTest, AFolderThatIsNotThereIsNamed) {
    forms::SafeFile file("/nonexistent-korvanta/отчёт.pdf");
    EXPECT_FALSE(file.Write("x"));
    EXPECT_EQ(file.Reason(), "папки /nonexistent-korvanta нет");
}

// A %1 in the reason stands for the folder; texts without it pass through arg unchanged.
struct ReasonCase {
    int error;
    const char* reason;
};
class Reasons : public ::testing::TestWithParam<ReasonCase> {};
TEST_P(Reasons, AreTheUsersWords) {
    QTemporaryDir dir;
    EXPECT_EQ(forms::WriteFailureReason(GetParam().error, dir.path()),
              QString::fromUtf8(GetParam().reason).arg(dir.path()));
}
INSTANTIATE_TEST_SUITE_P(
    Errors, Reasons,
    ::testing::Values(ReasonCase{ENOSPC, "на диске не хватает места"},
                      ReasonCase{EDQUOT, "исчерпана дисковая квота пользователя"},
                      ReasonCase{EACCES, "нет прав на запись в папку %1"},
                      ReasonCase{EPERM, "нет прав на запись в папку %1"},
                      ReasonCase{EROFS, "диск доступен только для чтения"},
                      ReasonCase{EIO, "ошибка ввода-вывода при записи на диск"},
                      // A writer that did not say why, on a folder with room and rights.
                      ReasonCase{0, "ошибка ввода-вывода при записи на диск"},
                      ReasonCase{EINVAL, "ошибка ввода-вывода при записи на диск"}));

TEST(SafeFileTest, TheMessageNamesTheFileAndTheReason) {
    // The reason arrives in lower case without a full stop; the message capitalises it, ends the
    // sentence and separates its lines with CRLF.
    EXPECT_EQ(forms::WriteFailureText("/tmp/k/Экспорт-1.docx", "на диске не хватает места"),
              "Не удалось записать файл\r\n/tmp/k/Экспорт-1.docx\r\nНа диске не хватает места.");
}

}  // namespace
