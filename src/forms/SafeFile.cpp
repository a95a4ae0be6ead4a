/*
 * Writes a file under a temporary name in the target's folder and renames it over the target once
 * it has been synced. Begin makes the part file, the caller or Write fills it, and Commit syncs
 * and renames it. part_ holds the path of a file still to be committed and is empty otherwise, so
 * the destructor and a repeated Begin know what to delete. Every failure goes through failWith,
 * which turns an errno into the text kept in reason_.
 */
#include "forms/SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>

namespace forms {

namespace {

// Below this the disk counts as full: a writer that failed there ran out of room.
constexpr unsigned long long kNearlyFull = 256 * 1024;

QByteArray encoded(const QString& path) { return QFile::encodeName(path); }

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

// The reason an error number names; "" for one that names none of them.
QString namedReason(int error, const QString& folder) {
    switch (error) {
        case ENOSPC:
            return QStringLiteral("на диске не хватает места");
        case EDQUOT:
            return QStringLiteral("исчерпана дисковая квота пользователя");
        case EFBIG:
            return QStringLiteral("файл больше, чем допускает диск");
        case EACCES:
        case EPERM:
            return QStringLiteral("нет прав на запись в папку %1").arg(shown(folder));
        case EROFS:
            return QStringLiteral("диск доступен только для чтения");
        case ENOENT:
        case ENOTDIR:
            return QStringLiteral("папки %1 нет").arg(shown(folder));
        case EIO:
            return QStringLiteral("ошибка ввода-вывода при записи на диск");
        default:
            return {};
    }
}

// EINTR counts as closed: on Linux the descriptor is already released, and closing it again could
// hit one that another thread has just opened.
bool closeChecked(int fd) {
    const int r = ::close(fd);
    return r == 0 || errno == EINTR;
}

}  // namespace

QString WriteFailureReason(int error, const QString& folder) {
    if (QString named = namedReason(error, folder); !named.isEmpty()) return named;
    struct statvfs disk {};
    // With 50 free blocks of 4096 bytes, 204800 is below 262144, so the disk counts as full.
    // f_bavail leaves out the blocks reserved for root.
    if (::statvfs(encoded(folder).constData(), &disk) == 0 &&
        static_cast<unsigned long long>(disk.f_bavail) * disk.f_frsize < kNearlyFull)
        return namedReason(ENOSPC, folder);
    // access sets errno itself, so a vanished folder (ENOENT) is told apart from a forbidden one
    // (EACCES).
    if (::access(encoded(folder).constData(), W_OK) != 0)
        if (QString named = namedReason(errno, folder); !named.isEmpty()) return named;
    return namedReason(EIO, folder);
}

QString WriteFailureText(const QString& path, const QString& reason) {
    QString why = reason;
    // The reasons start in lower case. The check is needed because an empty string has no first
    // character to index.
    if (!why.isEmpty()) why[0] = why[0].toUpper();
    return QStringLiteral("Не удалось записать файл\r\n%1\r\n%2.").arg(shown(path), why);
}

SafeFile::SafeFile(const QString& target)
    : target_(target), folder_(QFileInfo(target).absolutePath()) {}

SafeFile::~SafeFile() { removePart(); }

void SafeFile::removePart() {
    if (part_.isEmpty()) return;
    ::unlink(encoded(part_).constData());
    part_.clear();
}

void SafeFile::failWith(int error) {
    // The reason is worked out before the part file goes: deleting it first could free enough room
    // to hide a full disk.
    reason_ = WriteFailureReason(error, folder_);
    removePart();
}

void SafeFile::Fail(int error) { failWith(error); }

QString SafeFile::Begin() {
    removePart();
    reason_.clear();
    // The new file keeps the access rights of the file it will replace.
    struct stat old {};
    const bool replaces = ::stat(encoded(target_).constData(), &old) == 0;
    // The same folder means the same file system, which rename needs to replace the target in one
    // step.
    const QString stem = folder_ + QStringLiteral("/.") + QFileInfo(target_).fileName() + u'.';
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = stem + QString::number(QRandomGenerator::global()->generate(), 36);
        const int fd =
            ::open(encoded(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            // The name is taken, so another random one is tried; O_EXCL keeps an existing file
            // from being opened here.
            if (errno == EEXIST) continue;
            failWith(errno);
            return {};
        }
        part_ = name;
        // The umask trims the 0666 given to open, so the old rights are set explicitly. The mask
        // drops the file type: 0100640 becomes 0640.
        const bool rights = !replaces || ::fchmod(fd, old.st_mode & 07777) == 0;
        // Saved now because the close below may overwrite errno.
        const int error = errno;
        if (!closeChecked(fd) || !rights) {
            failWith(rights ? errno : error);
            return {};
        }
        return part_;
    }
    failWith(EEXIST);
    return {};
}

bool SafeFile::Commit() {
    if (part_.isEmpty()) {
        // A reason left by an earlier failure is kept; only when there is none is the folder
        // examined.
        if (reason_.isEmpty()) reason_ = WriteFailureReason(0, folder_);
        return false;
    }
    // On the disk before it takes the name: a crash leaves the old file or the new
    // one, never a name over an empty file.
    const int fd = ::open(encoded(part_).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        failWith(errno);
        return false;
    }
    if (::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        failWith(error);
        return false;
    }
    ::close(fd);
    if (::rename(encoded(part_).constData(), encoded(target_).constData()) != 0) {
        failWith(errno);
        return false;
    }
    // The part now bears the target's name, so the destructor has nothing left to remove.
    part_.clear();
    // The new name on the disk too; a folder that cannot say so has the file all the same.
    const int dir = ::open(encoded(folder_).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool SafeFile::Write(const QByteArray& data) {
    if (Begin().isEmpty()) return false;
    const int fd = ::open(encoded(part_).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) {
        failWith(errno);
        return false;
    }
    const char* at = data.constData();
    qsizetype left = data.size();
    // write may take less than asked: of 10000 bytes it may accept 4096, and the next round goes
    // on with 5904. Empty data skips the loop and commits an empty file.
    while (left > 0) {
        const ssize_t n = ::write(fd, at, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of 0 bytes sets no errno, so it is reported as a full disk.
            const int error = n < 0 ? errno : ENOSPC;
            ::close(fd);
            failWith(error);
            return false;
        }
        at += n;
        left -= n;
    }
    if (!closeChecked(fd)) {
        failWith(errno);
        return false;
    }
    return Commit();
}

}  // namespace forms
