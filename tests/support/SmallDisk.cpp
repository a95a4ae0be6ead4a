/*
 * Mounts a tmpfs of limited size over a temporary folder and detaches it on destruction. The
 * mounted_ flag, set by the constructor alone, decides whether a later remount or unmount is
 * tried.
 */
#include "support/SmallDisk.h"

#include <QDir>
#include <QProcess>

#ifdef Q_OS_LINUX
#include <sys/mount.h>
#include <unistd.h>
#endif

namespace testsupport {

SmallDisk::SmallDisk(qint64 bytes, Mode mode) {
#ifdef Q_OS_LINUX
    if (!dir_.isValid() || ::geteuid() != 0) return;
    const QByteArray where = QFile::encodeName(dir_.path());
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0777";
    unsigned long flags = MS_NOSUID | MS_NODEV | MS_NOEXEC;
    if (mode == ReadOnly) flags |= MS_RDONLY;
    mounted_ = ::mount("tmpfs", where.constData(), "tmpfs", flags, options.constData()) == 0;
#else
    (void)bytes;
    (void)mode;
#endif
}

SmallDisk::~SmallDisk() {
#ifdef Q_OS_LINUX
    // MNT_DETACH frees the folder even while files on it are open, so dir_, destroyed after this
    // body, can remove it.
    if (mounted_) ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
#endif
}

bool SmallDisk::makeReadOnly() {
#ifdef Q_OS_LINUX
    // A remount replaces the flags, so the constructor's are named again.
    return mounted_ &&
           ::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs",
                   MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) == 0;
#else
    return false;
#endif
}

QStringList SmallDisk::files() const {
    return QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden);
}

}  // namespace testsupport
