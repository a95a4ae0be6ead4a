#pragma once

#include <QString>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dao/Types.h"

namespace dao {

struct Connection;
struct RowSet;

// A row as a bound grid follows it: its row id (0 in a query that is not keyed) and a
// stamp, unique in the program, that changes whenever the row's values may have
// changed (read again after a change elsewhere, written, re-queried into a new set).
struct RowMark {
    qint64 id = 0;
    std::uint64_t stamp = 0;
    bool operator==(const RowMark&) const = default;
};

// Table: the whole table, always as it is now (rows added, changed or deleted by
// anyone on the connection show at the next read). Dynaset: the rows the query
// gave when opened (or re-queried), with their current values; rows deleted
// elsewhere are skipped. A query whose columns are not all plain columns of one
// table (joins, expressions, groups) keeps the values it read.
enum class RecordsetType { Table, Dynaset };

// The rows of a query with a current position. Clones share the rows and have
// positions of their own. Edits write through to the query's one base table by
// rowid; a query over several tables is read-only. Reading costs no query while
// nothing changed the table; after a change only the rows changed are read again.
class Recordset {
public:
    enum class EditMode { None, Edit, AddNew };

    Recordset(std::shared_ptr<Connection> conn, const QString& sql, const Params& params,
              RecordsetType type = RecordsetType::Dynaset);
    ~Recordset();

    RecordsetType type() const;

    // Position
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();
    bool Eof() const;
    bool Bof() const;
    int RecordCount() const;       // the full count, whatever the position
    // 0-based, -1 off the rows or on a row deleted under the recordset.
    int AbsolutePosition() const;
    void SetAbsolutePosition(int pos);
    int LastModified() const;  // position of the row last added or edited, -1 if none

    // Finds by a criterion in the old dialect ("Key=5", "Name='Ёлка'",
    // "Name Like 'А*'"); field names refer to this recordset's fields. On no match
    // the current row stays as it was and NoMatch() is true.
    void FindFirst(const QString& criterion, const Params& params = {});
    void FindLast(const QString& criterion, const Params& params = {});
    void FindNext(const QString& criterion, const Params& params = {});
    void FindPrevious(const QString& criterion, const Params& params = {});
    bool NoMatch() const { return noMatch_; }

    std::unique_ptr<Recordset> Clone() const;
    void Requery();
    void Close();
    bool isOpen() const;

    // Editing
    void AddNew();
    void Edit();
    void Update();
    void CancelUpdate();
    void Delete();
    EditMode editMode() const { return mode_; }
    bool updatable() const;

    // Fields
    int FieldCount() const;
    QString FieldName(int i) const;
    FieldType Type(int i) const;
    FieldType Type(const QString& name) const;
    int FieldIndex(const QString& name) const;  // -1 when absent (case-insensitive)
    bool HasField(const QString& name) const { return FieldIndex(name) >= 0; }

    QVariant Value(int i) const;
    QVariant Value(const QString& name) const;
    // Field names written in the code are ASCII literals: found without making a QString.
    QVariant Value(const char* name) const { return Value(colIndex(name)); }
    QVariant operator()(const QString& name) const { return Value(name); }
    // Sets a field of the edit buffer; converts by the field's type. Raises
    // dao::Error when the value does not convert.
    void SetValue(const QString& name, const QVariant& v);
    void SetValue(const char* name, const QVariant& v) { SetValue(colIndex(name), v); }
    void SetValue(int i, const QVariant& v);
    // Typed or pasted text, read in the Russian locale ("2,5"); "" gives Null.
    void SetText(const QString& name, const QString& text);

    QString sql() const;

    // The rows without a position: what a grid shows reads the shared rows through
    // these and never moves the recordset. RowMarks lists the live rows in order
    // (no value is read); ReadRow gives the values of the row a mark names, reading
    // them when not yet read (`hint`: its expected place among the live rows), false
    // when the row is gone. CurrentMark is the mark of the current row.
    std::vector<RowMark> RowMarks() const;
    // Every live row's values in order, as the table is now, without moving the
    // recordset: a calculation that reads the whole set pays no lookup per cell.
    // `row` must leave the recordset alone.
    void ForEachRow(const std::function<void(const std::vector<QVariant>&)>& row) const;
    bool ReadRow(const RowMark& row, int hint, std::vector<QVariant>& values) const;
    RowMark CurrentMark() const;

private:
    Recordset() = default;
    // Brings the shared rows up to the table and this position to its row.
    void sync() const;
    void relocate() const;
    void place(int index) const;
    int livePosition(int index) const;
    void requireOpen() const;
    void requireCurrent() const;
    int colIndex(const QString& name) const;
    int colIndex(const char* name) const;
    void find(const QString& criterion, const Params& params, int start, int step);
    int findInRows(const QString& criterion, const Params& params, int start, int step) const;
    int findInTable(const QString& criterion, const Params& params, int start, int step) const;
    int nextLive(int from, int step) const;

    std::shared_ptr<Connection> conn_;
    std::shared_ptr<RowSet> rs_;
    // The position is an index into the shared rows, kept with the row id it stands
    // on: when rows move (another clone's write, a re-read) it is found again.
    mutable int pos_ = -1;
    mutable bool bof_ = true, eof_ = true;
    mutable bool ghost_ = false;  // the row stood on was deleted; pos_ is the one after it
    mutable qint64 curId_ = 0;
    mutable std::uint64_t layoutSeen_ = 0;
    bool noMatch_ = false;
    bool closed_ = false;
    qint64 lastModifiedId_ = 0;
    bool hasLastModified_ = false;
    EditMode mode_ = EditMode::None;
    // The edit buffer: the fields set, as they will be written; Value() reads the
    // rest from the row (Edit) or the table's defaults (AddNew).
    std::vector<QVariant> storage_;
    std::vector<bool> dirty_;
    std::string mask_;  // reused by Update: the columns it writes
};

// Converts a value to what the field stores (numbers rounded by type, Single to
// single precision, dates as ISO text, booleans 0/1); raises dao::Error.
QVariant ToStorage(FieldType t, const QVariant& v);
// Converts a stored value to the field's read form.
QVariant FromStorage(FieldType t, const QVariant& stored);

}  // namespace dao
