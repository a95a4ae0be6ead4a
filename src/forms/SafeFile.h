#pragma once

// A file written for the user whole or not at all. The content goes into a new file
// beside the target, which takes the target's name only once it is complete and on
// the disk; on any failure the new file is removed and a file that had the target's
// name stays as it was. Why a write failed is said in the user's words, never in a
// library's.
//
//     forms::SafeFile file(path);
//     if (!file.Write(bytes)) tell(forms::WriteFailureText(path, file.Reason()));
//
// A writer that writes a file by name itself (a library) writes into Begin()'s path:
//
//     const QString part = file.Begin();
//     if (part.isEmpty() || !library_write(part)) file.Fail(errno);
//     else file.Commit();

#include <QByteArray>
#include <QString>

namespace forms {

// Why writing into `folder` failed, from the system's error number: no room on the
// disk, no right to write there, a disk that only reads, a folder that is not there,
// or a failure of the disk itself. An error number that says none of these (0: the
// writer did not say) is told by what the folder shows: full, closed to the user, or
// else an input-output error.
QString WriteFailureReason(int error, const QString& folder);

// The message for the user: the file and the reason.
QString WriteFailureText(const QString& path, const QString& reason);

class SafeFile {
public:
    explicit SafeFile(const QString& target);
    ~SafeFile();  // removes a new file not committed
    SafeFile(const SafeFile&) = delete;
    SafeFile& operator=(const SafeFile&) = delete;

    const QString& Target() const { return target_; }

    // Makes the new, empty file beside the target and gives its path; "" and a
    // reason on failure.
    QString Begin();
    // The new file, complete, onto the disk and under the target's name; false and a
    // reason on failure, the new file then removed.
    bool Commit();
    // The writer failed with that error number (0 when it did not say): the new file
    // is removed and the reason kept.
    void Fail(int error);

    // Begin, all of `data`, Commit.
    bool Write(const QByteArray& data);

    // Why the last step failed, for WriteFailureText.
    const QString& Reason() const { return reason_; }

private:
    void failWith(int error);
    void removePart();

    QString target_;
    QString folder_;
    QString part_;
    QString reason_;
};

}  // namespace forms
