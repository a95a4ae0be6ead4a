// How a grid answers the keyboard, the mouse and the focus.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "forms/DataGrid.h"
#include "forms/RecordsetModel.h"

namespace forms {

void DataGrid::keyPressEvent(QKeyEvent* event) {
    if (leaveNewRowDown(event)) return;
    if (state() == EditingState) {
        QTableView::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
        case Qt::Key_Delete: {
            std::vector<int> rows;
            for (const QModelIndex& i : selectionModel()->selectedRows())
                if (i.row() < model_->records()) rows.push_back(i.row());
            if (!rows.empty()) {
                deleteRows(rows);
                event->accept();
                return;
            }
            break;
        }
        case Qt::Key_Escape:
            if (model_->pendingRow() >= 0) {
                cancelPendingRow();
                event->accept();
                return;
            }
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (model_->isNewLine(Row())) {
                enterInNewRow();
                event->accept();
                return;
            }
            if (model_->pendingRow() >= 0) {
                if (commitRow()) startNextRow();
                event->accept();
                return;
            }
            break;
        case Qt::Key_Tab:
            // On a cell without an editor (a locked one) as in one with it: Tab past the
            // row's last cell never goes round to the table's first row.
            if (!(event->modifiers() &
                  (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) &&
                Row() >= 0 && Col() == lastVisibleColumn()) {
                if (commitRow()) startNextRow();
                event->accept();
                return;
            }
            break;
        default:
            if (redirectTyping(event)) return;
            break;
    }
    QTableView::keyPressEvent(event);
}

// The new-row line has nothing below it: Down there leaves the run being typed, as Up
// or a click does, so that a run of a few points needs no Enter through all the rest
// (in an empty table there is no other row to leave it for).
bool DataGrid::leaveNewRowDown(QKeyEvent* event) {
    if (event->key() != Qt::Key_Down || (event->modifiers() & ~Qt::KeypadModifier) || writing_)
        return false;
    const int row = Row();
    if (row < 0 || !model_->isNewLine(row)) return false;
    event->accept();
    if (state() == EditingState) {
        if (QWidget* editor = indexWidget(currentIndex())) {
            commitData(editor);
            const bool refused = refused_.has_value();
            closeEditor(editor, QAbstractItemDelegate::NoHint);
            if (refused) return true;
        }
    }
    if (model_->pendingRow() == row && commitRow()) startNextRow();
    return true;
}

// A locked cell (the run number numbered by itself) must not swallow the first key of a
// row, nor send the next ones a column off: typing goes on in the row's first cell that
// takes it, and where none does the grid says so.
bool DataGrid::redirectTyping(QKeyEvent* event) {
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString text = event->text();
    const QModelIndex current = currentIndex();
    if (text.trimmed().isEmpty() || !text.at(0).isPrint() || !current.isValid() ||
        (model_->flags(current) & Qt::ItemIsEditable))
        return false;
    const int col = editableColumnFrom(current.row(), 0);
    if (col < 0) {
        QApplication::beep();
        event->accept();
        return true;
    }
    setCurrentCell(current.row(), col);
    return false;
}

// The focus moves between the grid and its cell editor at every cell typed, and only
// the current cell's focus frame shows it; Qt's views repaint the whole grid, scroll
// bars and frame included, at each move.
void DataGrid::focusInEvent(QFocusEvent* event) {
    const QModelIndex current = currentIndex();
    if (!current.isValid()) {
        QTableView::focusInEvent(event);
        return;
    }
    setAttribute(Qt::WA_InputMethodEnabled, current.flags() & Qt::ItemIsEditable);
    viewport()->update(visualRect(current));
}

void DataGrid::focusOutEvent(QFocusEvent*) {
    const QModelIndex current = currentIndex();
    if (current.isValid()) viewport()->update(visualRect(current));
}

// A cell editor opened or closed in the rows asks for a layout of the whole scroll
// area, which raises both scroll bars and so repaints them: what the rows hold has no
// part in that layout.
bool DataGrid::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::LayoutRequest) return false;
    return QTableView::viewportEvent(event);
}

// Typing into a cell that cannot be edited must not jump to another row.
void DataGrid::keyboardSearch(const QString&) {}

void DataGrid::mouseReleaseEvent(QMouseEvent* event) {
    QTableView::mouseReleaseEvent(event);
    emit MouseUp(event->button(), event->modifiers(),
                 viewport()->mapTo(this, event->position().toPoint()));
}

void DataGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    QTableView::mouseDoubleClickEvent(event);
    emit DblClick();
}

}  // namespace forms
