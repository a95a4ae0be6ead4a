#include "forms/WholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <utility>

namespace forms {

namespace {

// Below this the disk counts as full: a writer that failed there ran out of room.
constexpr unsigned long long kNearlyFull = 256 * 1024;
// What Device() gathers before it goes to the disk: the PDF engine writes in crumbs.
constexpr qsizetype kChunk = 64 * 1024;

qint64 simulatedLimit = -1;
WholeFile::Reason simulatedReason = WholeFile::Reason::NoSpace;

QByteArray encoded(const QString& path) { return QFile::encodeName(path); }

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

// The reason an error number names; None for one that names none of them.
WholeFile::Reason namedReason(int error) {
    using Reason = WholeFile::Reason;
    switch (error) {
        case ENOSPC:
            return Reason::NoSpace;
        case EDQUOT:
            return Reason::Quota;
        case EFBIG:
            return Reason::TooLarge;
        case EACCES:
        case EPERM:
            return Reason::NoAccess;
        case EROFS:
            return Reason::ReadOnly;
        case ENOENT:
        case ENOTDIR:
            return Reason::NoFolder;
        case EIO:
            return Reason::Device;
        default:
            return Reason::None;
    }
}

bool closeChecked(int fd) {
    const int r = ::close(fd);
    return r == 0 || errno == EINTR;
}

// All of `len` bytes onto the disk; false, with errno saying why, when it took less.
bool writeAll(int fd, const char* data, qint64 len) {
    while (len > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(len));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return false;
        }
        data += n;
        len -= n;
    }
    return true;
}

}  // namespace

WholeFile::Reason WriteFailure(int error, const QString& folder) {
    if (const WholeFile::Reason named = namedReason(error); named != WholeFile::Reason::None)
        return named;
    struct statvfs disk {};
    if (::statvfs(encoded(folder).constData(), &disk) == 0 &&
        static_cast<unsigned long long>(disk.f_bavail) * disk.f_frsize < kNearlyFull)
        return WholeFile::Reason::NoSpace;
    if (::access(encoded(folder).constData(), W_OK) != 0)
        if (const WholeFile::Reason named = namedReason(errno); named != WholeFile::Reason::None)
            return named;
    return WholeFile::Reason::Device;
}

QString WriteFailureWords(WholeFile::Reason reason, const QString& folder, Telling telling) {
    // A printout's message has always named the folder in quotes and told a quota or a
    // file-size limit as a full disk; the export's names them apart.
    const bool event = telling == Telling::Event;
    switch (reason) {
        case WholeFile::Reason::NoSpace:
            return event ? QStringLiteral("на диске не хватило места")
                         : QStringLiteral("на диске не хватает места");
        case WholeFile::Reason::Quota:
            return event ? QStringLiteral("на диске не хватило места")
                         : QStringLiteral("исчерпана дисковая квота пользователя");
        case WholeFile::Reason::TooLarge:
            return event ? QStringLiteral("на диске не хватило места")
                         : QStringLiteral("файл больше, чем допускает диск");
        case WholeFile::Reason::NoAccess:
            return (event ? QStringLiteral("нет прав на запись в папку «%1»")
                          : QStringLiteral("нет прав на запись в папку %1"))
                .arg(shown(folder));
        case WholeFile::Reason::ReadOnly:
            return (event ? QStringLiteral("диск с папкой «%1» доступен только для чтения")
                          : QStringLiteral("диск с папкой %1 доступен только для чтения"))
                .arg(shown(folder));
        case WholeFile::Reason::Device:
            return QStringLiteral("ошибка ввода-вывода при записи на диск");
        case WholeFile::Reason::NoFolder:
            return (event ? QStringLiteral("папка «%1» не найдена")
                          : QStringLiteral("папки %1 нет"))
                .arg(shown(folder));
        case WholeFile::Reason::Other:
            return QStringLiteral("ошибка записи");
        case WholeFile::Reason::None:
            break;
    }
    return {};
}

QString WriteFailureReason(int error, const QString& folder) {
    return WriteFailureWords(WriteFailure(error, folder), folder);
}

QString WriteFailureText(const QString& path, const QString& reason) {
    QString why = reason;
    if (!why.isEmpty()) why[0] = why[0].toUpper();
    return QStringLiteral("Не удалось записать файл\r\n%1\r\n%2.").arg(shown(path), why);
}

// The temporary file as a device, every write checked: the PDF engine writes on after a
// failure and never asks, so the failure is kept for Commit().
class WholeFile::Writer : public QIODevice {
public:
    explicit Writer(WholeFile& owner)
        : owner_(owner), limit_(simulatedLimit), reason_(simulatedReason) {
        QIODevice::open(QIODevice::WriteOnly);
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 len) override {
        if (limit_ >= 0 && written_ + len > limit_) {
            owner_.fail(reason_);
            return -1;
        }
        if (!owner_.put(data, len)) return -1;
        written_ += len;
        return len;
    }

private:
    WholeFile& owner_;
    qint64 written_ = 0;
    qint64 limit_;
    Reason reason_;
};

