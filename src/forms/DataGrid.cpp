/*
 * Keeps a table view in step with the recordset of a data control, in both directions. The
 * control's Refreshed signal runs reload, which loads the model and picks the current cell again;
 * Reposition runs onReposition, which moves the cursor to the recordset's row. The other way,
 * syncPosition moves the recordset to a grid row. Each raises syncing_ while it moves the cursor
 * or the recordset, so that one move does not start the other. A grid row below records() is also
 * the recordset's 0-based position, and the row at records() is the new-row line.
 */
#include "forms/DataGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>

#include "dao/Database.h"
#include "dao/Recordset.h"
#include "dao/Vb.h"
#include "forms/DataGridParts.h"
#include "forms/MsgBox.h"
#include "forms/RecordsetModel.h"

namespace forms {

QString errorText(const std::exception& e) {
    if (const auto* d = dynamic_cast<const dao::Error*>(&e)) return d->message();
    return QString::fromUtf8(e.what());
}

// ---------------------------------------------------------------------------
// Grid

DataGrid::DataGrid(QWidget* parent) : QTableView(parent), columns_(this) {
    header_ = new GridHeader(this);
    setHorizontalHeader(header_);
    model_ = new RecordsetModel(this);
    // The model holds no editing rules of its own here: it asks the grid whether a cell takes
    // typing and hands it the typed text.
    model_->setEditRule({[this](int row, int col) { return canEdit(row, col); },
                         [this](int row, int col, const QString& text) { return cellEdited(row, col, text); }});
    setModel(model_);
    connect(model_, &RecordsetModel::RowMarkChanged, this,
            [this](int row) { verticalHeader()->headerDataChanged(Qt::Vertical, row, row); });
    setItemDelegate(makeGridDelegate(this));
    setEditTriggers(AnyKeyPressed | DoubleClicked | EditKeyPressed);
    setSelectionMode(ExtendedSelection);
    setSelectionBehavior(SelectItems);
    // Row numbers double as recordset positions, so the view must keep the query's order.
    setSortingEnabled(false);
    setWordWrap(false);
    // The lines are drawn by paintEvent; the view keeps their pixel for them.
    setGridStyle(Qt::NoPen);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumWidth(18);
    // Font height plus 6 pixels, turned into twips because setRowHeight takes twips.
    setRowHeight(vb::PixelsToTwips(fontMetrics().height() + 6));

    title_ = new QLabel(this);
    title_->setAlignment(Qt::AlignCenter);
    title_->setAutoFillBackground(true);
    title_->setBackgroundRole(QPalette::Button);
    title_->setMargin(2);
    title_->hide();

    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &DataGrid::HeadClick);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int col, int, int size) { onSectionResized(col, size); });
}

DataGrid::~DataGrid() = default;

void DataGrid::setDataSource(DataControl* source) {
    // Without this the former control would go on reloading and moving this grid.
    if (source_) disconnect(source_, nullptr, this, nullptr);
    source_ = source;
    if (source_) {
        connect(source_, &DataControl::Refreshed, this, &DataGrid::reload);
        connect(source_, &DataControl::Reposition, this, &DataGrid::onReposition);
        connect(source_, &DataControl::Error, this, &DataGrid::report);
        // The control may die before the grid; reload then finds no recordset and loads the model
        // with none.
        connect(source_, &QObject::destroyed, this, [this] {
            source_ = nullptr;
            reload();
        });
    }
    reload();
}

QString DataGrid::Caption() const { return title_->text(); }

void DataGrid::setCaption(const QString& caption) {
    // Laying the grid out again moves its viewport twice, which repaints the window.
    if (caption == title_->text() && caption.isEmpty() == title_->isHidden()) return;
    title_->setText(caption);
    title_->setVisible(!caption.isEmpty());
    updateGeometries();
}

void DataGrid::setAllowAddNew(bool allow) {
    allowAddNew_ = allow;
    const dao::Recordset* rs = source_ ? source_->Recordset() : nullptr;
    // Permission alone is not enough: a recordset that cannot be updated gets no new-row line.
    // reload applies the same test after each load, so the two must stay alike.
    model_->setNewLine(allow && rs && rs->updatable());
}

void DataGrid::setAllowUpdate(bool allow) { allowUpdate_ = allow; }

void DataGrid::setAllowDelete(bool allow) { allowDelete_ = allow; }

void DataGrid::setHeaderLines(int lines) {
    header_->setFixedLines(lines);
    updateGeometries();
}

double DataGrid::RowHeight() const {
    return vb::PixelsToTwips(verticalHeader()->defaultSectionSize());
}

