#pragma once

// The bound data grid: a table view over the recordset of a DataControl, with the
// old grid's vocabulary. One implementation serves every table window.
//
//     dbGrid->setDataSource(datData);
//     dbGrid->setCaption("Таблица векторов");
//     dbGrid->Columns().Add("№ режима", "N", "General Number");
//     dbGrid->BeforeUpdate = [this](bool&) { datData->Recordset()->SetValue("Key", gKey); };
//     connect(dbGrid, &forms::DataGrid::AfterUpdate, this, [this] { frame::Announce(frame::Cause::Vectors, this); });
//
// Editing is row-buffered: typed cells are held until the row is left or Enter is
// pressed on an existing row, then written in one Update. On the new-row line Enter
// moves on to the next cell as Tab does, so a new row is written after its last cell
// or when it is left, never with cells the user has not reached. At the write the
// recordset is in its edit buffer (AddNew for the new-row line, Edit otherwise) with the
// typed cells already converted, so BeforeUpdate reads and sets fields through
// DataSource()->Recordset().
// A row that cannot be written (a text that is no number for a numeric field, an
// engine error, a cancel in BeforeUpdate) keeps its typed cells, the error goes to
// Error at once, and the cursor returns to that row, onto the cell that failed; Escape
// abandons the row's edits. Tab past a row's last cell writes
// the row as Enter does, and either leaves the cursor on the next row's first data
// column (below a written new row, the new-row line). A key typed on a locked cell goes
// to the row's first cell that takes typing (a beep where none does).
//
// The grid's rows are read from the recordset at each Refresh of the data control;
// after writing through the recordset directly, call DataControl::UpdateControls().
// A Refresh drops typed cells not yet written: a window that closes, or is about to
// change job or direction, writes them first with commitPendingRow().

#include <QPointer>
#include <QTableView>
#include <QVariant>
#include <functional>
#include <optional>
#include <map>
#include <memory>
#include <vector>

#include "forms/DataControl.h"

class QLabel;

namespace forms {

class DataGrid;
class GridHeader;
class RecordsetModel;
struct ModelColumn;

// Column alignment as the old grid numbered it.
inline constexpr int dbgLeft = 0;
inline constexpr int dbgRight = 1;
inline constexpr int dbgCenter = 2;
inline constexpr int dbgGeneral = 3;  // numbers right, text left

// Marquee styles the windows use.
inline constexpr int dbgHighlightRow = 3;
inline constexpr int dbgFloatingEditor = 6;

class GridColumn {
public:
    GridColumn(const GridColumn&) = delete;
    GridColumn& operator=(const GridColumn&) = delete;

    int ColIndex() const { return index_; }

    const QString& Caption() const { return caption_; }
    void setCaption(const QString& caption);
    // The recordset field shown; a name the recordset lacks shows empty, locked cells.
    const QString& DataField() const { return field_; }
    void setDataField(const QString& field);
    // A pattern of vb::Format ("Standard", "0.00", "General Number", "Long Date" …);
    // empty shows numbers as the old runtime wrote them and dates in the short form.
    const QString& NumberFormat() const { return format_; }
    void setNumberFormat(const QString& format);
    bool Visible() const { return visible_; }
    void setVisible(bool visible);
    bool Locked() const { return locked_; }
    void setLocked(bool locked);
    // Width in twips (15 to a pixel); a hidden column keeps its width.
    double Width() const;
    void setWidth(double twips);
    int Alignment() const { return alignment_; }
    void setAlignment(int alignment);  // dbgLeft … dbgGeneral

    // The cell of the grid's current row (of the row an event is about, while it
    // runs): its text as the editor shows it, with an edit not yet written; setText
    // puts a text into the row's buffer as if typed (without the cell events). Value
    // is the stored value (Null on the new-row line); inside BeforeUpdate, the value
    // about to be written.
    QString Text() const;
    void setText(const QString& text);
    QVariant Value() const;

private:
    friend class DataGrid;
    friend class GridColumns;
    GridColumn(DataGrid* grid, int index) : grid_(grid), index_(index) {}

