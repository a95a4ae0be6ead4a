#include "forms/DataGrid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QItemSelection>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QStaticText>
#include <QStyledItemDelegate>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <optional>
#include <stdexcept>
#include <unordered_map>

#include "dao/Database.h"
#include "dao/Recordset.h"
#include "dao/Vb.h"
#include "forms/MsgBox.h"
#include "forms/RecordsetModel.h"

namespace forms {

namespace {

// A plain line editor. Only a cell the user typed into is handed to the model, so
// opening and leaving a cell changes nothing, while retyping the same text is an
// edit (the window's cell checks run on it).
class GridDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override {
        auto* editor = new QLineEdit(parent);
        editor->setFrame(false);
        editor->setAlignment(Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt()));
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* line = static_cast<QLineEdit*>(editor);
        if (line->isModified()) return;  // never overwrite what is being typed
        line->setText(index.data(Qt::EditRole).toString());
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        auto* line = static_cast<QLineEdit*>(editor);
        if (line->isModified()) model->setData(index, line->text(), Qt::EditRole);
    }

    // Enter writes the row at once, not from a queued call: keys typed after it must
    // find the cursor where the written row put it, never in the row just left.
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<const QKeyEvent*>(event);
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                if (auto* editor = qobject_cast<QWidget*>(object)) {
                    emit commitData(editor);
                    emit closeEditor(editor, QAbstractItemDelegate::SubmitModelCache);
                    return true;
                }
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

    // The style lays a cell's text out again at every paint; a text that fits on one
    // line is laid out once and drawn where the style would put it.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QWidget* widget = opt.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        const QString text = opt.text;
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        opt.text.clear();
        const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget)
                                   .adjusted(margin, 0, -margin, 0);
        QStaticText* laid = text.isEmpty() || opt.direction != Qt::LeftToRight ||
                                    (opt.features & QStyleOptionViewItem::WrapText) ||
                                    (opt.state & QStyle::State_Editing) || text.contains(QChar::LineFeed)
                                ? nullptr
                                : laidOut(text, opt.font);
        if (!laid || laid->size().width() > textRect.width()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // The cell without its text and focus frame, the text, then the frame: the
        // order the style draws them in.
        const bool focus = opt.state & QStyle::State_HasFocus;
        opt.state &= ~QStyle::State_HasFocus;
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        const QSizeF size = laid->size();
        const Qt::Alignment h = opt.displayAlignment & Qt::AlignHorizontal_Mask;
        qreal x = textRect.x();
        if (h & Qt::AlignRight) x += textRect.width() - size.width();
        else if (h & Qt::AlignHCenter) x += (textRect.width() - size.width()) / 2;
        const QRect line = QStyle::alignedRect(Qt::LeftToRight, opt.displayAlignment & Qt::AlignVertical_Mask,
                                               size.toSize(), textRect);
        painter->save();
        const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                           : !(opt.state & QStyle::State_Active) ? QPalette::Inactive
                                                                                  : QPalette::Normal;
        painter->setPen(opt.palette.color(group, (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText
                                                                                       : QPalette::Text));
        painter->setFont(opt.font);
        painter->setClipRect(textRect, Qt::IntersectClip);
        painter->drawStaticText(QPointF(x, line.top()), *laid);
        painter->restore();
        if (focus) {
            QStyleOptionFocusRect frame;
            frame.QStyleOption::operator=(opt);
            frame.state |= QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange | QStyle::State_Item;
            frame.rect = style->subElementRect(QStyle::SE_ItemViewItemFocusRect, &opt, widget);
            const QPalette::ColorGroup cg = (opt.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
            frame.backgroundColor =
                opt.palette.color(cg, (opt.state & QStyle::State_Selected) ? QPalette::Highlight : QPalette::Window);
            style->drawPrimitive(QStyle::PE_FrameFocusRect, &frame, painter, widget);
        }
    }

private:
    QStaticText* laidOut(const QString& text, const QFont& font) const {
        if (font != font_) {
            laid_.clear();
            font_ = font;
        }
        auto it = laid_.find(text);
        if (it == laid_.end()) {
            // Bounded: the texts of the cells on screen, not of every row ever shown.
            if (laid_.size() > 4096) laid_.clear();
            QStaticText s(text);
            s.setTextFormat(Qt::PlainText);
            s.prepare(QTransform(), font);
            it = laid_.emplace(text, std::move(s)).first;
        }
        return &it->second;
    }

    mutable QFont font_;
    mutable std::unordered_map<QString, QStaticText> laid_;
};

QString errorText(const std::exception& e) {
    if (const auto* d = dynamic_cast<const dao::Error*>(&e)) return d->message();
    return QString::fromUtf8(e.what());
}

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

// A caption wider than its column goes onto a second line, broken between words or
// before "(" (a point name's "(А)"/"(Ф)"), else between letters; what still does
// not fit is elided in the middle, so the "(А)"/"(Ф)" at the end that tells the
// point's two columns apart stays. Measured in bold: the style draws the current
// column's caption and the forecast's captions bold.
QStringList wrapCaption(const QString& text, const QFontMetrics& fm, int room) {
    room = std::max(room, 0);
    if (fm.horizontalAdvance(text) <= room) return {text};
    int cut = -1;  // the last break that leaves a fitting first line
    for (int i = 1; i < text.size(); ++i) {
        const bool breakable = text.at(i) == u' ' || text.at(i) == u'(' || text.at(i - 1) == u'-';
        if (breakable && fm.horizontalAdvance(text.left(i).trimmed()) <= room) cut = i;
    }
    if (cut < 0) {
        cut = 1;
        while (cut < text.size() && fm.horizontalAdvance(text.left(cut + 1)) <= room) ++cut;
    }
    const QString first = text.left(cut).trimmed();
    const QString rest = text.mid(cut).trimmed();
    return {first, fm.elidedText(rest, Qt::ElideMiddle, room)};
}

}  // namespace

