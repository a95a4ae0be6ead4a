#include "forms/WholeFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace forms {

namespace {

qint64 simulatedLimit = -1;
WholeFile::Reason simulatedReason = WholeFile::Reason::NoSpace;

// The system's words for an error code, as Qt and the C library give them.
bool says(const QString& text, int code) {
    return text == qt_error_string(code) || text == QString::fromLocal8Bit(std::strerror(code));
}

}  // namespace

// The temporary file, with every write checked: the PDF engine writes on after a
// failure and never asks, so the failure is kept here for Commit().
class WholeFile::Writer : public QIODevice {
public:
    Writer(WholeFile& owner, const QString& target) : owner_(owner), file_(target) {}

    QSaveFile& file() { return file_; }
    bool begin() {
        limit_ = simulatedLimit;
        reason_ = simulatedReason;
        if (!file_.open(QIODevice::WriteOnly)) return false;
        return QIODevice::open(QIODevice::WriteOnly);
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 len) override {
        if (owner_.Failed()) return -1;
        if (limit_ >= 0 && written_ + len > limit_) {
            file_.write(data, limit_ - written_);
            written_ = limit_;
            owner_.fail(reason_);
            return -1;
        }
        const qint64 n = file_.write(data, len);
        if (n != len || file_.error() != QFileDevice::NoError) {
            owner_.failFromSystem(file_.errorString(), errno);
            return -1;
        }
        written_ += n;
        return n;
    }

private:
    WholeFile& owner_;
    QSaveFile file_;
    qint64 written_ = 0;
    qint64 limit_ = -1;
    Reason reason_ = Reason::NoSpace;
};

WholeFile::WholeFile(QString target) : target_(std::move(target)) {}

WholeFile::~WholeFile() { Discard(); }

void WholeFile::SimulateFailureAfter(qint64 bytes, Reason reason) {
    simulatedLimit = bytes;
    simulatedReason = reason;
}

bool WholeFile::Open() {
    const QFileInfo file(target_);
    targetExisted_ = file.exists();
    if (!QFileInfo(file.absolutePath()).isDir()) {
        fail(Reason::NoFolder, QStringLiteral("папка «%1» не найдена")
                                   .arg(QDir::toNativeSeparators(file.absolutePath())));
        return false;
    }
    if (file.isDir()) {
        fail(Reason::Other, QStringLiteral("под этим именем уже есть папка"));
        return false;
    }
    if (targetExisted_ && !file.isWritable()) {
        fail(Reason::ReadOnly, QStringLiteral("прежний файл защищён от записи"));
        return false;
    }
    writer_ = std::make_unique<Writer>(*this, target_);
    errno = 0;
    if (!writer_->begin()) {
        failFromSystem(writer_->file().errorString(), errno);
        writer_.reset();
        return false;
    }
    return true;
}

QIODevice& WholeFile::Device() {
    Q_ASSERT(writer_);
    return *writer_;
}

bool WholeFile::Commit() {
    if (!writer_) return false;
    QSaveFile& file = writer_->file();
    if (!Failed()) {
        errno = 0;
        if (!file.flush()) failFromSystem(file.errorString(), errno);
    }
#ifdef Q_OS_UNIX
    // What the disk could not keep shows here on a disk that takes writes on trust.
    if (!Failed() && ::fsync(file.handle()) != 0) failFromSystem(QString(), errno);
#endif
    if (Failed()) {
        Discard();
        return false;
    }
    errno = 0;
    if (!file.commit()) {
        failFromSystem(file.errorString(), errno);
        Discard();
        return false;
    }
    writer_->close();
    writer_.reset();
    return true;
}

void WholeFile::Discard() {
    if (!writer_) return;
    writer_->file().cancelWriting();
    writer_->close();
    writer_.reset();  // the unfinished temporary file goes with it
}

void WholeFile::Fail(const QString& words) { fail(Reason::Other, words); }

void WholeFile::fail(Reason reason, const QString& words) {
    if (Failed()) return;  // the first failure is the one to tell
    reason_ = reason;
    words_ = words;
}

void WholeFile::fail(Reason reason) {
    const QString folder = QDir::toNativeSeparators(QFileInfo(target_).absolutePath());
    switch (reason) {
        case Reason::NoSpace:
            return fail(reason, QStringLiteral("на диске не хватило места"));
        case Reason::NoAccess:
            return fail(reason, QStringLiteral("нет прав на запись в папку «%1»").arg(folder));
        case Reason::ReadOnly:
            return fail(reason, QStringLiteral("диск доступен только для чтения"));
        case Reason::Device:
            return fail(reason, QStringLiteral("ошибка ввода-вывода при записи на диск"));
        case Reason::NoFolder:
            return fail(reason, QStringLiteral("папка «%1» не найдена").arg(folder));
        case Reason::None:
        case Reason::Other:
            break;
    }
    fail(Reason::Other, QStringLiteral("ошибка записи"));
}

void WholeFile::failFromSystem(const QString& systemText, int fallbackErrno) {
    struct Known {
        int code;
        Reason reason;
    };
    static const Known known[] = {{ENOSPC, Reason::NoSpace}, {EDQUOT, Reason::NoSpace},
                                  {EFBIG, Reason::NoSpace},  {EACCES, Reason::NoAccess},
                                  {EPERM, Reason::NoAccess}, {EROFS, Reason::ReadOnly},
                                  {EIO, Reason::Device},     {ENOENT, Reason::NoFolder}};
    Reason reason = Reason::Other;
    for (const Known& k : known)
        if (!systemText.isEmpty() && says(systemText, k.code)) reason = k.reason;
    if (reason == Reason::Other)
        for (const Known& k : known)
            if (fallbackErrno == k.code) reason = k.reason;
    if (reason != Reason::Other) return fail(reason);
    const QString said = systemText.isEmpty() ? qt_error_string(fallbackErrno) : systemText;
    fail(Reason::Other, QStringLiteral("ошибка записи (%1)").arg(said));
}

QString WholeFile::Message() const {
    QString text =
        QStringLiteral("Файл «%1» не записан: %2.").arg(QDir::toNativeSeparators(target_), words_);
    if (targetExisted_)
        text += QStringLiteral("\nПрежний файл с этим именем оставлен без изменений.");
    return text;
}

}  // namespace forms
