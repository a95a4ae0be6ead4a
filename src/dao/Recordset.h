#pragma once

#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

#include "dao/Types.h"

namespace dao {

struct Connection;
struct RowSet;

// The rows of a query with a current position, as the old engine's dynaset gave
// them. Clones share the rows and have positions of their own. Edits write through
// to the query's one base table by rowid; a query over several tables is read-only.
class Recordset {
public:
    enum class EditMode { None, Edit, AddNew };

    Recordset(std::shared_ptr<Connection> conn, const QString& sql, const Params& params);
    ~Recordset();

    // Position
    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();
    bool Eof() const;
    bool Bof() const;
    int RecordCount() const;       // the full count, whatever the position
    int AbsolutePosition() const;  // 0-based, -1 off the rows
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

private:
    Recordset() = default;
    void requireOpen() const;
    void requireCurrent() const;
    int colIndex(const QString& name) const;
    int colIndex(const char* name) const;
    void find(const QString& criterion, const Params& params, int start, int step);
    int nextLive(int from, int step) const;

    std::shared_ptr<Connection> conn_;
    std::shared_ptr<RowSet> rs_;
    int pos_ = -1;
    bool bof_ = true, eof_ = true;
    bool noMatch_ = false;
    bool closed_ = false;
    int lastModified_ = -1;
    EditMode mode_ = EditMode::None;
    std::vector<QVariant> buffer_;   // read form, what Value() gives while editing
    std::vector<QVariant> storage_;  // the same values as they will be written
    std::vector<bool> dirty_;
    Params values_;  // reused by Update for the values it binds
};

// Converts a value to what the field stores (numbers rounded by type, Single to
// single precision, dates as ISO text, booleans 0/1); raises dao::Error.
QVariant ToStorage(FieldType t, const QVariant& v);
// Converts a stored value to the field's read form.
QVariant FromStorage(FieldType t, const QVariant& stored);

}  // namespace dao
