// How a grid draws: its cells' text, its column captions, and the part of the rows a
// change repaints.
#include <QAbstractScrollArea>
#include <QApplication>
#include <QHash>
#include <QHeaderView>
#include <QItemSelection>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QStaticText>
#include <QStyledItemDelegate>
#include <algorithm>
#include <utility>
#include <vector>

#include "forms/DataGrid.h"
#include "forms/DataGridParts.h"
#include "forms/NumberText.h"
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
        initCellOption(&opt, index);
        const QWidget* widget = opt.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        const QString text = opt.text;
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        opt.text.clear();
        constexpr auto kOwnPanel = QStyleOptionViewItem::Alternate | QStyleOptionViewItem::HasCheckIndicator |
                                   QStyleOptionViewItem::HasDecoration;
        const bool plain = !(opt.state & QStyle::State_Selected) && opt.backgroundBrush.style() == Qt::NoBrush &&
                           !(opt.features & kOwnPanel);
        // An empty plain cell without the focus: the style would draw nothing.
        if (text.isEmpty() && plain && !(opt.state & QStyle::State_HasFocus)) return;
        const QRect textRect = textRectOf(style, opt).adjusted(margin, 0, -margin, 0);
        const bool oneLine = !text.isEmpty() && opt.direction == Qt::LeftToRight &&
                             !(opt.features & QStyleOptionViewItem::WrapText) &&
                             !(opt.state & QStyle::State_Editing) && !text.contains(QChar::LineFeed);
        // A number is put together from its characters; any other text laid out once.
        writeIn(opt.font);
        qreal width = 0;
        const bool composed = oneLine && numbers_->Composes(text, &width);
        QStaticText* laid = oneLine && !composed ? laidOut(text) : nullptr;
        if (laid) width = laid->size().width();
        if ((!composed && !laid) || width > textRect.width()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // The cell without its text and focus frame, the text, then the frame: the
        // order the style draws them in. Under the text of a plain cell (not selected,
        // with no background, check box or icon of its own) the style would draw
        // nothing, at a price paid for every cell on the screen.
        const bool focus = opt.state & QStyle::State_HasFocus;
        opt.state &= ~QStyle::State_HasFocus;
        if (!plain) style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        const QSizeF size = composed ? QSizeF(width, numbers_->Height()) : laid->size();
        const Qt::Alignment h = opt.displayAlignment & Qt::AlignHorizontal_Mask;
        qreal x = textRect.x();
        if (h & Qt::AlignRight) x += textRect.width() - size.width();
        else if (h & Qt::AlignHCenter) x += (textRect.width() - size.width()) / 2;
        const QRect line = QStyle::alignedRect(Qt::LeftToRight, opt.displayAlignment & Qt::AlignVertical_Mask,
                                               size.toSize(), textRect);
        const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                           : !(opt.state & QStyle::State_Active) ? QPalette::Inactive
                                                                                  : QPalette::Normal;
        const QColor ink =
            opt.palette.color(group, (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text);
        // A line within the text's rectangle needs no clip, and the painter's state no
        // saving: the view draws its grid with a pen of its own, and every cell sets
        // the pen and font it writes with (the same for most cells, so it costs
        // nothing from the second cell on).
        const bool inside = line.top() >= textRect.top() && line.bottom() <= textRect.bottom();
        if (!inside) {
            painter->save();
            painter->setClipRect(textRect, Qt::IntersectClip);
        }
        if (painter->pen().color() != ink || painter->pen().style() != Qt::SolidLine) painter->setPen(ink);
        if (painter->font() != opt.font) painter->setFont(opt.font);
        if (composed && plain)
            numbers_->DrawOnPaper(*painter, QPointF(x, line.top()), text, paperOf(widget));
        else if (composed)
            numbers_->Draw(*painter, QPointF(x, line.top()), text);
        else
            painter->drawStaticText(QPointF(x, line.top()), *laid);
        if (!inside) painter->restore();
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
    // What is under a plain cell: the background the view's viewport is filled with;
    // none where it is not one colour.
    static QColor paperOf(const QWidget* view) {
        const auto* area = qobject_cast<const QAbstractScrollArea*>(view);
        const QWidget* viewport = area ? area->viewport() : nullptr;
        if (!viewport || !viewport->autoFillBackground()) return {};
        const QBrush& brush = viewport->palette().brush(viewport->backgroundRole());
        return brush.style() == Qt::SolidPattern ? brush.color() : QColor();
    }

    // What initStyleOption finds in the grid's own model, whose cells have a text and
    // an alignment and no other role: read straight, without a variant for each role
    // of each cell on the screen.
    void initCellOption(QStyleOptionViewItem* opt, const QModelIndex& index) const {
        const auto* model = qobject_cast<const RecordsetModel*>(index.model());
        if (!model) {
            initStyleOption(opt, index);
            return;
        }
        opt->index = index;
        opt->displayAlignment = model->ShownAlignment(index.column());
        opt->features |= QStyleOptionViewItem::HasDisplay;
        opt->text = model->ShownText(index.row(), index.column());
        // As the style's display text has it.
        opt->text.replace(QChar::LineFeed, QChar::LineSeparator);
        opt->backgroundBrush = QBrush();
        opt->styleObject = nullptr;
    }

    // Where the style puts a cell's text: for a cell of one size and the same features
    // always the same place within it, so it is asked once per size (the columns'
    // widths, painted row by row in turn), not for every cell at every paint.
    QRect textRectOf(QStyle* style, const QStyleOptionViewItem& opt) const {
        const bool same = style == textStyle_ && opt.features == textFeatures_ &&
                          opt.decorationSize == textDecoration_ && opt.displayAlignment == textAlignment_ &&
                          opt.direction == textDirection_ && opt.font == textFont_;
        if (!same) {
            textStyle_ = style;
            textDirection_ = opt.direction;
            textFont_ = opt.font;
            textFeatures_ = opt.features;
            textDecoration_ = opt.decorationSize;
            textAlignment_ = opt.displayAlignment;
            textInCell_.clear();
        }
        const QSize cell = opt.rect.size();
        auto it = std::find_if(textInCell_.begin(), textInCell_.end(),
                               [&cell](const std::pair<QSize, QRect>& c) { return c.first == cell; });
        if (it == textInCell_.end()) {
            if (textInCell_.size() >= 64) textInCell_.clear();
            textInCell_.emplace_back(
                cell, style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget).translated(-opt.rect.topLeft()));
            it = std::prev(textInCell_.end());
        }
        return it->second.translated(opt.rect.topLeft());
    }

    // What was laid out or put together belongs to the font it was for.
    void writeIn(const QFont& font) const {
        if (numbers_ && font == font_) return;
        font_ = font;
        laid_.clear();
        numbers_ = &NumberText::For(font);
    }

    QStaticText* laidOut(const QString& text) const {
        auto it = laid_.find(text);
        if (it == laid_.end()) {
            // Bounded: the texts of the cells on screen, not of every row ever shown.
            if (laid_.size() > 4096) laid_.clear();
            QStaticText s(text);
            s.setTextFormat(Qt::PlainText);
            s.prepare(QTransform(), font_);
            it = laid_.insert(text, std::move(s));
        }
        return &it.value();
    }

    mutable const NumberText* numbers_ = nullptr;
    mutable QFont font_;
    // Found by one hash of the text and a probe of slots side by side: a grid repainted
    // whole looks up every cell on the screen.
    mutable QHash<QString, QStaticText> laid_;
    mutable const QStyle* textStyle_ = nullptr;
    mutable QStyleOptionViewItem::ViewItemFeatures textFeatures_;
    mutable QSize textDecoration_;
    mutable Qt::Alignment textAlignment_;
    mutable Qt::LayoutDirection textDirection_ = Qt::LeftToRight;
    mutable QFont textFont_;
    mutable std::vector<std::pair<QSize, QRect>> textInCell_;
};

}  // namespace

