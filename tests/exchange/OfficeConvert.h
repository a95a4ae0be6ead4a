#pragma once

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

// The office suite's converter run headless on a file, with a profile and a home of its
// own in a temporary folder, so the user's real profiles are never touched. Tests that
// need it skip when it is not installed (CI installs it).
class OfficeConvert {
public:
    static QString program() { return QStandardPaths::findExecutable(QStringLiteral("soffice")); }

    // Converts `file` into `filter` ("pdf", "csv:…") inside the output folder; true when
    // the converter ended well and wrote something. `log` gets what it printed.
    bool run(const QString& file, const QString& filter, QString& log) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home_.path());
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program(), {QStringLiteral("--headless"), QStringLiteral("--norestore"),
                            QStringLiteral("-env:UserInstallation=") +
                                QUrl::fromLocalFile(home_.filePath(QStringLiteral("profile"))).toString(),
                            QStringLiteral("--convert-to"), filter, QStringLiteral("--outdir"), out(), file});
        // A converter that hangs must not hold the test run: two minutes is plenty.
        const bool finished = p.waitForFinished(120000);
        if (!finished) p.kill();
        log = QString::fromLocal8Bit(p.readAll());
        return finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 &&
               !log.contains(QStringLiteral("Error"));
    }

    QString out() const { return home_.filePath(QStringLiteral("out")); }
    QString outFile(const QString& name) const { return QDir(out()).filePath(name); }

private:
    QTemporaryDir home_;
};
