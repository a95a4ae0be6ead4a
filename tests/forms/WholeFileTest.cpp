// A file the program writes for the user is whole or not there: written beside its
// target, put in its place only when every byte reached the disk; a failure leaves an
// earlier file as it was, no temporary file behind, and a reason in Russian.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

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

class WholeFileTest : public ::testing::Test {
protected:
    void TearDown() override { WholeFile::SimulateFailureAfter(-1); }
    QStringList left() const { return QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden); }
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

TEST_F(WholeFileTest, AFolderThatIsNotThereIsNamed) {
    WholeFile out(dir_.filePath("нет/Отчёт.pdf"));
    EXPECT_FALSE(out.Open());
    EXPECT_EQ(out.Why(), WholeFile::Reason::NoFolder);
    EXPECT_TRUE(out.Message().contains("не найдена")) << out.Message().toStdString();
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

}  // namespace
