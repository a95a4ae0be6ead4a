#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

// The office suite's converter run headless on files, with a profile and a home of its
// own in a temporary folder, so the user's real profiles are never touched. Tests that
// need it skip when it is not installed (CI installs it).
//
// On a loaded machine the suite's first start alone may take minutes: the converter is
// waited for as long as it keeps working (its processes use the processor), and given
// up only when it stands still for minutes or runs past half an hour. Every file of one
// call is converted by one start of the suite.
class OfficeConvert {
public:
    static QString program() { return QStandardPaths::findExecutable(QStringLiteral("soffice")); }

    // Converts `files` into `filter` ("pdf", "csv:…") inside the output folder; true when
    // the converter ended well and wrote a file for each. `log` gets what it printed.
    bool run(const QStringList& files, const QString& filter, QString& log) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home_.path());
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program(),
                QStringList{
                    QStringLiteral("--headless"), QStringLiteral("--norestore"),
                    QStringLiteral("-env:UserInstallation=") +
                        QUrl::fromLocalFile(home_.filePath(QStringLiteral("profile"))).toString(),
                    QStringLiteral("--convert-to"), filter, QStringLiteral("--outdir"), out()} +
                    files);
        const bool finished = waitWhileWorking(p);
        if (!finished) p.kill();
        p.waitForFinished(10000);
        log = QString::fromLocal8Bit(p.readAll());
        if (!finished) log += QStringLiteral("\n[the converter stood still and was stopped]");
        bool written = true;
        const QString suffix = filter.section(u':', 0, 0);
        for (const QString& f : files)
            written =
                written && QFile::exists(outFile(QFileInfo(f).completeBaseName() + u'.' + suffix));
        return finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 &&
               !log.contains(QStringLiteral("Error")) &&
               (written || filter.startsWith(QStringLiteral("csv")));
    }
    bool run(const QString& file, const QString& filter, QString& log) {
        return run(QStringList{file}, filter, log);
    }

    QString out() const { return home_.filePath(QStringLiteral("out")); }
    QString outFile(const QString& name) const { return QDir(out()).filePath(name); }

private:
    static constexpr qint64 kStandingStillMs = 180000;
    static constexpr qint64 kLongestMs = 1800000;

    // Processor time (clock ticks) used so far by `root` and every process under it,
    // those that ended included.
    static long long treeTicks(qint64 root) {
        QHash<qint64, QList<qint64>> children;
        QHash<qint64, long long> ticks;
        const QStringList pids =
            QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString& pid : pids) {
            bool number = false;
            const qint64 id = pid.toLongLong(&number);
            if (!number) continue;
            QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
            if (!stat.open(QIODevice::ReadOnly)) continue;
            const QByteArray line = stat.readAll();
            // After the name in brackets: state, parent, …, utime (14), stime, cutime, cstime.
            const QList<QByteArray> f = line.mid(line.lastIndexOf(')') + 2).split(' ');
            if (f.size() < 15) continue;
            children[f[1].toLongLong()].append(id);
            ticks[id] =
                f[11].toLongLong() + f[12].toLongLong() + f[13].toLongLong() + f[14].toLongLong();
        }
        long long sum = 0;
        QList<qint64> todo{root};
        while (!todo.isEmpty()) {
            const qint64 id = todo.takeLast();
            sum += ticks.value(id);
            todo += children.value(id);
        }
        return sum;
    }

    static bool waitWhileWorking(QProcess& p) {
        QElapsedTimer all, still;
        all.start();
        still.start();
        long long used = -1;
        while (!p.waitForFinished(2000)) {
            if (p.state() == QProcess::NotRunning) return true;
            const long long now = treeTicks(p.processId());
            if (now != used) {
                used = now;
                still.restart();
            }
            if (still.elapsed() > kStandingStillMs || all.elapsed() > kLongestMs) return false;
        }
        return true;
    }

    QTemporaryDir home_;
};