    DataGrid* grid_;
    int index_;
    QString caption_;
    QString field_;
    QString format_;
    bool visible_ = true;
    bool locked_ = false;
    double twips_ = -1;  // -1: the view's default width
    int alignment_ = dbgGeneral;
};

// The grid's columns in display order.
class GridColumns {
public:
    int Count() const { return static_cast<int>(cols_.size()); }
    // Raises std::out_of_range for an index outside 0 … Count() - 1.
    GridColumn& operator[](int i) const { return Item(i); }
    GridColumn& Item(int i) const;
    // The first column showing the field (case-insensitive), nullptr when none does.
    GridColumn* Find(const QString& dataField) const;
    GridColumn& Add(const QString& caption, const QString& dataField,
                    const QString& numberFormat = {});
    void Clear();

    auto begin() const { return cols_.begin(); }
    auto end() const { return cols_.end(); }

private:
    friend class DataGrid;
    explicit GridColumns(DataGrid* grid) : grid_(grid) {}

    DataGrid* grid_;
    std::vector<std::unique_ptr<GridColumn>> cols_;
    bool automatic_ = false;  // made from the fields, replaced by the first Add
};

class DataGrid : public QTableView {
    Q_OBJECT

public:
    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    void setDataSource(DataControl* source);
    DataControl* DataSource() const { return source_; }

    // Columns in display order. A grid given no column shows every field of the
    // recordset under its own name.
    GridColumns& Columns() { return columns_; }
    const GridColumns& Columns() const { return columns_; }

    // The title bar above the grid; empty hides it.
    QString Caption() const;
    void setCaption(const QString& caption);

    bool AllowAddNew() const { return allowAddNew_; }
    void setAllowAddNew(bool allow);
    bool AllowUpdate() const { return allowUpdate_; }
    void setAllowUpdate(bool allow);
    bool AllowDelete() const { return allowDelete_; }
    void setAllowDelete(bool allow);

    // The size that shows every visible column and `rows` rows, with room for the
    // vertical scroll bar.
    QSize fullSize(int rows) const;
    // The width of a column not given one: room for a number, or for a date and time in a
    // text column, and never less than its caption needs.
    int fittedWidth(int col) const;

    // Keeps the first column (the run number) in view over the others while the grid
    // is scrolled sideways.
    void setFirstColumnFrozen(bool frozen);
    bool FirstColumnFrozen() const { return frozen_ != nullptr; }

    // The header as high as `lines` caption lines whatever its captions say, for
    // captions that change with the current row (0: as high as they need).
    void setHeaderLines(int lines);

    // Row height in twips, the same for every row.
    double RowHeight() const;
    void setRowHeight(double twips);

    // dbgHighlightRow selects whole rows; any other style selects cells.
    int MarqueeStyle() const { return marquee_; }
    void setMarqueeStyle(int style);
    void setBackColor(const QColor& color);
    bool RecordSelectors() const;
    void setRecordSelectors(bool shown);

    // Current cell: row among the records (the new-row line is RecordCount()),
    // -1 when none; column in Columns().
    int Row() const;
    int Col() const;
    void setCurrentCell(int row, int col);
    // The new-row line, on its first cell that takes typing: where a table that has just
    // been read waits for keys. Without a new-row line the cursor stays where it is.
    void goToNewRow();
    int RecordCount() const;  // rows shown, without the new-row line
    bool isNewRowLine(int row) const;
    // The floating editor is open on the current cell.
    bool EditActive() const { return state() == EditingState; }
    // The row holding typed cells not yet written, -1 when none.
    int pendingRow() const;
    bool DataChanged() const { return pendingRow() >= 0; }

    // Writes the typed cells of the pending row now; true when nothing was left
    // unwritten. cancelPendingRow drops them.
    bool commitPendingRow();
    void cancelPendingRow();
    // Deletes these rows (each after BeforeDelete); what the Delete key does.
    void deleteRows(std::vector<int> rows);

