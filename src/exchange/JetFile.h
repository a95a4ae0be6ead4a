#pragma once

// Database files of the old engine (Jet 3, Jet 4: "*.mdb" of the previous version of
// the program), read through libmdb of mdbtools by the reader program beside this one
// (korvanta-jetreader). The file is opened for reading only and never locked, so the old
// program can go on using it.
//
// Values arrive typed: Byte, Integer and Long as integers, Single as the very float
// (held in a double), Double, Currency and Decimal as doubles, Date/Time as a date with
// its time of day, Text and Memo as text, Yes/No as bool, OLE object and binary columns
// as bytes; Null as the empty variant.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>
#include <vector>

#include "exchange/JetFormat.h"
#include "exchange/MergeSource.h"

namespace exchange {

// The named tables that the file has (all its own tables when `names` is empty), read
// whole; a name the file lacks is left out. Raises dao::Error, its message a Russian
// sentence without the path, when the file is damaged, protected by a password or of a
// newer format.
// The file is read in a child process that holds nothing of this program's but the pipe
// it answers on, writes nothing to its terminal and dies with it. A long value whose
// chain loops, crosses another or leaves the file is refused as damaged; the child is
// given up after `limit` (by default half a minute and more for a large file) or its
// share of processor time and memory, and the file then refused as damaged too.
std::vector<MemoryTable> ReadJetTables(const QString& path, const QStringList& names = {});
std::vector<MemoryTable> ReadJetTables(const QString& path, const QStringList& names,
                                       std::chrono::milliseconds limit);

}  // namespace exchange
