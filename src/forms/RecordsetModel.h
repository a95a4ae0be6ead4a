#pragma once

// The rows of a bound grid, read from the recordset's own shared rows as the view asks
// for them: the model holds each row's mark (its row id and stamp), the values and texts
// of the rows shown so far, and the one row buffer of typed cells. It knows no view:
// what a column shows comes as ModelColumn, what may be edited and what a typed cell
// does as an EditRule.

#include <QAbstractTableModel>
#include <QString>
#include <QVariant>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "dao/Recordset.h"
#include "dao/Types.h"

namespace forms {

// What a cell shows for a stored value: numbers through vb::Format by the column's
// pattern (empty: as the old runtime wrote them, Single values with their own
// seven digits), dates in the short Russian form unless a date pattern is given.
QString cellDisplayText(const QVariant& value, dao::FieldType type, const QString& format);
// What the editor starts with: the value unformatted, in the Russian locale.
QString cellEditText(const QVariant& value, dao::FieldType type);

// A column as the model shows it.
struct ModelColumn {
    QString caption;
    QString field;   // the recordset field (matched case-insensitively when not exactly)
    QString format;  // a pattern of vb::Format, see cellDisplayText
    std::optional<Qt::Alignment> alignment;  // none: numbers right, text left
    bool operator==(const ModelColumn&) const = default;
};

// Which cells take an edit, and what a typed cell does: true when the text went into
// the row's buffer. Either may be left empty (nothing editable, nothing taken).
struct EditRule {
    std::function<bool(int row, int col)> canEdit;
    std::function<bool(int row, int col, const QString& text)> cellEdited;
};

class RecordsetModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit RecordsetModel(QObject* parent = nullptr);

    void setEditRule(EditRule rule) { rule_ = std::move(rule); }

    // All the columns (a reset), or one of them.
    void setColumns(std::vector<ModelColumn> columns);
    void setColumn(int col, ModelColumn column);
    const std::vector<ModelColumn>& columns() const { return columns_; }

    // Takes the rows of the recordset (its position stays; nullptr empties the model)
    // and drops the row buffer. With keepView, rows read back with the same fields and
    // columns are followed: of a recordset re-read over the same query (`sameQuery`),
    // rows gone are removed, rows come are inserted and only the cells that differ in
    // rows the view has shown are told; of another query, the same in place when the
    // count is the same. Anything else is a reset.
    void load(const dao::Recordset* rs, bool keepView = false, bool sameQuery = false);
    int records() const { return static_cast<int>(lines_.size()); }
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

    // The new-row line became this record (the recordset's row `mark`); a new line
    // follows it.
    void appendRecord(const dao::RowMark& mark);
    // The row was written: it is read again from the recordset.
    void setRecord(int row, const dao::RowMark& mark);
    void removeRecord(int row);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // Every role a cell's paint asks for at once.
    void multiData(const QModelIndex& index, QModelRoleDataSpan roleDataSpan) const override;
    // A cell's shown text and its column's alignment, the only roles a cell has
    // besides its edit text: what the grid's paint reads of every cell on the screen.
    QString ShownText(int row, int col) const;
    Qt::Alignment ShownAlignment(int col) const { return align_[col].value<Qt::Alignment>(); }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    bool submit() override;
    void revert() override;

signals:
    // A row's record selector changed (the row being typed into, or no longer). Not a
    // header data change: a view lays out all its rows again after one of those.
    void RowMarkChanged(int row);

private:
    // A row: which recordset row it is; its values and texts once the view asked.
    struct Line {
        dao::RowMark mark;
        mutable bool read = false;
        mutable std::vector<QVariant> values;  // by field
        mutable std::vector<std::optional<QString>> texts;  // by column, once shown
    };

    void mapColumns();
    void reset(const dao::Recordset* rs);
    bool follow(const dao::Recordset& rs, bool sameQuery);
    const std::vector<QVariant>& values(int row) const;
    const QString& text(int row, int col) const;
    void rowChanged(int row);

    const dao::Recordset* rs_ = nullptr;
    EditRule rule_;
    std::vector<ModelColumn> columns_;
    std::vector<QString> fields_;
    std::vector<dao::FieldType> types_;
    std::vector<int> colField_;
    std::vector<QVariant> align_;  // by column
    std::vector<Line> lines_;
    bool newLine_ = false;
    int pendingRow_ = -1;
    std::map<int, QString> pending_;  // grid column -> typed text
};

}  // namespace forms
