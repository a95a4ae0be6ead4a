/*
 * Wraps SQLite's default file layer (its VFS) in one that can be told to fail. Install copies the
 * default VFS, puts its own functions in for four entries and registers the copy as the new
 * default. From then on xOpen lays a File in front of the real file's memory and gives SQLite the
 * table `methods`, whose functions mostly pass the call to the inner file. xWrite and xSync first
 * count the call and check the globals below, which the static methods of FaultyDisk set and read.
 */
#include "support/FaultyDisk.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>

namespace testsupport {

namespace {

// Null until Install has run, which is also how Install knows that it has.
sqlite3_vfs* real = nullptr;
// SQLite keeps a pointer to a registered VFS, so this has to live as long as the process.
sqlite3_vfs faulty;
long writes = 0;
long refused = 0;
long failFrom = 0;  // 0: no write fails
// Each thread has its own count, so syncs made by a background thread do not show up in a test's
// figure.
thread_local long syncsHere = 0;
// The sync that is to fail: of a file whose name ends so, asked for by that thread.
std::string failingSyncOf;
std::thread::id failingSyncBy;
std::atomic<bool> syncArmed{false};

// `base` must come first: SQLite only knows the sqlite3_file pointer, and inner() casts it back to
// File.
struct File {
    sqlite3_file base;
    sqlite3_file* inner;
    // Holds 23 characters and the terminator, so an ending longer than 23 characters can never
    // match in xSync.
    char nameEnd[24];  // the end of the file's name, for the failing sync
};

sqlite3_file* inner(sqlite3_file* f) { return reinterpret_cast<File*>(f)->inner; }

int xClose(sqlite3_file* f) {
    const int rc = inner(f)->pMethods->xClose(inner(f));
    return rc;
}
int xRead(sqlite3_file* f, void* buf, int amount, sqlite3_int64 offset) {
    return inner(f)->pMethods->xRead(inner(f), buf, amount, offset);
}
int xWrite(sqlite3_file* f, const void* buf, int amount, sqlite3_int64 offset) {
    ++writes;
    // A full disk still takes writes over space a file already has; only growth fails.
    sqlite3_int64 size = 0;
    // With failFrom 3, writes 1 and 2 pass. If write 3 puts 4096 bytes at offset 8192 of an
    // 8192-byte file, it would end at 12288 and is refused; at offset 4096 it ends at 8192 and
    // passes. When the size cannot be read, the write goes on to the real file.
    if (failFrom > 0 && writes >= failFrom && inner(f)->pMethods->xFileSize(inner(f), &size) == SQLITE_OK &&
        offset + amount > size) {
        ++refused;
        return SQLITE_FULL;
    }
    return inner(f)->pMethods->xWrite(inner(f), buf, amount, offset);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size) { return inner(f)->pMethods->xTruncate(inner(f), size); }
int xSync(sqlite3_file* f, int flags) {
    ++syncsHere;
    if (syncArmed && std::this_thread::get_id() == failingSyncBy) {
        const std::string name = reinterpret_cast<File*>(f)->nameEnd;
        // The exchange comes last, after thread and name have matched, so a sync of another file
        // leaves the failure armed. It turns the flag off as it succeeds, which makes the failure
        // happen once.
        bool armed = true;
        if (name.size() >= failingSyncOf.size() &&
            name.compare(name.size() - failingSyncOf.size(), std::string::npos, failingSyncOf) == 0 &&
            syncArmed.compare_exchange_strong(armed, false))
            return SQLITE_IOERR_FSYNC;
    }
    return inner(f)->pMethods->xSync(inner(f), flags);
}
int xFileSize(sqlite3_file* f, sqlite3_int64* size) { return inner(f)->pMethods->xFileSize(inner(f), size); }
int xLock(sqlite3_file* f, int level) { return inner(f)->pMethods->xLock(inner(f), level); }
int xUnlock(sqlite3_file* f, int level) { return inner(f)->pMethods->xUnlock(inner(f), level); }
int xCheckReservedLock(sqlite3_file* f, int* out) {
    return inner(f)->pMethods->xCheckReservedLock(inner(f), out);
}
int xFileControl(sqlite3_file* f, int op, void* arg) { return inner(f)->pMethods->xFileControl(inner(f), op, arg); }
int xSectorSize(sqlite3_file* f) { return inner(f)->pMethods->xSectorSize(inner(f)); }
int xDeviceCharacteristics(sqlite3_file* f) { return inner(f)->pMethods->xDeviceCharacteristics(inner(f)); }
int xShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
    return inner(f)->pMethods->xShmMap(inner(f), page, size, extend, out);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return inner(f)->pMethods->xShmLock(inner(f), offset, n, flags);
}
void xShmBarrier(sqlite3_file* f) { inner(f)->pMethods->xShmBarrier(inner(f)); }
int xShmUnmap(sqlite3_file* f, int deleteFlag) { return inner(f)->pMethods->xShmUnmap(inner(f), deleteFlag); }
// Pages are written through xWrite only when nothing is mapped.
int xFetch(sqlite3_file*, sqlite3_int64, int, void** out) {
    *out = nullptr;
    // Success with a null pointer tells SQLite that no mapping is to be had, and it falls back to
    // xRead.
    return SQLITE_OK;
}
int xUnfetch(sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; }

// The leading 3 is the version of the table; SQLite looks at the shared-memory entries from
// version 2 and at xFetch and xUnfetch from version 3. The order is that of the struct.
const sqlite3_io_methods methods = {3,         xClose,     xRead,        xWrite,     xTruncate,
                                    xSync,     xFileSize,  xLock,        xUnlock,    xCheckReservedLock,
                                    xFileControl, xSectorSize, xDeviceCharacteristics, xShmMap, xShmLock,
                                    xShmBarrier, xShmUnmap, xFetch, xUnfetch};

int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    auto* file = reinterpret_cast<File*>(f);
    // The real file lives right behind the File, in the room that Install adds to szOsFile.
    file->inner = reinterpret_cast<sqlite3_file*>(file + 1);
    file->base.pMethods = nullptr;
    const size_t length = name ? std::strlen(name) : 0;
    // A 40-character name keeps its last 23, copied from position 17. SQLite passes a null name
    // for temporary files, which leaves an empty ending.
    const size_t kept = std::min(length, sizeof(file->nameEnd) - 1);
    std::memcpy(file->nameEnd, name ? name + length - kept : "", kept);
    file->nameEnd[kept] = '\0';
    const int rc = real->xOpen(real, name, file->inner, flags, outFlags);
    // SQLite closes a file whose pMethods is set even when the open failed, so the wrapper has
    // methods exactly when the inner file has them.
    if (file->inner->pMethods) file->base.pMethods = &methods;
    return rc;
}
int xDelete(sqlite3_vfs*, const char* name, int syncDir) { return real->xDelete(real, name, syncDir); }
int xAccess(sqlite3_vfs*, const char* name, int flags, int* out) { return real->xAccess(real, name, flags, out); }
int xFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return real->xFullPathname(real, name, size, out);
}

}  // namespace