class GridHeader : public QHeaderView {
public:
    explicit GridHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
        setSectionsClickable(true);
        setHighlightSections(true);
    }

    // One line more when a shown caption needs it; the room above the sections for the
    // grid's title lying over them.
    QSize sizeHint() const override {
        QSize size = QHeaderView::sizeHint();
        size.rheight() += titleHeight_;
        if (!model()) return size;
        int lines = 1;
        for (int i = 0; i < count() && lines < 2; ++i)
            if (!isSectionHidden(i)) lines = std::max<int>(lines, captionLines(i).size());
        if (lines > 1) size.rheight() += QFontMetrics(boldFont(0)).lineSpacing() * (lines - 1);
        return size;
    }

    // The grid's title is laid over the header's top, so the table's own layout gives
    // the viewport its place at once: laid out first without the title and then moved
    // under it, the viewport repainted the whole window at every layout.
    void setTitleHeight(int height) {
        if (height == titleHeight_) return;
        titleHeight_ = height;
        setViewportMargins(0, height, 0, 0);
        updateGeometry();
    }
    int titleHeight() const { return titleHeight_; }

protected:
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override {
        QHeaderView::initStyleOptionForIndex(option, logicalIndex);
        option->text = captionLines(logicalIndex).join(u'\n');
        // Already fitted: the style's own eliding would take the two lines for one.
        if (auto* v2 = qstyleoption_cast<QStyleOptionHeaderV2*>(option)) v2->textElideMode = Qt::ElideNone;
    }

private:
    int titleHeight_ = 0;

    QFont boldFont(int logicalIndex) const {
        QFont font = this->font();
        const QVariant role = model() ? model()->headerData(logicalIndex, orientation(), Qt::FontRole) : QVariant();
        if (role.canConvert<QFont>()) font = qvariant_cast<QFont>(role);
        font.setBold(true);
        return font;
    }
    QStringList captionLines(int logicalIndex) const {
        const QString text = model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
        const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
        return wrapCaption(text, QFontMetrics(boldFont(logicalIndex)), sectionSize(logicalIndex) - 2 * margin);
    }
};

