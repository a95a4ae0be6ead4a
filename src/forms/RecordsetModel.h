#pragma once

// The rows of a bound grid: a copy of the recordset's rows (read at each refresh and
// kept in step with the grid's own writes), the one row buffer of typed cells, and
// the texts the cells show. Columns are the grid's columns; the grid decides what
// may be edited and does the writing.

#include <QAbstractTableModel>
#include <QString>
#include <QVariant>
#include <map>
#include <vector>

#include "dao/Types.h"

namespace dao {
class Recordset;
}

namespace forms {

class DataGrid;

// What a cell shows for a stored value: numbers through vb::Format by the column's
// pattern (empty: as the old runtime wrote them, Single values with their own
// seven digits), dates in the short Russian form unless a date pattern is given.
QString cellDisplayText(const QVariant& value, dao::FieldType type, const QString& format);
// What the editor starts with: the value unformatted, in the Russian locale.
QString cellEditText(const QVariant& value, dao::FieldType type);

class RecordsetModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit RecordsetModel(DataGrid* grid);

    // Reads every row of the recordset (its position stays); nullptr empties the
    // model. Drops the row buffer. With keepView, rows read back with the same fields,
    // columns and count are changed in place (only the cells that differ are told), so
    // the view keeps its state and repaints no more than what changed.
    void load(const dao::Recordset* rs, bool keepView = false);
    int records() const { return static_cast<int>(rows_.size()); }
    bool newLine() const { return newLine_; }
    void setNewLine(bool shown);
    bool isNewLine(int row) const { return newLine_ && row == records(); }

    int fieldCount() const { return static_cast<int>(fields_.size()); }
    const QString& fieldName(int i) const { return fields_[i]; }
    // The recordset field a grid column shows, -1 when the recordset lacks it.
    int fieldOf(int col) const;
    dao::FieldType fieldType(int col) const;

    QVariant stored(int row, int col) const;   // Null on the new-row line
    QString editText(int row, int col) const;  // the typed text, else the stored value
    bool isPending(int row, int col) const;

    int pendingRow() const { return pendingRow_; }
    const std::map<int, QString>& pending() const { return pending_; }
    void setPending(int row, int col, const QString& text);
    void clearPending();

    // The new-row line became this record; a new line follows it.
    void appendRecord(std::vector<QVariant> values);
    void setRecord(int row, std::vector<QVariant> values);
    void removeRecord(int row);
    std::vector<QVariant> readCurrent(const dao::Recordset& rs) const;

    // The grid's columns changed: all of them, or one.
    void columnsReset();
    void columnChanged(int col);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    bool submit() override;
    void revert() override;

private:
    void mapColumns();
    bool loadInPlace(const dao::Recordset& rs);
    void rowChanged(int row);

    DataGrid* grid_;
    std::vector<QString> fields_;
    std::vector<dao::FieldType> types_;
    std::vector<int> colField_;
    std::vector<std::vector<QVariant>> rows_;
    bool newLine_ = false;
    int pendingRow_ = -1;
    std::map<int, QString> pending_;  // grid column -> typed text
};

}  // namespace forms
