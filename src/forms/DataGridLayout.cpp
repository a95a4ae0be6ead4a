// How a grid lays itself out: its columns, their widths and captions, the title over
// the header, and the first column kept in view.
#include <QAbstractButton>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <algorithm>
#include <stdexcept>

#include "dao/Recordset.h"
#include "dao/Vb.h"
#include "forms/DataGrid.h"
#include "forms/DataGridParts.h"
#include "forms/RecordsetModel.h"

namespace forms {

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
    // The rows beside the kept column are the grid's: a wheel over it scrolls the grid.
    // Its own bar keeps the range it was last laid out with while it is hidden; the
    // grid's position reaches it once its range has room for it, not clamped before.
    connect(frozen_->verticalScrollBar(), &QAbstractSlider::valueChanged, this, [this](int value) {
        if (frozen_ && frozen_->isVisible() && !placingFrozen_) verticalScrollBar()->setValue(value);
    });
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, this, &DataGrid::keepFrozenRows);
    connect(frozen_->verticalScrollBar(), &QAbstractSlider::rangeChanged, this, &DataGrid::keepFrozenRows);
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
    // Shown, it lays its rows out from the top: the grid stays where it was.
    placingFrozen_ = true;
    frozen_->show();
    placingFrozen_ = false;
    frozen_->raise();
    keepFrozenRows();
}

void DataGrid::keepFrozenRows() {
    if (!frozen_) return;
    QScrollBar* kept = frozen_->verticalScrollBar();
    const int value = verticalScrollBar()->value();
    // Laid out while hidden, its range may end short of the grid's position.
    if (kept->maximum() < value && frozen_->isVisible()) frozen_->doItemsLayout();
    if (kept->maximum() >= value) kept->setValue(value);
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
