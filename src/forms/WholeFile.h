#pragma once

// A file the program writes for the user (a PDF, a workbook, a document, a picture):
// written beside its target under a temporary name and put in the target's place only
// when it is whole. On any failure the temporary file goes, an earlier file of that name
// stays as it was, and Message() names the file and the reason in Russian.
//
//     forms::WholeFile out(path);
//     if (!out.Open() || !writeEverything(out.Device()) || !out.Commit())
//         forms::MsgBox(out.Message(), forms::vbExclamation, title);
//
// A write that fails is remembered: Commit() then refuses, however the writer went on.

#include <QIODevice>
#include <QString>
#include <memory>

namespace forms {

class WholeFile {
public:
    enum class Reason {
        None,
        NoSpace,   // the disk (or the user's quota) is full
        NoAccess,  // no right to write the folder or the file
        ReadOnly,  // a read-only disk or a write-protected file
        Device,    // the disk answered with an input/output error
        NoFolder,  // the folder does not exist
        Other      // anything else, in the system's own words
    };

    explicit WholeFile(QString target);
    ~WholeFile();  // discards what was not committed
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;

    // Makes the temporary file beside the target; false when it cannot be made.
    bool Open();
    // Where the contents go; valid after Open().
    QIODevice& Device();
    // Puts the whole file in the target's place; false (the temporary file removed, the
    // target untouched) when any write failed or the file could not be completed.
    bool Commit();
    // Gives the file up: the temporary file goes, the target stays as it was.
    void Discard();
    // Marks the contents as spoilt by the writer (a drawing that failed part way): the
    // file is not committed, and `words` are the reason the message gives.
    void Fail(const QString& words);

    const QString& Target() const { return target_; }
    bool Failed() const { return reason_ != Reason::None; }
    Reason Why() const { return reason_; }
    // The reason in words, for the message: "на диске не хватило места".
    const QString& ReasonText() const { return words_; }
    // "Файл «…» не записан: <reason>. <what became of an earlier file>"
    QString Message() const;

    // Tests: from now on, every file opened takes `bytes` bytes and then fails its writes
    // as a full disk (or a failing one) does; a negative count: writes succeed again.
    static void SimulateFailureAfter(qint64 bytes, Reason reason = Reason::NoSpace);

private:
    class Writer;
    void fail(Reason reason, const QString& words);
    void fail(Reason reason);  // in the words for the reason
    void failFromSystem(const QString& systemText, int fallbackErrno);

    QString target_;
    bool targetExisted_ = false;
    std::unique_ptr<Writer> writer_;
    Reason reason_ = Reason::None;
    QString words_;
};

}  // namespace forms
