/*
 * Gives tests private surroundings: user folders redirected through the environment, an empty or
 * copied database, and the output of outside tools.
 */
#include "support/TestSupport.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <stdexcept>

#include "dao/Database.h"

namespace testsupport {

std::shared_ptr<dao::Database> OpenEmptyFile(const QString& path) {
    QFile f(path);
    // WriteOnly truncates, so a file already at the path loses its content before the database
    // opens it.
    if (!f.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot create " + path.toStdString());
    f.close();
    return dao::Database::Open(path);
}

void isolateUserFiles() {
    // Static, so the folder lasts until the process ends; a local one would be removed on return
    // while the variables still pointed at it.
    static QTemporaryDir home;
    const QString h = home.path();
    QDir(h).mkpath("config");
    QDir(h).mkpath("data");
    QDir(h).mkpath("cache");
    // What the program leaves in the temporary folder goes with the test's own, which
    // is open to every user as the system's is: some tests run as another user.
    static QTemporaryDir temp;
    ::chmod(QFile::encodeName(temp.path()).constData(), 01777);
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    qputenv("HOME", h.toUtf8());
    qputenv("XDG_CONFIG_HOME", (h + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (h + "/data").toUtf8());
    qputenv("XDG_CACHE_HOME", (h + "/cache").toUtf8());
    QStandardPaths::setTestModeEnabled(true);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, h + "/config");
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, h + "/config");
}

QString runTool(const QString& tool, const QStringList& args) {
    const QString exe = QStandardPaths::findExecutable(tool);
    if (exe.isEmpty()) return {};
    QProcess p;
    p.start(exe, args);
    // Waits up to 30 seconds; the exit code is not consulted, so the caller judges by the text
    // alone.
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

ProgramDir::ProgramDir() {
    if (!dir_.isValid()) throw std::runtime_error("no temporary folder");
    if (!QFile::copy(QStringLiteral(KORVANTA_DELIVERED_DB), dbPath()))
        throw std::runtime_error("cannot copy the delivered database");
    // QFile::copy carries the permissions over, and a read-only delivered file would give a copy
    // its owner could not write.
    QFile::setPermissions(dbPath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
}

QString ProgramDir::dbPath() const { return dir_.filePath("Korvanta.mdb"); }

}  // namespace testsupport
