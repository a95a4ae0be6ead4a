// The process that reads an old engine's file: what it holds of the program, where its
// output goes, and that it does not outlive the program. The program is played by this
// test program itself, started again in a helper mode, so that it can be killed.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include "exchange/JetFile.h"

namespace {

const char* kHelperFile = "KORVANTA_JET_HELPER_FILE";

QString sample(const QString& name) { return QStringLiteral(KORVANTA_JET_SAMPLES "/") + name; }

// The helper: reads the file it is given, as the merge would, and says what came of it.
TEST(JetReaderHelper, DISABLED_ReadsTheFileItIsGiven) {
    const QString file = qEnvironmentVariable(kHelperFile);
    if (file.isEmpty()) GTEST_SKIP();
    try {
        exchange::ReadJetTables(file);
    } catch (const dao::Error&) {
    }
}

// This test program in helper mode, reading `file`; its own output goes to `output`.
void startHelper(QProcess& p, const QString& file, const QString& output,
                 const QStringList& environment = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kHelperFile, file);
    for (const QString& e : environment) env.insert(e.section('=', 0, 0), e.section('=', 1));
    p.setProcessEnvironment(env);
    p.setStandardOutputFile(output);
    p.setStandardErrorFile(output, QIODevice::Append);
    p.start(QCoreApplication::applicationFilePath(),
            {"--gtest_filter=JetReaderHelper.DISABLED_ReadsTheFileItIsGiven",
             "--gtest_also_run_disabled_tests", "--gtest_brief=1"});
    ASSERT_TRUE(p.waitForStarted());
}

// Children of `parent` by their process ids.
std::vector<pid_t> childrenOf(qint64 parent) {
    std::vector<pid_t> out;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool ok = false;
        const pid_t pid = entry.toInt(&ok);
        if (!ok) continue;
        QFile stat("/proc/" + entry + "/stat");
        if (!stat.open(QIODevice::ReadOnly)) continue;
        // pid (name) state ppid …: the name may hold blanks, so read after its ')'.
        const QByteArray s = stat.readAll();
        const QList<QByteArray> rest = s.mid(s.lastIndexOf(')') + 2).split(' ');
        if (rest.size() > 1 && rest[1].toLongLong() == parent) out.push_back(pid);
    }
    return out;
}

// While reading, the child holds the answer pipe and /dev/null, and nothing else; when the
// program is killed, the child ends too. The file is a pipe that nobody writes, so the
// child waits on it as it might on a slow disk.
TEST(JetReaderProcess, HoldsOnlyItsPipeAndEndsWhenTheProgramIsKilled) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath("медленный.mdb");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The orphaned reader comes to this process, which can then wait for it.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);

    QProcess helper;
    startHelper(helper, fifo, dir.filePath("output.txt"));
    pid_t reader = 0;
    QElapsedTimer clock;
    clock.start();
    while (reader == 0 && clock.elapsed() < 10000) {
        for (pid_t c : childrenOf(helper.processId())) reader = c;
        if (reader == 0) QThread::msleep(10);
    }
    ASSERT_NE(reader, 0) << "the helper started no reader";
    QThread::msleep(100);  // past the exec
    EXPECT_EQ(
        QFileInfo(QStringLiteral("/proc/%1/exe").arg(reader)).symLinkTarget().section('/', -1),
        "korvanta-jetreader");

    QStringList held;
    for (const QFileInfo& fd :
         QDir(QStringLiteral("/proc/%1/fd").arg(reader)).entryInfoList(QDir::System))
        held << fd.fileName() + " " + fd.symLinkTarget().section('/', -1);
    held.sort();
    ASSERT_EQ(held.size(), 4) << held.join(", ").toStdString();
    EXPECT_EQ(held[0], "0 null");
    EXPECT_EQ(held[1], "1 null");
    EXPECT_EQ(held[2], "2 null");
    EXPECT_TRUE(held[3].startsWith("3 pipe:")) << held[3].toStdString();

    ::kill(static_cast<pid_t>(helper.processId()), SIGKILL);
    helper.waitForFinished();
    int status = 0;
    pid_t ended = 0;
    clock.restart();
    while ((ended = ::waitpid(reader, &status, WNOHANG)) == 0 && clock.elapsed() < 5000)
        QThread::msleep(10);
    ASSERT_EQ(ended, reader) << "the reader outlived the program";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
}

// libmdb writes hex dumps of rows when asked (MDBOPTS) and complaints about damaged pages
// to the standard streams: none of it reaches the program's.
TEST(JetReaderProcess, LibmdbWritesNothingToTheProgramsOutput) {
    QTemporaryDir dir;
    QFile in(sample("testV2000.mdb"));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray bytes = in.readAll();
    bytes[2 * 4096] = 0x11;  // the catalogue's definition page is no longer one
    const QString damaged = dir.filePath("damaged.mdb");
    QFile out(damaged);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();

    for (const QString& file : {sample("testV2000.mdb"), damaged}) {
        SCOPED_TRACE(file.toStdString());
        QProcess helper;
        const QString output = dir.filePath("output.txt");
        startHelper(helper, file, output, {"MDBOPTS=debug_all"});
        ASSERT_TRUE(helper.waitForFinished(60000));
        QFile o(output);
        ASSERT_TRUE(o.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(o.readAll());
        EXPECT_FALSE(text.contains("mdb_read_table")) << text.toStdString();
        EXPECT_FALSE(text.contains(QRegularExpression("[0-9a-f]{4}x  [0-9a-f]{2} ")))
            << text.left(2000).toStdString();
        EXPECT_TRUE(text.contains("PASSED")) << text.toStdString();
    }
}

}  // namespace
