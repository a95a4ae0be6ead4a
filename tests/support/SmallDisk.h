#pragma once

// A small disk of its own for a test: a tmpfs of the size asked for, mounted on a
// temporary folder while the object lives (it needs the rights to mount, as the tests
// have when they run as root). Files written there meet a real full disk, and with
// ReadOnly a real read-only one.

#include <QString>
#include <QTemporaryDir>

namespace testsupport {

class SmallDisk {
public:
    enum Mode { Writable, ReadOnly };
    explicit SmallDisk(qint64 bytes, Mode mode = Writable);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    // False where the disk could not be mounted: the caller falls back or skips.
    bool mounted() const { return mounted_; }
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }
    // The names of the files on it.
    QStringList files() const;
    // Mounts it again read-only, with what was written on it; false where it cannot.
    bool makeReadOnly();

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
};

}  // namespace testsupport