void DataGrid::setRowHeight(double twips) {
    // At 15 twips to a pixel, 300 twips make 20 pixels; a height that comes to 0 is raised to 1.
    // The header's minimum is lowered first where it is above the height asked for.
    const int px = std::max(1, vb::TwipsToPixels(twips));
    if (px < verticalHeader()->minimumSectionSize()) verticalHeader()->setMinimumSectionSize(px);
    verticalHeader()->setDefaultSectionSize(px);
}

void DataGrid::setMarqueeStyle(int style) {
    marquee_ = style;
    // 3 and 4 (row with a raised cell) highlight the whole row.
    const bool rows = style == dbgHighlightRow || style == 4;
    setSelectionBehavior(rows ? SelectRows : SelectItems);
}

void DataGrid::setBackColor(const QColor& color) {
    QPalette p = palette();
    // An invalid colour brings back the application's own background.
    p.setColor(QPalette::Base,
               color.isValid() ? color : QApplication::palette(this).color(QPalette::Base));
    setPalette(p);
}

// Asks for the explicit hidden state, because isVisible would also be false while the window
// itself is not shown yet.
bool DataGrid::RecordSelectors() const { return !verticalHeader()->isHidden(); }

void DataGrid::setRecordSelectors(bool shown) { verticalHeader()->setVisible(shown); }

int DataGrid::Row() const { return currentIndex().isValid() ? currentIndex().row() : -1; }

int DataGrid::Col() const { return currentIndex().isValid() ? currentIndex().column() : -1; }

void DataGrid::setCurrentCell(int row, int col) { setCurrentIndex(model_->index(row, col)); }

int DataGrid::RecordCount() const { return model_->records(); }

bool DataGrid::isNewRowLine(int row) const { return model_->isNewLine(row); }

int DataGrid::pendingRow() const { return model_->pendingRow(); }

int DataGrid::activeRow() const { return activeRow_ >= 0 ? activeRow_ : Row(); }

int DataGrid::firstVisibleColumn() const {
    for (int c = 0; c < columns_.Count(); ++c)
        if (columns_[c].Visible()) return c;
    // Also 0 when no column is shown or none exists, unlike lastVisibleColumn, so check the column
    // count before using it as an index.
    return 0;
}

int DataGrid::lastVisibleColumn() const {
    for (int c = columns_.Count() - 1; c >= 0; --c)
        if (columns_[c].Visible()) return c;
    return -1;
}

int DataGrid::firstDataColumn(int row) const {
    // On a row where nothing takes typing the cursor still needs a place, so the first shown
    // column serves.
    const int c = editableColumnFrom(row, 0);
    return c >= 0 ? c : firstVisibleColumn();
}

int DataGrid::editableColumnFrom(int row, int col) const {
    for (int c = std::max(col, 0); c < columns_.Count(); ++c)
        if (columns_[c].Visible() && canEdit(row, c)) return c;
    return -1;
}

void DataGrid::goToNewRow() {
    if (!model_->newLine() || model_->columnCount() == 0) return;
    // With 5 records the rows are 0 to 4, and the new-row line is row 5.
    const int row = model_->records();
    setCurrentCell(row, firstDataColumn(row));
}

// ---------------------------------------------------------------------------
// Data