// ---------------------------------------------------------------------------
// Columns

void GridColumn::setCaption(const QString& caption) {
    // Unchanged, the column keeps its layout: windows set their columns on every refresh.
    if (caption_ == caption) return;
    caption_ = caption;
    grid_->columnChanged(index_);
}

void GridColumn::setDataField(const QString& field) {
    if (field_ == field) return;
    field_ = field;
    grid_->columnChanged(index_);
}

void GridColumn::setNumberFormat(const QString& format) {
    if (format_ == format) return;
    format_ = format;
    grid_->columnChanged(index_);
}

void GridColumn::setVisible(bool visible) {
    if (visible_ == visible) return;
    visible_ = visible;
    grid_->columnChanged(index_);
}

void GridColumn::setLocked(bool locked) { locked_ = locked; }

double GridColumn::Width() const {
    if (twips_ >= 0) return twips_;
    return vb::PixelsToTwips(grid_->fittedWidth(index_));
}

void GridColumn::setWidth(double twips) {
    twips_ = std::max(0.0, twips);
    grid_->columnChanged(index_);
}

void GridColumn::setAlignment(int alignment) {
    alignment_ = std::clamp(alignment, dbgLeft, dbgGeneral);
    grid_->columnChanged(index_);
}

QString GridColumn::Text() const {
    const int row = grid_->activeRow();
    return row < 0 ? QString() : grid_->model_->editText(row, index_);
}

QVariant GridColumn::Value() const {
    const int row = grid_->activeRow();
    if (row < 0) return QVariant();
    if (grid_->writing_) {
        // Inside BeforeUpdate: the value about to be written.
        const dao::Recordset* rs = grid_->source_ ? grid_->source_->Recordset() : nullptr;
        const int f = grid_->model_->fieldOf(index_);
        if (rs && f >= 0 && rs->editMode() != dao::Recordset::EditMode::None) return rs->Value(f);
    }
    return grid_->model_->stored(row, index_);
}

void GridColumn::setText(const QString& text) { grid_->setCellText(index_, text); }

GridColumn& GridColumns::Item(int i) const {
    if (i < 0 || i >= Count())
        throw std::out_of_range("grid column " + std::to_string(i) + " out of range");
    return *cols_[i];
}

GridColumn* GridColumns::Find(const QString& dataField) const {
    for (const auto& c : cols_)
        if (c->DataField().compare(dataField, Qt::CaseInsensitive) == 0) return c.get();
    return nullptr;
}

GridColumn& GridColumns::Add(const QString& caption, const QString& dataField,
                             const QString& numberFormat) {
    if (automatic_) {
        cols_.clear();
        automatic_ = false;
    }
    auto c = std::unique_ptr<GridColumn>(new GridColumn(grid_, Count()));
    c->caption_ = caption;
    c->field_ = dataField;
    c->format_ = numberFormat;
    cols_.push_back(std::move(c));
    grid_->columnsChanged();
    return *cols_.back();
}

void GridColumns::Clear() {
    cols_.clear();
    automatic_ = false;
    grid_->columnsChanged();
}

// ---------------------------------------------------------------------------
// Grid

