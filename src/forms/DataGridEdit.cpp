// How a grid writes what was typed: a cell's checks, the row's write in one commit with
// whatever its handlers recompute, the rows deleted, the editor opened and closed.
#include <QLineEdit>
#include <QTimer>
#include <algorithm>
#include <optional>

#include "dao/Database.h"
#include "dao/Recordset.h"
#include "forms/DataGrid.h"
#include "forms/DataGridParts.h"
#include "forms/RecordsetModel.h"

namespace forms {

namespace {

// One edit of the user and everything its handlers recompute from it reach the disk
// in one commit, not one each (inside a transaction already open it is a savepoint).
// A write that failed wrote nothing, so the scope is committed however the edit ended.
class EditScope {
public:
    explicit EditScope(const DataControl* source) {
        db_ = source ? source->database() : nullptr;
        if (db_ && db_->isOpen() && !db_->readOnly()) t_.emplace(*db_);
    }
    // False with the failure when the commit did not happen; all of it is rolled back.
    bool commit(QString& failure) {
        if (!t_) return true;
        try {
            t_->commit();
            return true;
        } catch (const std::exception& e) {
            failure = errorText(e);
            t_.reset();
            return false;
        }
    }

private:
    std::shared_ptr<dao::Database> db_;  // kept while a handler may drop the window's
    std::optional<dao::Database::Transaction> t_;
};

}  // namespace

bool DataGrid::canEdit(int row, int col) const {
    if (writing_ || !source_ || col < 0 || col >= columns_.Count()) return false;
    const dao::Recordset* rs = source_->Recordset();
    if (!rs || !rs->updatable() || columns_[col].Locked() || model_->fieldOf(col) < 0) return false;
    if (model_->isNewLine(row)) return allowAddNew_;
    return allowUpdate_ && row >= 0 && row < model_->records();
}

bool DataGrid::cellEdited(int row, int col, const QString& text) {
    if (writing_ || col < 0 || col >= columns_.Count()) return false;
    const int other = model_->pendingRow();
    if (other >= 0 && other != row && !commitRow()) return false;
    const int gen = generation_;
    const QVariant old = model_->isPending(row, col) ? QVariant(model_->editText(row, col))
                                                     : model_->stored(row, col);
    QString typed = text;
    activeRow_ = row;
    bool cancel = false;
    if (BeforeColUpdate)
        cancel = runCancelable([&](bool& c) { BeforeColUpdate(col, old, typed, c); });
    activeRow_ = -1;
    if (gen != generation_) return false;
    if (cancel) {
        // The editor is closing; the cursor comes back to this cell with the text as
        // typed, so the next keystrokes go to it and not to the next cell.
        if (state() == EditingState) refused_ = Refusal{row, col, text};
        return false;
    }
    model_->setPending(row, col, typed);
    emit AfterColUpdate(col);
    return true;
}

void DataGrid::setCellText(int col, const QString& text) {
    const int row = activeRow();
    if (row < 0 || row >= model_->rowCount() || col < 0 || col >= columns_.Count()) return;
    if (writing_) {
        // Inside BeforeUpdate the row sits in the recordset's edit buffer.
        dao::Recordset* rs = source_ ? source_->Recordset() : nullptr;
        const int f = model_->fieldOf(col);
        if (rs && f >= 0 && rs->editMode() != dao::Recordset::EditMode::None)
            rs->SetText(model_->fieldName(f), text);
    } else {
        const int other = model_->pendingRow();
        if (other >= 0 && other != row && !commitRow()) return;
    }
    model_->setPending(row, col, text);
}

bool DataGrid::commitPendingRow() {
    if (state() == EditingState && !writing_) {
        // The open editor's text belongs to the row as well.
        if (QWidget* editor = indexWidget(currentIndex())) {
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }
    return commitRow();
}

bool DataGrid::commitRow() {
    const int row = model_->pendingRow();
    if (row < 0) return true;
    if (writing_) return false;
    const bool added = model_->isNewLine(row);
    const int gen = generation_;
    int failedCol = -1;
    EditScope edit(source_);
    QString failure;
    if (!writeRow(row, failedCol)) {
        edit.commit(failure);
        if (gen == generation_ && model_->pendingRow() == row) returnTo(row, failedCol);
        return false;
    }
    if (gen == generation_) syncPosition(Row());
    emit AfterUpdate();
    if (added) emit AfterInsert();
    if (!edit.commit(failure)) {
        report(failure);
        reload();
        return false;
    }
    return true;
}

void DataGrid::cancelPendingRow() {
    if (!writing_) model_->clearPending();
}

bool DataGrid::writeRow(int row, int& failedCol) {
    dao::Recordset* rs = source_ ? source_->Recordset() : nullptr;
    if (!rs) {
        model_->clearPending();
        return false;
    }
    const bool added = model_->isNewLine(row);
    const int gen = generation_;
    const std::map<int, QString> cells = model_->pending();
    writing_ = true;
    activeRow_ = row;
    bool cancel = false;
    QString failure;
    try {
        if (added) {
            rs->AddNew();
        } else {
            rs->SetAbsolutePosition(row);
            rs->Edit();
        }
        for (const auto& [col, text] : cells) {
            const int f = model_->fieldOf(col);
            if (f < 0) continue;
            failedCol = col;
            try {
                rs->SetText(model_->fieldName(f), text);
            } catch (const dao::TextTooLong& e) {
                // Named by its column, not by its text: the text is what is too long to show.
                throw dao::Error(
                    dao::TooLongMessage(QStringLiteral("Столбец «%1»").arg(columns_[col].Caption()),
                                        e.length(), e.size()));
            } catch (const dao::Error& e) {
                // The typed text never reaches the table: the row stays unwritten.
                throw dao::Error(QStringLiteral("Столбец «%1»: значение «%2» не подходит (%3).")
                                     .arg(columns_[col].Caption(), text, e.message()));
            }
        }
        failedCol = -1;
        if (BeforeUpdate) BeforeUpdate(cancel);
        if (gen == generation_) {
            if (cancel) {
                rs->CancelUpdate();
            } else {
                // A handler that moved the recordset must not redirect the write.
                if (!added && rs->AbsolutePosition() != row) rs->SetAbsolutePosition(row);
                rs->Update();
            }
        }
    } catch (const std::exception& e) {
        failure = errorText(e);
    }
    writing_ = false;
    activeRow_ = -1;
    // A handler that refreshed the data control took the rows (and the buffer) away.
    if (gen != generation_) return false;
    if (!failure.isEmpty()) {
        if (rs->editMode() != dao::Recordset::EditMode::None) rs->CancelUpdate();
        report(failure);
        return false;
    }
    if (cancel) return false;
    try {
        if (added) rs->SetAbsolutePosition(rs->LastModified());
        const dao::RowMark mark = rs->CurrentMark();
        model_->clearPending();
        if (added)
            model_->appendRecord(mark);
        else
            model_->setRecord(row, mark);
    } catch (const dao::Error& e) {
        // Written, but not readable back: show the table as it now is.
        report(e.message());
        reload();
    }
    return true;
}

void DataGrid::returnTo(int row, int col) {
    // The row stays in edit, the cursor back in it on the cell that could not be written
    // (after Enter or Tab as after a click on another row): the next keys replace it.
    QTimer::singleShot(0, this, [this, row, col, gen = generation_] {
        if (gen != generation_ || model_->pendingRow() != row || row >= model_->rowCount()) return;
        const int at = std::clamp(col >= 0 ? col : Col(), 0, model_->columnCount() - 1);
        setCurrentIndex(model_->index(row, at));
    });
}

void DataGrid::reopenRefused(const Refusal& r) {
    // Queued, so the editor Qt is closing is gone before the new one opens.
    QMetaObject::invokeMethod(this, [this, r, gen = generation_] {
        if (gen != generation_ || r.row >= model_->rowCount() || r.col >= model_->columnCount())
            return;
        const QModelIndex index = model_->index(r.row, r.col);
        setCurrentIndex(index);
        if (!edit(index, AllEditTriggers, nullptr)) return;
        if (auto* line = qobject_cast<QLineEdit*>(indexWidget(index))) {
            line->setText(r.text);
            line->setModified(true);
            line->selectAll();
            line->setFocus();
        }
    }, Qt::QueuedConnection);
}

void DataGrid::deleteRows(std::vector<int> rows) {
    if (!allowDelete_ || writing_ || !source_) return;
    if (!source_->Recordset() || !source_->Recordset()->updatable()) return;
    if (!commitPendingRow()) return;
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    EditScope edit(source_);
    const int gen = generation_;
    int deleted = 0;
    for (const int row : rows) {
        if (row < 0 || row >= model_->records()) continue;
        syncPosition(row);
        activeRow_ = row;
        const bool cancel = BeforeDelete ? runCancelable(BeforeDelete) : false;
        activeRow_ = -1;
        if (gen != generation_) break;
        if (cancel) continue;
        dao::Recordset* rs = source_->Recordset();
        try {
            rs->SetAbsolutePosition(row);
            rs->Delete();
        } catch (const dao::Error& e) {
            report(e.message());
            break;
        }
        model_->removeRecord(row);
        ++deleted;
    }
    if (gen == generation_) syncPosition(Row());
    // The rows are gone before anyone hears of it, so a handler may refresh freely.
    for (int i = 0; i < deleted; ++i) emit AfterDelete();
    if (QString failure; !edit.commit(failure)) {
        report(failure);
        reload();
    }
}

// ---------------------------------------------------------------------------
// Events

bool DataGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    const bool opening = index.isValid() && state() != EditingState && !writing_ &&
                         (trigger == AllEditTriggers || (editTriggers() & trigger)) &&
                         (model_->flags(index) & Qt::ItemIsEditable) && !indexWidget(index);
    if (!opening) return QTableView::edit(index, trigger, event);
    const int row = index.row();
    const int gen = generation_;
    syncPosition(row);
    activeRow_ = row;
    bool cancel = false;
    if (BeforeColEdit) cancel = runCancelable([&](bool& c) { BeforeColEdit(index.column(), c); });
    if (!cancel && gen == generation_ && model_->isNewLine(row) && model_->pendingRow() != row &&
        BeforeInsert)
        cancel = runCancelable(BeforeInsert);
    activeRow_ = -1;
    if (cancel || gen != generation_) return false;
    return QTableView::edit(index, trigger, event);
}

void DataGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    changingRow_ = true;
    QTableView::currentChanged(current, previous);
    changingRow_ = false;
    const int was = previous.isValid() ? previous.row() : -1;
    const int now = current.isValid() ? current.row() : -1;
    if (now != was) {
        const int pending = model_->pendingRow();
        if (pending >= 0 && pending != now && !writing_) commitRow();
        if (!syncing_) syncPosition(now);
    }
    emit RowColChange(was, previous.isValid() ? previous.column() : -1);
}

