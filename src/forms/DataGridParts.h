#pragma once

// The parts of DataGrid shared by the files it is split into: its column header, its
// cell delegate and the text of a failure. Not for use outside the grid.

#include <QHeaderView>
#include <QStringList>
#include <exception>

class QAbstractItemDelegate;
class QFontMetrics;

namespace forms {

// The message of a failure, a database error's own text.
QString errorText(const std::exception& e);

QStringList wrapCaption(const QString& text, const QFontMetrics& fm, int room);

// The cells' delegate: a plain line editor, and a cell's text laid out once.
QAbstractItemDelegate* makeGridDelegate(QObject* parent);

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
        int lines = fixedLines_;
        if (lines == 0) {
            lines = 1;
            for (int i = 0; i < count() && lines < 2; ++i)
                if (!isSectionHidden(i) && captionLines(i).size() > 1) lines = 2;
        }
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

    // Captions that change with the current row must not move the rows: the header is
    // then as high as `lines` lines whatever they hold (0: as its captions need).
    void setFixedLines(int lines) {
        if (lines == fixedLines_) return;
        fixedLines_ = lines;
        updateGeometry();
    }

protected:
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override {
        QHeaderView::initStyleOptionForIndex(option, logicalIndex);
        option->text = captionLines(logicalIndex).join(u'\n');
        // Already fitted: the style's own eliding would take the two lines for one.
        if (auto* v2 = qstyleoption_cast<QStyleOptionHeaderV2*>(option)) v2->textElideMode = Qt::ElideNone;
    }

private:
    int titleHeight_ = 0;
    int fixedLines_ = 0;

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

}  // namespace forms
