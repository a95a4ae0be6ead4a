#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace dao {
class Database;
}

namespace testsupport {

// Points HOME, XDG folders and QSettings at a private temporary folder, so that no
// test reads or writes the user's real settings. Called once before QApplication.
void isolateUserFiles();

// The standard output of a program found on the PATH (the PDF tools pdfinfo,
// pdftotext, pdftoppm); empty when it is not installed, so the caller can skip.
QString runTool(const QString& tool, const QStringList& args);

// A database of a test's own, opened in a new empty file at `path`.
std::shared_ptr<dao::Database> OpenEmptyFile(const QString& path);

// A temporary program folder holding a fresh copy of the delivered database.
class ProgramDir {
public:
    ProgramDir();
    QString path() const { return dir_.path(); }
    QString dbPath() const;  // <folder>/Korvanta.mdb
    QString file(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
};

}  // namespace testsupport