DataGrid::DataGrid(QWidget* parent) : QTableView(parent), columns_(this) {
    header_ = new GridHeader(this);
    setHorizontalHeader(header_);
    model_ = new RecordsetModel(this);
    model_->setEditRule({[this](int row, int col) { return canEdit(row, col); },
                         [this](int row, int col, const QString& text) { return cellEdited(row, col, text); }});
    setModel(model_);
    connect(model_, &RecordsetModel::RowMarkChanged, this,
            [this](int row) { verticalHeader()->headerDataChanged(Qt::Vertical, row, row); });
    setItemDelegate(new GridDelegate(this));
    setEditTriggers(AnyKeyPressed | DoubleClicked | EditKeyPressed);
    setSelectionMode(ExtendedSelection);
    setSelectionBehavior(SelectItems);
    setSortingEnabled(false);
    setWordWrap(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumWidth(18);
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
    if (source_) disconnect(source_, nullptr, this, nullptr);
    source_ = source;
    if (source_) {
        connect(source_, &DataControl::Refreshed, this, &DataGrid::reload);
        connect(source_, &DataControl::Reposition, this, &DataGrid::onReposition);
        connect(source_, &DataControl::Error, this, &DataGrid::report);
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
    model_->setNewLine(allow && rs && rs->updatable());
}

void DataGrid::setAllowUpdate(bool allow) { allowUpdate_ = allow; }

void DataGrid::setAllowDelete(bool allow) { allowDelete_ = allow; }

double DataGrid::RowHeight() const {
    return vb::PixelsToTwips(verticalHeader()->defaultSectionSize());
}

void DataGrid::setRowHeight(double twips) {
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
    p.setColor(QPalette::Base,
               color.isValid() ? color : QApplication::palette(this).color(QPalette::Base));
    setPalette(p);
}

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
    return 0;
}

int DataGrid::lastVisibleColumn() const {
    for (int c = columns_.Count() - 1; c >= 0; --c)
        if (columns_[c].Visible()) return c;
    return -1;
}

int DataGrid::firstDataColumn(int row) const {
    for (int c = 0; c < columns_.Count(); ++c)
        if (columns_[c].Visible() && canEdit(row, c)) return c;
    return firstVisibleColumn();
}

// ---------------------------------------------------------------------------
// Data

void DataGrid::reload() {
    ++generation_;
    dao::Recordset* rs = source_ ? source_->Recordset() : nullptr;
    if (rs && (columns_.cols_.empty() || columns_.automatic_)) {
        // No columns of its own: every field under its name.
        columns_.cols_.clear();
        for (int i = 0; i < rs->FieldCount(); ++i) {
            auto c = std::unique_ptr<GridColumn>(new GridColumn(this, i));
            c->caption_ = c->field_ = rs->FieldName(i);
            columns_.cols_.push_back(std::move(c));
        }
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
        model_->load(nullptr);
        rs = nullptr;
        report(e.message());
    }
    loadedSql_ = rs ? source_->RecordSource() : QString();
    loadedParams_ = rs ? source_->RecordSourceParams() : dao::Params();
    model_->setNewLine(allowAddNew_ && rs && rs->updatable());
    syncing_ = false;
    layingOut_ = false;
    applyColumnLayout();

    int row = rs ? rs->AbsolutePosition() : -1;
    if (row < 0 && model_->newLine() && (model_->records() == 0 || (rs && rs->Eof())))
        row = model_->records();
    // What a reset leaves: no selection but the current cell, and a current cell only
    // where the data is. Already so, it is left alone: selecting it again repaints the
    // cell and its row and column headers, in every open grid at every change.
    const QModelIndex current = row >= 0 && row < model_->rowCount() && model_->columnCount() > 0
                                    ? model_->index(row, firstVisibleColumn())
                                    : QModelIndex();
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
    if (syncing_ || writing_ || !source_) return;
    const dao::Recordset* rs = source_->Recordset();
    if (!rs) return;
    int pos = rs->AbsolutePosition();
    if (pos < 0) {
        if (!rs->Eof() || !model_->newLine()) return;
        pos = model_->records();
    }
    if (pos == Row() || pos >= model_->rowCount() || model_->columnCount() == 0) return;
    syncing_ = true;
    setCurrentIndex(model_->index(pos, Col() >= 0 ? Col() : firstVisibleColumn()));
    syncing_ = false;
}

void DataGrid::syncPosition(int row) {
    if (!source_ || !source_->Recordset()) return;
    syncing_ = true;
    source_->setPosition(row < model_->records() ? row : -1);
    syncing_ = false;
}

void DataGrid::report(const QString& message) {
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
// Columns on the header

ModelColumn DataGrid::modelColumn(int col) const {
    const GridColumn& c = columns_[col];
    ModelColumn m{c.Caption(), c.DataField(), c.NumberFormat(), std::nullopt};
    if (c.Alignment() != dbgGeneral)
        m.alignment = c.Alignment() == dbgRight    ? Qt::AlignRight
                      : c.Alignment() == dbgCenter ? Qt::AlignHCenter
                                                   : Qt::AlignLeft;
    return m;
}

std::vector<ModelColumn> DataGrid::modelColumns() const {
    std::vector<ModelColumn> columns;
    columns.reserve(static_cast<std::size_t>(columns_.Count()));
    for (int c = 0; c < columns_.Count(); ++c) columns.push_back(modelColumn(c));
    return columns;
}

void DataGrid::columnsChanged() {
    layingOut_ = true;
    model_->setColumns(modelColumns());
    layingOut_ = false;
    applyColumnLayout();
}

void DataGrid::columnChanged(int col) {
    if (col < 0 || col >= columns_.Count()) return;
    model_->setColumn(col, modelColumn(col));
    const GridColumn& c = columns_[col];
    layingOut_ = true;
    if (appliedWidths_.size() < static_cast<std::size_t>(columns_.Count()))
        appliedWidths_.resize(static_cast<std::size_t>(columns_.Count()), -1);
    appliedWidths_[col] = -1;  // a hidden section's width is not known from here on
    if (c.Visible()) {
        setColumnHidden(col, false);
        setColumnWidth(col, c.twips_ >= 0 ? vb::TwipsToPixels(c.twips_) : fittedWidth(col));
    }
    setColumnHidden(col, !c.Visible());
    layingOut_ = false;
}

void DataGrid::applyColumnLayout() {
    layingOut_ = true;
    appliedWidths_.resize(static_cast<std::size_t>(columns_.Count()), -1);
    for (int c = 0; c < columns_.Count(); ++c) {
        const GridColumn& col = columns_[c];
        const int width = col.twips_ >= 0 ? vb::TwipsToPixels(col.twips_) : fittedWidth(c);
        const bool hidden = !col.Visible();
        // A column laid out as it stands is left alone: showing and hiding it again
        // would lay out the header and repaint the whole grid at every refresh.
        const int now = hidden ? appliedWidths_[c] : columnWidth(c);
        if (c < horizontalHeader()->count() && isColumnHidden(c) == hidden && now == width) continue;
        setColumnHidden(c, false);
        setColumnWidth(c, width);
        setColumnHidden(c, hidden);
        appliedWidths_[c] = width;
    }
    layingOut_ = false;
}

int DataGrid::fittedWidth(int col) const {
    const QHeaderView* h = horizontalHeader();
    // A number column is as wide as a grouped number with two decimals, a text column as a
    // date with its time (what the regimes' texts mostly hold). Either grows to its whole
    // caption.
    const bool numeric = dao::IsNumericType(model_->fieldType(col));
    const QString sample = numeric ? QStringLiteral("-00 000,00") : QStringLiteral("00.00.0000 00:00");
    if (col < 0 || col >= columns_.Count()) return fontMetrics().horizontalAdvance(sample) + 12;
    // The header's own measure where it can give one (not for a hidden section).
    const bool measured = col < h->count() && !h->isSectionHidden(col);
    if (fitted_.size() < static_cast<std::size_t>(columns_.Count()))
        fitted_.resize(static_cast<std::size_t>(columns_.Count()));
    Fitted& f = fitted_[col];
    if (f.width >= 0 && f.caption == columns_[col].Caption() && f.numeric == numeric && f.hidden == !measured)
        return f.width;
    int width = fontMetrics().horizontalAdvance(sample) + 12;
    if (measured) width = std::max(width, h->sectionSizeHint(col));
    QStyleOptionHeader opt;
    opt.initFrom(h);
    opt.text = columns_[col].Caption();
    opt.fontMetrics = h->fontMetrics();
    const QSize need = h->style()->sizeFromContents(QStyle::CT_HeaderSection, &opt, QSize(), h);
    // A few pixels more, so that a sort arrow or a bold font never cuts the caption.
    f = {columns_[col].Caption(), numeric, !measured, std::max(width, need.width() + 8)};
    return f.width;
}

// Another font or style measures captions and samples anew.
void DataGrid::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) fitted_.clear();
    QTableView::changeEvent(event);
}

