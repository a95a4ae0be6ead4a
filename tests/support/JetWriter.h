#pragma once

// Database files of the old engine (Jet 4) with the tables of this program, for the merge's
// tests and benchmarks: a file of this program's own layout, its tables and values as they
// are, written in the old format. Only what a reader needs is written: no indexes, no
// properties; each table's pages in one usage map; a long value in the row when short, else
// in a chain of long-value pages of one row each. The first page (format, code page, keys)
// is taken from a Jet 4 file that the old engine wrote.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

#include "dao/Types.h"

namespace testsupport {

struct JetColumn {
    QString name;
    dao::FieldType type;
    int size = 0;  // characters of a text column
};

struct JetTable {
    QString name;
    std::vector<JetColumn> columns;
    // Values as this program's engine stores them: numbers, texts, dates as text, bytes.
    std::vector<std::vector<QVariant>> rows;
};

// The tables `names` of a database file of this program, whole.
std::vector<JetTable> TablesOf(const QString& path, const QStringList& names);

// Writes `tables` as a Jet 4 file at `path`; the first page comes from `headerFrom`.
// Returns the pages of every chain of long-value pages written, in the order of the
// tables and rows, each chain's pages in order (a test spoils them).
std::vector<std::vector<quint32>> WriteJet4(const QString& path,
                                            const std::vector<JetTable>& tables,
                                            const QString& headerFrom);

constexpr int kJetPageSize = 4096;

}  // namespace testsupport
