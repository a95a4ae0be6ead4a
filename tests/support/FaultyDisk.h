#pragma once

// A disk that fills up, for tests: the engine's default file layer wrapped so that,
// once armed, from the n-th write on every write that would make a file longer fails
// as on a full disk (SQLITE_FULL), until the space is freed again; writes over space a
// file already holds still succeed, as on a real disk. Every file the engine
// opens after Install() goes through it: the database, its journals, temporary files.

namespace testsupport {

class FaultyDisk {
public:
    // Wraps the engine's default file layer; once per process, before files are opened.
    static void Install();
    // Counts writes from zero; no write fails.
    static void Count();
    // Counts writes from zero; the disk is full from write number `n` (from 1) on.
    static void FailFrom(long n);
    // Space is free again: no write fails; the count goes on.
    static void Free();
    static long Writes();  // writes asked for since Count or FailFrom
    static long Refused();  // of those, the ones that failed
    // The next sync that this thread asks for, of a file whose name ends with `nameEnd`,
    // fails as on a disk that could not write (SQLITE_IOERR_FSYNC); the data written
    // before it stay in the file, as they may on a real one. Later syncs succeed.
    static void FailNextSync(const char* nameEnd);
    // Syncs this thread asked for since Count or FailFrom.
    static long SyncsHere();
};

}  // namespace testsupport