QSize DataGrid::fullSize(int rows) const {
    int width = 2 * frameWidth();
    // The record selectors' header measures nothing until it is first shown.
    if (!verticalHeader()->isHidden()) width += std::max(verticalHeader()->sizeHint().width(), 24);
    for (int c = 0; c < columns_.Count(); ++c)
        if (!isColumnHidden(c)) width += columnWidth(c);
    width += style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    int height = 2 * frameWidth() + rows * verticalHeader()->defaultSectionSize();
    // The header's height holds the title's when both are shown.
    if (!horizontalHeader()->isHidden()) height += horizontalHeader()->sizeHint().height();
    else if (!title_->isHidden()) height += title_->sizeHint().height();
    return {width, height};
}

void DataGrid::onSectionResized(int col, int size) {
    if (layingOut_ || size <= 0 || col < 0 || col >= columns_.Count()) return;
    if (!columns_[col].Visible()) return;
    columns_.cols_[col]->twips_ = vb::PixelsToTwips(size);
    emit ColResize(col);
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
    QTableView::closeEditor(editor, hint);
    if (hint == QAbstractItemDelegate::SubmitModelCache && !changingRow_ && pendingRow() >= 0 &&
        commitRow())
        startNextRow();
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

void DataGrid::keyPressEvent(QKeyEvent* event) {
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
            break;
    }
    QTableView::keyPressEvent(event);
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

void DataGrid::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                           const QList<int>& roles) {
    if (topLeft == bottomRight || !topLeft.isValid() || !bottomRight.isValid()) {
        QTableView::dataChanged(topLeft, bottomRight, roles);
        return;
    }
    // The table repaints its whole viewport for any range of cells, a row's as well;
    // the range's own rectangle is enough. An editor open in it shows the new data, as
    // the table would have it.
    const QModelIndex current = currentIndex();
    if (current.isValid() && current.row() >= topLeft.row() && current.row() <= bottomRight.row() &&
        current.column() >= topLeft.column() && current.column() <= bottomRight.column()) {
        if (QWidget* editor = indexWidget(current)) itemDelegateForIndex(current)->setEditorData(editor, current);
    }
    if (isVisible()) viewport()->update(visualRegionForSelection(QItemSelection(topLeft, bottomRight)));
}

