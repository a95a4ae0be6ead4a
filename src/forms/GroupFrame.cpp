/*
 * Keeps the drawn frame in a pixmap together with the option, style and font it was drawn with.
 * Each paint builds a fresh option, redraws the pixmap only if sameLook finds a difference, then
 * copies the exposed rectangles.
 */
#include "forms/GroupFrame.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyle>

namespace forms {

// The font is compared apart because the option does not hold it. Palettes compare by cache key,
// so an equal but separately made one merely costs a redraw.
bool GroupFrame::sameLook(const QStyleOptionGroupBox& o) const {
    return !drawn_.isNull() && style_ == style() && o.palette.cacheKey() == look_.palette.cacheKey() &&
           o.rect == look_.rect && o.state == look_.state && o.text == look_.text &&
           o.subControls == look_.subControls && o.activeSubControls == look_.activeSubControls &&
           o.textAlignment == look_.textAlignment && o.textColor == look_.textColor &&
           o.features == look_.features && o.lineWidth == look_.lineWidth &&
           o.midLineWidth == look_.midLineWidth && o.direction == look_.direction && font() == font_;
}

void GroupFrame::paintEvent(QPaintEvent* event) {
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    if (!sameLook(option)) {
        const qreal ratio = devicePixelRatioF();
        drawn_ = QPixmap(size() * ratio);
        drawn_.setDevicePixelRatio(ratio);
        drawn_.fill(Qt::transparent);
        QPainter into(&drawn_);
        style()->drawComplexControl(QStyle::CC_GroupBox, &option, &into, this);
        look_ = option;
        style_ = style();
        font_ = font();
    }
    QPainter p(this);
    const qreal ratio = drawn_.devicePixelRatio();
    // The source is in the pixmap's own pixels: at ratio 2, a rectangle at (10, 5) is read from
    // (20, 10), at twice its size.
    for (const QRect& r : event->region())
        p.drawPixmap(QRectF(r), drawn_, QRectF(QPointF(r.topLeft()) * ratio, QSizeF(r.size()) * ratio));
}

}  // namespace forms