    // Events that can be refused by setting cancel. Each is optional.
    std::function<void(int col, bool& cancel)> BeforeColEdit;
    // The typed text may be replaced; oldValue is the cell's value before the edit.
    std::function<void(int col, const QVariant& oldValue, QString& text, bool& cancel)>
        BeforeColUpdate;
    std::function<void(bool& cancel)> BeforeUpdate;
    std::function<void(bool& cancel)> BeforeInsert;  // first edit on the new-row line
    std::function<void(bool& cancel)> BeforeDelete;  // recordset on the row to go
    // Errors of writing and of the data control; without a handler a message box
    // with the exclamation icon shows them.
    std::function<void(const QString& message)> Error;

signals:
    void AfterColUpdate(int col);
    void AfterUpdate();
    void AfterInsert();  // after AfterUpdate of a row added on the new-row line
    void AfterDelete();
    void HeadClick(int col);
    void RowColChange(int lastRow, int lastCol);
    // pos in the grid's own pixels; mapToGlobal gives the place for a popup menu.
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint& pos);
    void DblClick();
    void ColResize(int col);

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyboardSearch(const QString& search) override;
    void updateGeometries() override;
    void changeEvent(QEvent* event) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;
    void paintEvent(QPaintEvent* event) override;

public:
    // Never leaves the cell under the frozen first column.
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

private:
    friend class GridColumn;
    friend class GridColumns;

    // The model's edit rule
    bool canEdit(int row, int col) const;
    bool cellEdited(int row, int col, const QString& text);
    void setCellText(int col, const QString& text);
    bool commitRow();
    // The row the column cells of GridColumn refer to: the row an event is about
    // while it runs, the current row otherwise.
    int activeRow() const;

    // From the columns
    ModelColumn modelColumn(int col) const;
    std::vector<ModelColumn> modelColumns() const;
    void columnsChanged();
    void columnChanged(int col);
    void applyColumnLayout();

    void reload();
    void onReposition();
    void report(const QString& message);
    bool runCancelable(const std::function<void(bool&)>& handler);
    bool writeRow(int row, int& failedCol);
    // Back into the row that could not be written: on its failed column (-1: unknown).
    void returnTo(int row, int col);
    // A typed cell the window refused: where it was and what was typed.
    struct Refusal {
        int row;
        int col;
        QString text;
    };
    void reopenRefused(const Refusal& r);
    void syncPosition(int row);
    void onSectionResized(int col, int newSize);
    int firstVisibleColumn() const;
    int lastVisibleColumn() const;  // -1 when none is shown
    // The first shown column a user can type into on that row.
    int firstDataColumn(int row) const;
    // The first shown column from `col` on that takes typing on that row; -1 when none.
    int editableColumnFrom(int row, int col) const;
    // Enter on the new-row line: on to its next cell that takes typing, the row written
    // only after its last one.
    void enterInNewRow();
    // A key typed on a cell that takes none: true when it was dealt with.
    bool redirectTyping(QKeyEvent* event);
    bool leaveNewRowDown(QKeyEvent* event);
    void placeFrozen();
    // The kept column's rows follow the grid's.
    void keepFrozenRows();
    // After Enter (or Tab past the last cell) has written a row: the first data
    // column of the next row.
    void startNextRow();

    QPointer<DataControl> source_;
    GridColumns columns_;
    RecordsetModel* model_ = nullptr;
    GridHeader* header_ = nullptr;
    QLabel* title_ = nullptr;
    QTableView* frozen_ = nullptr;  // the first column over the scrolled grid
    bool allowAddNew_ = true;
    bool allowUpdate_ = true;
    bool allowDelete_ = true;
    int marquee_ = dbgFloatingEditor;
    bool writing_ = false;      // a row is being written
    bool changingRow_ = false;  // inside currentChanged: the row is written after it
    int activeRow_ = -1;
    bool layingOut_ = false;  // columns being applied to the header
    bool syncing_ = false;    // current row being set from the data control
    bool inGeometry_ = false;
    bool placingFrozen_ = false;  // the kept column being shown: its rows follow the grid's
    int generation_ = 0;  // counts reloads, so a handler's Refresh is noticed
    std::vector<int> appliedWidths_;  // by column: the width last given to its section
    // By column: the fitted width worked out last and what it was worked out from; a
    // refresh leaves captions and field types as they were, so it measures nothing.
    struct Fitted {
        QString caption;
        bool numeric = false;
        bool hidden = false;
        int width = -1;
    };
    mutable std::vector<Fitted> fitted_;
    // The query the rows were last read with: a refresh of the same one is followed
    // row by row.
    QString loadedSql_;
    dao::Params loadedParams_;
    std::optional<Refusal> refused_;  // set between the refusal and the editor's closing
};

}  // namespace forms