// The title bar lies over the top of the column header, which makes room for it
// (GridHeader::setTitleHeight); the rows start below both.
void DataGrid::updateGeometries() {
    if (inGeometry_) return;
    const bool titled = title_ && !title_->isHidden();
    const int titleHeight = titled ? title_->sizeHint().height() : 0;
    const bool headed = !horizontalHeader()->isHidden();
    header_->setTitleHeight(headed ? titleHeight : 0);
    QTableView::updateGeometries();
    if (!titled) {
        placeFrozen();
        return;
    }
    inGeometry_ = true;
    // Without a header the title needs room of its own above the rows.
    if (!headed) {
        const int left = verticalHeader()->isHidden() ? 0 : verticalHeader()->width();
        setViewportMargins(left, titleHeight, 0, 0);
        const QRect vg = viewport()->geometry();
        verticalHeader()->setGeometry(vg.left() - left, vg.top(), left, vg.height());
    }
    const QRect cr = contentsRect();
    const QScrollBar* vbar = verticalScrollBar();
    const int barWidth = vbar && vbar->isVisible() ? vbar->width() : 0;
    title_->setGeometry(cr.left(), cr.top(), cr.width() - barWidth, titleHeight);
    // Above the header and the corner it lies over. Raised only when it is not: a raise
    // repaints it, and the scroll area raises its scroll bars at every layout.
    const QObjectList& kids = children();
    const qsizetype at = kids.indexOf(title_);
    for (const QObject* under : kids.mid(at + 1))
        if (under == header_ || qobject_cast<const QAbstractButton*>(under)) {
            title_->raise();
            break;
        }
    inGeometry_ = false;
    placeFrozen();
}