// A second call must do nothing: the default VFS would by then be `faulty` itself, and the wrapper
// would forward to itself without end.
void FaultyDisk::Install() {
    if (real) return;
    real = sqlite3_vfs_find(nullptr);
    // Entries not replaced below stay the default layer's own functions, and its pAppData comes
    // along with the copy.
    faulty = *real;
    faulty.pNext = nullptr;
    faulty.zName = "korvanta-faulty-disk";
    // SQLite allocates this many bytes for each file it opens, so both parts must be in the sum.
    faulty.szOsFile = static_cast<int>(sizeof(File)) + real->szOsFile;
    faulty.xOpen = xOpen;
    faulty.xDelete = xDelete;
    faulty.xAccess = xAccess;
    faulty.xFullPathname = xFullPathname;
    sqlite3_vfs_register(&faulty, 1);
}

// Resets the sync count of the calling thread only, and leaves a failure armed by FailNextSync in
// place.
void FaultyDisk::Count() {
    writes = refused = 0;
    syncsHere = 0;
    failFrom = 0;
}

void FaultyDisk::FailFrom(long n) {
    writes = refused = 0;
    syncsHere = 0;
    failFrom = n;
}

void FaultyDisk::Free() { failFrom = 0; }

long FaultyDisk::Writes() { return writes; }

long FaultyDisk::Refused() { return refused; }

// The flag is set last, so that a thread which sees it set also sees the name and thread stored
// before it. The failure stays armed until a matching sync comes.
void FaultyDisk::FailNextSync(const char* nameEnd) {
    failingSyncOf = nameEnd;
    failingSyncBy = std::this_thread::get_id();
    syncArmed = true;
}

long FaultyDisk::SyncsHere() { return syncsHere; }

}  // namespace testsupport