QAbstractItemDelegate* makeGridDelegate(QObject* parent) { return new GridDelegate(parent); }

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

// The grid's lines where the view would draw them, as one-pixel fills: its own
// stroking costs, across a large grid repainted whole, more than the fills by far.
void DataGrid::paintEvent(QPaintEvent* event) {
    QTableView::paintEvent(event);
    if (!showGrid()) return;
    const QHeaderView* across = horizontalHeader();
    const QHeaderView* down = verticalHeader();
    // The cells' area: the view draws no line past its last column and row.
    const QRect cells(0, 0, across->length() - across->offset(), down->length() - down->offset());
    const QRegion clip = event->region() & cells;
    if (clip.isEmpty()) return;
    const QRect box = clip.boundingRect();
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QColor color =
        QColor::fromRgba(static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
    QPainter p(viewport());
    p.setClipRegion(clip);
    // Each row or column shown between two places across it, by its logical index.
    const auto shown = [](const QHeaderView* header, int from, int to, const auto& each) {
        const int first = std::max(0, header->visualIndexAt(from));
        int last = header->visualIndexAt(to);
        if (last < 0) last = header->count() - 1;
        for (int v = first; v <= last; ++v)
            if (const int i = header->logicalIndex(v); !header->isSectionHidden(i)) each(i);
    };
    shown(down, box.top(), box.bottom(), [&](int row) {
        p.fillRect(QRect(box.left(), rowViewportPosition(row) + rowHeight(row) - 1, box.width(), 1), color);
    });
    shown(across, box.left(), box.right(), [&](int col) {
        p.fillRect(QRect(columnViewportPosition(col) + columnWidth(col) - 1, box.top(), 1, box.height()), color);
    });
    if (across->isHidden() && verticalScrollMode() == ScrollPerItem)
        p.fillRect(QRect(box.left(), 0, box.width(), 1), color);
    if (down->isHidden() && horizontalScrollMode() == ScrollPerItem)
        p.fillRect(QRect(0, box.top(), 1, box.height()), color);
}

}  // namespace forms