void DataGrid::setFirstColumnFrozen(bool frozen) {
    if (frozen == (frozen_ != nullptr)) return;
    if (!frozen) {
        delete frozen_;
        frozen_ = nullptr;
        setHorizontalScrollMode(ScrollPerItem);
        return;
    }
    // A second view over the same rows and selection that shows column 0 only; it
    // takes no focus and no edit: a click on it makes that cell the grid's current
    // one, which scrolls the grid back to its start.
    frozen_ = new QTableView(this);
    frozen_->setObjectName(QStringLiteral("frozenColumn"));
    frozen_->setHorizontalHeader(new GridHeader(frozen_));
    frozen_->setModel(model_);
    frozen_->setSelectionModel(selectionModel());
    frozen_->setSelectionMode(selectionMode());
    frozen_->setSelectionBehavior(selectionBehavior());
    frozen_->setFocusPolicy(Qt::NoFocus);
    frozen_->setEditTriggers(NoEditTriggers);
    frozen_->setWordWrap(false);
    frozen_->verticalHeader()->hide();
    frozen_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    frozen_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setFrameShape(QFrame::NoFrame);
    frozen_->hide();
    // Sideways by pixels, so a cell can be brought out from under the frozen column.
    setHorizontalScrollMode(ScrollPerPixel);
    connect(frozen_->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, frozen_->verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(horizontalScrollBar(), &QAbstractSlider::valueChanged, this, &DataGrid::placeFrozen);
    // A click on the kept caption is a click on the grid's first column caption.
    connect(frozen_->horizontalHeader(), &QHeaderView::sectionClicked, this, &DataGrid::HeadClick);
    placeFrozen();
}

void DataGrid::placeFrozen() {
    if (!frozen_) return;
    if (isColumnHidden(0) || model_->columnCount() < 2 || horizontalScrollBar()->value() <= 0) {
        frozen_->hide();
        return;
    }
    // A reset of the model shows every column again.
    for (int c = 1; c < model_->columnCount(); ++c)
        if (!frozen_->isColumnHidden(c)) frozen_->setColumnHidden(c, true);
    frozen_->setColumnHidden(0, false);
    frozen_->setColumnWidth(0, columnWidth(0));
    frozen_->setSelectionMode(selectionMode());
    frozen_->setSelectionBehavior(selectionBehavior());
    frozen_->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    frozen_->setFont(font());
    frozen_->setPalette(palette());
    const bool header = !horizontalHeader()->isHidden();
    frozen_->horizontalHeader()->setVisible(header);
    const int top = header ? horizontalHeader()->height() - header_->titleHeight() : 0;
    frozen_->horizontalHeader()->setFixedHeight(top);
    const QRect vg = viewport()->geometry();
    frozen_->setGeometry(vg.left(), vg.top() - top, std::min(columnWidth(0), vg.width()),
                         vg.height() + top);
    frozen_->verticalScrollBar()->setValue(verticalScrollBar()->value());
    frozen_->show();
    frozen_->raise();
}

void DataGrid::scrollTo(const QModelIndex& index, ScrollHint hint) {
    QTableView::scrollTo(index, hint);
    if (!frozen_ || !index.isValid() || index.column() == 0 || isColumnHidden(0)) return;
    QScrollBar* bar = horizontalScrollBar();
    const int cover = columnWidth(0);
    const int x = columnViewportPosition(index.column());
    if (bar->value() > 0 && x < cover) bar->setValue(std::max(0, bar->value() - (cover - x)));
}

}  // namespace forms
