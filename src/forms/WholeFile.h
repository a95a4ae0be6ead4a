#pragma once

// A file the program writes for the user (a PDF, a workbook, a document, a picture):
// written beside its target under a temporary name and put in the target's place only
// when it is whole and on the disk. On any failure the temporary file goes, an earlier
// file of that name stays as it was, and the reason is said in Russian, never in a
// library's or the system's words.
//
// A writer that writes to a device:
//
//     forms::WholeFile out(path);
//     if (!out.Open() || !writeEverything(out.Device()) || !out.Commit())
//         forms::MsgBox(out.Message(), forms::vbExclamation, title);
//
// A library that writes a file by name itself writes into Path():
//
//     if (!out.Open()) return fail(out.ReasonText());
//     if (!library_write(out.Path())) out.Fail(errno);
//     if (!out.Commit()) return fail(out.ReasonText());
//
// A write that fails is remembered: Commit() then refuses, however the writer went on.

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <memory>

namespace forms {

class WholeFile {
public:
    enum class Reason {
        None,
        NoSpace,   // the disk is full
        Quota,     // the user's share of the disk is used up
        TooLarge,  // the file outgrew what the disk (or the system) lets one file be
        NoAccess,  // no right to write the folder or the file
        ReadOnly,  // a read-only disk or a write-protected file
        Device,    // the disk answered with an input/output error
        NoFolder,  // the folder does not exist
        Other      // the writer's own words, or a name that cannot be a file
    };

    explicit WholeFile(QString target);
    ~WholeFile();  // discards what was not committed
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;

    // Makes the empty temporary file beside the target; false when it cannot be made.
    bool Open();
    // Where the contents go; valid after Open().
    QIODevice& Device();
    // The temporary file's name, for a library that writes a file by name; "" when
    // there is none.
    const QString& Path() const { return part_; }
    // Puts the whole file in the target's place; false (the temporary file removed, the
    // target untouched) when any write failed or the file could not be completed.
    bool Commit();
    // Open, all of `data`, Commit.
    bool Write(const QByteArray& data);
    // Gives the file up: the temporary file goes, the target stays as it was.
    void Discard();
    // Marks the contents as spoilt by the writer (a drawing that failed part way): the
    // file is not committed, and `words` are the reason the message gives.
    void Fail(const QString& words);
    // The writer failed with that error number (0 when it did not say): the file is not
    // committed, and the reason is the one the error number or the folder shows.
    void Fail(int error);

    const QString& Target() const { return target_; }
    bool Failed() const { return reason_ != Reason::None; }
    Reason Why() const { return reason_; }
    // The reason stated on its own, for a message of the caller's: "на диске не хватает
    // места".
    QString ReasonText() const;
    // "Файл «…» не записан: <reason, as what befell the file>. <what became of an
    // earlier file>"
    QString Message() const;

    // Tests: from now on, every file opened takes `bytes` bytes through Device() and then
    // fails its writes as a full disk (or a failing one) does; a negative count: writes
    // succeed again.
    static void SimulateFailureAfter(qint64 bytes, Reason reason = Reason::NoSpace);

private:
    class Writer;
    bool put(const char* data, qint64 len);
    bool flush();
    void fail(Reason reason, const QString& words = {});
    void failWith(int error);
    void removePart();

    QString target_;
    QString folder_;
    bool targetExisted_ = false;
    QString part_;
    int fd_ = -1;
    QByteArray pending_;  // what Device() took and the disk has not yet
    std::unique_ptr<Writer> writer_;
    Reason reason_ = Reason::None;
    QString words_;  // the writer's own, in place of the reason's
};

// Why writing into `folder` failed, from the system's error number. An error number
// that names none of the reasons (0: the writer did not say) is told by what the folder
// shows: full, closed to the user, or else an input/output error.
WholeFile::Reason WriteFailure(int error, const QString& folder);

// A reason in words. Stated on its own it says what is so ("на диске не хватает места");
// told as what befell a file, what happened ("на диске не хватило места").
enum class Telling { State, Event };
QString WriteFailureWords(WholeFile::Reason reason, const QString& folder,
                          Telling telling = Telling::State);

// WriteFailureWords(WriteFailure(error, folder), folder).
QString WriteFailureReason(int error, const QString& folder);

// The export's message: "Не удалось записать файл", the file and the reason.
QString WriteFailureText(const QString& path, const QString& reason);

}  // namespace forms
