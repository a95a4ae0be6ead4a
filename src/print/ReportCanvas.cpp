#include "print/ReportCanvas.h"

#include <QPainter>
#include <QPen>

namespace print {

QFont twipsFont(const ReportFont& font) {
    QFont f(font.family);
    // One point is 20 twips; a pixel size in painter units keeps the size right at any
    // device resolution once the painter is scaled to twips.
    f.setPixelSize(RoundTwips(font.points * 20.0));
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setStretch(font.stretch);
    f.setStyleHint(QFont::SansSerif);
    // Hinting snaps glyphs to the pixel grid of a screen; at twips it would only skew widths.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

PainterCanvas::PainterCanvas(QPainter& painter, double dotsPerInch, QPointF origin,
                             double lineTwips)
    : painter_(painter), metrics_(QFont()), lineTwips_(lineTwips) {
    painter_.save();
    painter_.translate(origin);
    painter_.scale(dotsPerInch / 1440.0, dotsPerInch / 1440.0);
    painter_.setRenderHint(QPainter::TextAntialiasing);
}

PainterCanvas::~PainterCanvas() { painter_.restore(); }

void PainterCanvas::setFont(const ReportFont& font) {
    if (hasFont_ && font == current_) return;
    current_ = font;
    hasFont_ = true;
    font_ = twipsFont(font);
    metrics_ = QFontMetricsF(font_);
    painter_.setFont(font_);
}

double PainterCanvas::textWidth(const QString& text) const { return metrics_.horizontalAdvance(text); }

void PainterCanvas::fillRect(const QRect& r, const QColor& color) { painter_.fillRect(r, color); }

void PainterCanvas::frameRect(const QRect& r) {
    if (pen_ != Pen::Frame) {
        QPen pen(Qt::black);
        pen.setWidthF(lineTwips_);
        pen.setCosmetic(lineTwips_ <= 0);
        pen.setJoinStyle(Qt::MiterJoin);
        painter_.setPen(pen);
        painter_.setBrush(Qt::NoBrush);
        pen_ = Pen::Frame;
    }
    painter_.drawRect(r);
}

void PainterCanvas::text(double x, double y, const QString& text, const QColor& color) {
    if (pen_ != Pen::Text || color != textColor_) {
        painter_.setPen(color);
        textColor_ = color;
        pen_ = Pen::Text;
    }
    painter_.drawText(QPointF(x, y + metrics_.ascent()), text);
}

}  // namespace print