WholeFile::WholeFile(QString target)
    : target_(std::move(target)), folder_(QFileInfo(target_).absolutePath()) {}

WholeFile::~WholeFile() { Discard(); }

void WholeFile::SimulateFailureAfter(qint64 bytes, Reason reason) {
    simulatedLimit = bytes;
    simulatedReason = reason;
}

bool WholeFile::Open() {
    Discard();
    reason_ = Reason::None;
    words_.clear();
    const QFileInfo file(target_);
    targetExisted_ = file.exists();
    if (!QFileInfo(folder_).isDir()) {
        fail(Reason::NoFolder);
        return false;
    }
    if (file.isDir()) {
        fail(Reason::Other, QStringLiteral("под этим именем уже есть папка"));
        return false;
    }
    // A file that cannot be written is told by why: the disk, the folder, or the file's
    // own protection.
    if (targetExisted_ && ::access(encoded(target_).constData(), W_OK) != 0) {
        const int error = errno;
        if (error == EROFS)
            fail(Reason::ReadOnly);
        else if (::access(encoded(folder_).constData(), W_OK) != 0)
            failWith(errno);
        else
            fail(Reason::ReadOnly, QStringLiteral("прежний файл защищён от записи"));
        return false;
    }
    // The new file keeps the access rights of the file it will replace.
    struct stat old {};
    const bool replaces = ::stat(encoded(target_).constData(), &old) == 0;
    const QString stem = folder_ + QStringLiteral("/.") + file.fileName() + u'.';
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = stem + QString::number(QRandomGenerator::global()->generate(), 36);
        const int fd =
            ::open(encoded(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            failWith(errno);
            return false;
        }
        fd_ = fd;
        part_ = name;
        if (replaces && ::fchmod(fd_, old.st_mode & 07777) != 0) {
            failWith(errno);
            return false;
        }
        writer_ = std::make_unique<Writer>(*this);
        return true;
    }
    failWith(EEXIST);
    return false;
}

QIODevice& WholeFile::Device() {
    Q_ASSERT(writer_);
    return *writer_;
}

bool WholeFile::put(const char* data, qint64 len) {
    if (Failed() || fd_ < 0) return false;
    pending_.append(data, len);
    return pending_.size() < kChunk || flush();
}

bool WholeFile::flush() {
    if (Failed() || fd_ < 0) return false;
    const bool written = writeAll(fd_, pending_.constData(), pending_.size());
    pending_.clear();
    if (!written) failWith(errno);
    return written;
}

bool WholeFile::Commit() {
    if (!Failed() && fd_ < 0) failWith(0);  // nothing was opened
    if (!Failed() && flush()) {
        const int fd = std::exchange(fd_, -1);
        if (!closeChecked(fd)) failWith(errno);
    }
    // On the disk before it takes the name: a crash leaves the old file or the new one,
    // never a name over an empty file. Opened again by name, since a library that writes
    // by name may have made a file of its own there.
    if (!Failed()) {
        const int fd = ::open(encoded(part_).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            failWith(errno);
        } else {
            const bool synced = ::fsync(fd) == 0;
            const int error = errno;
            ::close(fd);
            if (!synced) failWith(error);
        }
    }
    if (!Failed() && ::rename(encoded(part_).constData(), encoded(target_).constData()) != 0)
        failWith(errno);
    if (Failed()) {
        Discard();
        return false;
    }
    part_.clear();
    Discard();
    // The new name on the disk too; a folder that cannot say so has the file all the same.
    const int dir = ::open(encoded(folder_).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool WholeFile::Write(const QByteArray& data) {
    if (!Open()) return false;
    if (!writeAll(fd_, data.constData(), data.size())) failWith(errno);
    return Commit();
}

void WholeFile::removePart() {
    pending_.clear();
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
    if (!part_.isEmpty()) ::unlink(encoded(part_).constData());
    part_.clear();
}

void WholeFile::Discard() {
    removePart();
    if (!writer_) return;
    writer_->close();
    writer_.reset();
}

void WholeFile::Fail(const QString& words) { fail(Reason::Other, words); }

void WholeFile::Fail(int error) { failWith(error); }

void WholeFile::fail(Reason reason, const QString& words) {
    if (Failed()) return;  // the first failure is the one to tell
    reason_ = reason;
    words_ = words;
    // The room it took goes back at once; the device stays for a writer that writes on.
    removePart();
}

void WholeFile::failWith(int error) { fail(WriteFailure(error, folder_)); }

QString WholeFile::ReasonText() const {
    return words_.isEmpty() ? WriteFailureWords(reason_, folder_) : words_;
}

QString WholeFile::Message() const {
    const QString why =
        words_.isEmpty() ? WriteFailureWords(reason_, folder_, Telling::Event) : words_;
    QString text = QStringLiteral("Файл «%1» не записан: %2.").arg(shown(target_), why);
    if (targetExisted_)
        text += QStringLiteral("\nПрежний файл с этим именем оставлен без изменений.");
    return text;
}

}  // namespace forms
