/*
 * Keeps a line's colour, style and width as the codes it was given and converts them to a pen only
 * when painting.
 */
#include "views/LineSample.h"

#include <QMouseEvent>
#include <QPainter>

#include "forms/Surface.h"
#include "views/Diagram.h"

namespace views {

LineSample::LineSample(QWidget* parent) : QWidget(parent) {
    setCursor(Qt::PointingHandCursor);
    setMinimumSize(60, 14);
}

void LineSample::setLine(int bgrColor, int styleCode, int width) {
    color_ = bgrColor;
    style_ = styleCode;
    width_ = width;
    update();
}

void LineSample::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(forms::OldPen(color_, PenWidthOf(width_), DrawStyleOf(style_)));
    const int y = height() / 2;
    p.drawLine(4, y, width() - 5, y);
}

void LineSample::mouseReleaseEvent(QMouseEvent* e) {
    // The button must also be released inside the widget: dragging off it before letting go
    // cancels the click.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) emit clicked();
}

}  // namespace views
