#pragma once

// What the job list does to jobs, without a widget: the list and tree queries, the
// sort expression, reading and writing a job header, and new, copy, delete and open.
// Every value a person typed (filters, names, descriptions) is bound as a parameter.

#include <QDateTime>
#include <QString>
#include <vector>

#include "state/State.h"

namespace frame {

// --- Sort expression of the list -----------------------------------------------

inline const QString kDefaultSort = QStringLiteral("Config.Date");

// The sort field of grid column 0..5 (Дата, Станция, Агрегат, Тип, Описание,
// Специалист); empty for any other column.
QString SortFieldOfColumn(int column);

// The stored SortList as an ORDER BY expression: one of the six sort fields, optionally
// followed by " Desc". The setting lands in the SQL text, so anything else sorts by date.
QString ValidSort(const QString& stored);

// A header click: the clicked column's field, descending when the current sort is not
// already descending. Each click so reverses the direction, whichever column it was.
QString HeaderSort(int column, const QString& current);

// --- The list and its tree ----------------------------------------------------------

// The list's query (fields Key, Date, Men, Stancia, Agregat, TypeAgr, Remark), sorted by
// `sort` (passed through ValidSort), and the values it binds: the four list filters as
// Like patterns. A malformed pattern matches nothing.
QString JobListSql(const QString& sort);
dao::Params JobListParams();
// The list's result set, opened from the two above.
RecordsetPtr OpenJobList(const QString& sort);

// The rows of the tree, always by station, unit and date (fields Stancia, Agregat,
// TypeAgr, DateWork, Remark, Men, Key); the query binds JobListParams().
QString JobTreeSql();
RecordsetPtr OpenJobTree();

struct TreeJobNode {
    int key = 0;
    QString text;  // date, description and specialist; empty when the node was made in parts
    // The parts of the text, shared with the rows they came from: a tree of thousands of
    // jobs can write each text only when it shows it.
    QString day, remark, men;
    QString Text() const;
};
struct TreeUnitNode {
    QString name;
    QString text;  // unit name and, in brackets, the type of its first row
    std::vector<TreeJobNode> jobs;
};
struct TreeStationNode {
    QString name;
    std::vector<TreeUnitNode> units;
};

// Groups the tree rows: a new station node whenever the station name changes, a new unit
// node whenever the unit name changes or a new station begins. Names compare exactly (case
// counts), although the query sorts without regard to case.
std::vector<TreeStationNode> GroupJobTree(dao::Recordset& rows);
// The same tree made from the list's own rows (JobListSql, in any sort): they are the
// tree's rows, so they are put in the tree's order here instead of being queried again.
// The order is the tree query's: station and unit names as the text columns compare
// (without case), then the date, then the job's key (the order the engine meets equal
// rows in). `inParts`: the job nodes carry the parts of their texts, not the texts.
std::vector<TreeStationNode> JobTreeOfList(const dao::Recordset& list, bool inParts = false);

// --- Job header ----------------------------------------------------------------

// The six header values of the program state, kept aside and put back as one.
struct JobHeader {
    QDateTime date;
    QString remark, men, stancia, agregat, type;

    static JobHeader FromState();
    void ToState() const;
};

// The code of `name` in reference book `table` ("Men", "Stancia", "Agregat" or "Type").
// A missing name is added and the program's recordset of that book re-queried, so the
// code is found at once. Letter case does not make a name new.
int ReferenceCode(const QString& table, const QString& name);

// Writes the header values of the program state (description, the four names as codes,
// the date without its time) into job `key`'s Config row.
void WriteJobHeader(int key);

// --- Job operations ------------------------------------------------------------

// Adds a job from the header values of the program state; the table's defaults complete
// it (eight visible points). Returns its key.
int CreateJob();

// Makes `key` the open job: gKey, its recordsets, header and display configuration, and
// the automatic print scale. The caller has checked that the job exists.
void OpenJob(int key);

// Copies job `source` with every row of its seven data tables under a new key, in one
// transaction; the description becomes "Копия " and the old one, cut to 255 characters.
// Returns the new key.
int CopyJob(int source);

// Deletes job `key` from Config and the seven data tables in one transaction. Refuses
// (false, nothing changed) for the open job, also while the forecast holds gKey at 0.
bool DeleteJob(int key);

// The seven data tables of a job, in the order they are copied and deleted.
const std::vector<QString>& JobDataTables();

}  // namespace frame
