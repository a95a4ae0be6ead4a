#pragma once

// The life of the process: single instance, start-up, the database compaction,
// the global recordsets and the two roads by which the program ends.

#include <QString>
#include <exception>

#include "dao/Types.h"
#include "shell/Product.h"

namespace dao {
class Database;
}

class QApplication;

namespace frame {

using shell::kMakerName;
using shell::kProductName;

// The folder of the executable, or the one a test (or the environment variable
// KORVANTA_PROGRAM_DIR) points at.
QString ProgramFolder();
void SetProgramFolder(const QString& folder);
QString HelpFilePath();

// "1.0.1" and "Корванта 1.0.1".
QString VersionText();
QString ProductTitle();

// False when another copy already runs on this program folder. Once true, the lock
// is held until ReleaseSingleInstance (which removes the lock file) or the end of the
// process, and a further call returns true at once. A lock file left by a copy that is
// gone, empty or unreadable, is taken over. A lock file that is not a plain file (a
// link, a folder, a channel) is neither followed nor written: raises dao::Error with
// a Russian message that names it.
bool AcquireSingleInstance();
void ReleaseSingleInstance();

void GetScreenCaps(int& width, int& height, int& bitsPixel);
bool NoPrinter();

// The compaction could not run (a full disk, the file busy …) and left the file as it
// was: the program goes on with it uncompacted. The message says so, and why.
class NotCompacted : public dao::Error {
public:
    using dao::Error::Error;
};

// Compacts gDBPath in place: the same file (behind a link, with its owner and mode),
// atomic at every moment and on the disk when it returns. A file that is not a sound
// database of this program is refused before anything is written. Raises dao::Error
// with a Russian message; NotCompacted when only the compaction failed.
void CompactDatabase();
// Takes the single-instance lock and begins compacting the program's database on a
// thread of its own while the toolkit starts: called by main before the application
// object exists. False when another copy runs (the process ends at once, showing
// nothing). InitProgram takes the compaction's outcome where it would compact.
bool BeginCompaction();
// Refuses, by a look at the file alone, what the engine cannot tell us well: a file
// missing or empty, one of the old engine's format, a folder where its journal cannot
// be written.
void CheckDatabaseFile(const QString& path);
// Refuses a database that lacks any of the program's tables, naming them.
void RequireProgramTables(dao::Database& db);

// The whole initialisation; raises dao::Error when the database cannot be used.
// Ends by showing the main window (last job found) or the job list.
void InitProgram();
// InitProgram's steps after the compaction of gDBPath: the connection, the global
// recordsets, the version stamp, the settings and tables built once, and the last job
// or the job list.
void OpenProgram();

// Ignores every error: empties Prirar, closes every recordset and the database.
void CloseDatabase();

void UnloadStart();

// Process entry: single instance, splash, initialisation; returns the exit code
// after the event loop ends.
int RunProgram(QApplication& app);

// Starts what RunProgram starts, without the event loop (tests drive it). Returns
// false when start-up failed (its message was shown) or another copy runs.
bool StartProgram();

// What every command that fails ends in (the application object hands it every
// failure that escapes an event handler): the open transaction is rolled back and the
// failure's message is shown; the program goes on. Once the program is ending, later
// failures are let be.
void CommandFailed(const std::exception& failure);

// Ends the program (leaves the event loop); tests see it through ProgramEnded().
void EndProgram(int code = 0);
bool ProgramEnded();

}  // namespace frame