void DataGrid::reload() {
    ++generation_;
    dao::Recordset* rs = source_ ? source_->Recordset() : nullptr;
    // Column and new-row state are read before the model changes, since loading can move or drop
    // the current cell.
    const int wasCol = Col();
    const bool wasNewLine = Row() >= 0 && model_->isNewLine(Row());
    if (rs && (columns_.cols_.empty() || columns_.automatic_)) {
        // No columns of its own: every field under its name.
        columns_.cols_.clear();
        for (int i = 0; i < rs->FieldCount(); ++i) {
            auto c = std::unique_ptr<GridColumn>(new GridColumn(this, i));
            c->caption_ = c->field_ = rs->FieldName(i);
            columns_.cols_.push_back(std::move(c));
        }
        // Marks the columns as made here, so the next reload builds them again from whatever
        // fields the recordset then has.
        columns_.automatic_ = true;
    }
    layingOut_ = true;
    // Rows removed or inserted move the view's current cell: the data control's row is
    // not to follow it, the current cell is set from that row below.
    syncing_ = true;
    std::vector<ModelColumn> columns = modelColumns();
    bool keepView = state() != QAbstractItemView::EditingState;
    if (columns != model_->columns()) {
        model_->setColumns(std::move(columns));
        keepView = false;
    }
    const bool sameQuery =
        source_ && rs && source_->RecordSource() == loadedSql_ && source_->RecordSourceParams() == loadedParams_;
    try {
        // An open editor goes with a reset, as before; otherwise the view keeps its
        // state and repaints only the rows and cells that changed.
        model_->load(rs, keepView, sameQuery);
    } catch (const dao::Error& e) {
        // The model is emptied and rs dropped, so the steps below see no recordset: no new-row
        // line and no current row.
        model_->load(nullptr);
        rs = nullptr;
        report(e.message());
    }
    // Cleared when nothing was loaded, so the next good load of that query is not taken for a
    // repeat.
    loadedSql_ = rs ? source_->RecordSource() : QString();
    loadedParams_ = rs ? source_->RecordSourceParams() : dao::Params();
    model_->setNewLine(allowAddNew_ && rs && rs->updatable());
    syncing_ = false;
    layingOut_ = false;
    applyColumnLayout();

    int row = rs ? rs->AbsolutePosition() : -1;
    // Without a current record the cursor goes to the new-row line if the table is empty or the
    // recordset stands at its end. An empty table gives row 0; a recordset before its first row
    // leaves row at -1, which means no current cell.
    if (row < 0 && model_->newLine() && (model_->records() == 0 || (rs && rs->Eof())))
        row = model_->records();
    int col = firstVisibleColumn();
    // The same rows read again (a paste, another window's change) leave a cursor that
    // waits on the new-row line there: the run typed next must not land in run 1.
    const bool keep =
        sameQuery && rs && wasNewLine && model_->newLine() && model_->columnCount() > 0;
    if (keep) {
        row = model_->records();
        // The columns may have become fewer: column 6 of a grid that now has 4 becomes column 3.
        col = std::clamp(wasCol, 0, model_->columnCount() - 1);
    }
    // What a reset leaves: no selection but the current cell, and a current cell only
    // where the data is. Already so, it is left alone: selecting it again repaints the
    // cell and its row and column headers, in every open grid at every change.
    const QModelIndex current = row >= 0 && row < model_->rowCount() && model_->columnCount() > 0
                                    ? model_->index(row, col)
                                    : QModelIndex();
    // A Refresh has put the recordset on its first row; it is sent to its end again to agree with
    // the cursor on the new-row line.
    if (keep) syncPosition(row);
    const QItemSelectionModel* selection = selectionModel();
    const bool asLeft = selection && currentIndex() == current &&
                        (current.isValid() ? selection->selectedIndexes() == QModelIndexList{current}
                                           : !selection->hasSelection());
    if (asLeft) return;
    syncing_ = true;
    if (selectionModel()) selectionModel()->clearSelection();
    setCurrentIndex(current);
    syncing_ = false;
}

void DataGrid::onReposition() {
    // Moves the grid caused itself, by syncing or by writing a row, are not followed.
    if (syncing_ || writing_ || !source_) return;
    const dao::Recordset* rs = source_->Recordset();
    if (!rs) return;
    int pos = rs->AbsolutePosition();
    if (pos < 0) {
        // No current record has a place in the grid only at the end of the recordset, and only if
        // there is a new-row line to show it.
        if (!rs->Eof() || !model_->newLine()) return;
        pos = model_->records();
    }
    // The recordset can hold rows the model has not loaded yet; such a position is passed over
    // until a reload.
    if (pos == Row() || pos >= model_->rowCount() || model_->columnCount() == 0) return;
    syncing_ = true;
    setCurrentIndex(model_->index(pos, Col() >= 0 ? Col() : firstVisibleColumn()));
    syncing_ = false;
}

void DataGrid::syncPosition(int row) {
    if (!source_ || !source_->Recordset()) return;
    syncing_ = true;
    // The new-row line is no record, so it is passed as -1, which leaves the recordset past its
    // last row. The control emits Reposition during the call, and onReposition ignores it while
    // syncing_ is set.
    source_->setPosition(row < model_->records() ? row : -1);
    syncing_ = false;
}

void DataGrid::report(const QString& message) {
    // A handler replaces the message box altogether, even when the handler itself fails.
    if (Error) {
        try {
            Error(message);
        } catch (const std::exception&) {
            // A failing report must not end the program either.
        }
        return;
    }
    MsgBox(message, vbExclamation);
}

// Returns true when the action is to be dropped. A handler that throws counts as a refusal, so a
// failed check never lets the action through. An empty function would throw as well and so refuse;
// an optional event has to be tested before it is passed in.
bool DataGrid::runCancelable(const std::function<void(bool&)>& handler) {
    bool cancel = false;
    try {
        handler(cancel);
    } catch (const std::exception& e) {
        report(errorText(e));
        cancel = true;
    }
    return cancel;
}

}  // namespace forms