// Enter in the editor writes the row; an editor closed by a row change leaves that
// to currentChanged.
void DataGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    if (refused_) {
        // A refused cell keeps the cursor: no move to the next cell, no row written.
        const Refusal r = *refused_;
        refused_.reset();
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        reopenRefused(r);
        return;
    }
    if (hint == QAbstractItemDelegate::EditNextItem && !changingRow_ && !writing_ &&
        lastVisibleColumn() == Col()) {
        // Tab past a row's last cell ends the row as Enter does. Left to Qt, the cursor
        // would go on to the next row's first cell, and from the new-row line round to
        // the table's first row: the next run would be typed over run 1.
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        if (commitRow()) startNextRow();
        return;
    }
    if (hint == QAbstractItemDelegate::SubmitModelCache && !changingRow_ && !writing_ &&
        model_->isNewLine(Row())) {
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        enterInNewRow();
        return;
    }
    QTableView::closeEditor(editor, hint);
    if (hint == QAbstractItemDelegate::SubmitModelCache && !changingRow_ && pendingRow() >= 0 &&
        commitRow())
        startNextRow();
}

// A run is typed value, Enter, value, Enter as often as with Tab: a new row written at
// each Enter would be a run per value, with 0 in every cell not reached yet.
void DataGrid::enterInNewRow() {
    const int row = Row();
    const int next = row >= 0 ? editableColumnFrom(row, Col() + 1) : -1;
    if (next < 0) {
        if (commitRow()) startNextRow();
        return;
    }
    setCurrentCell(row, next);
    edit(currentIndex(), AllEditTriggers, nullptr);
}

// A row typed across a wide grid ends far to the right: the next one is typed from
// its start, in view, in the first cell that takes typing (the run number is numbered
// by itself while it is locked). A written new row leaves the new-row line below it.
void DataGrid::startNextRow() {
    const int row = Row();
    if (row < 0) return;
    const int next = std::min(row + 1, model_->rowCount() - 1);
    setCurrentCell(next, firstDataColumn(next));
}

}  // namespace forms
