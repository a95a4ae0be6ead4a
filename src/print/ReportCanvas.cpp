#include "print/ReportCanvas.h"

#include <QPainter>
#include <QPen>
#include <algorithm>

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
    auto it = std::find_if(widths_.begin(), widths_.end(),
                           [&](const auto& w) { return w.first == font; });
    if (it == widths_.end()) {
        widths_.emplace_back(font, QHash<QString, double>());
        it = std::prev(widths_.end());
    }
    currentWidths_ = &it->second;
}

double PainterCanvas::textWidth(const QString& text) const {
    if (!currentWidths_) return metrics_.horizontalAdvance(text);
    auto it = currentWidths_->constFind(text);
    if (it != currentWidths_->constEnd()) return *it;
    if (currentWidths_->size() > 20000) currentWidths_->clear();
    // Letters of the Latin, Greek and Cyrillic alphabets, digits and signs stand side by
    // side: their advances added up are the text's width, at most the kerning wider,
    // without shaping the whole text as drawing it will.
    const bool simple =
        std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x0530; });
    double width = 0;
    if (simple)
        for (const QChar c : text) width += metrics_.horizontalAdvance(c);
    else
        width = metrics_.horizontalAdvance(text);
    return *currentWidths_->insert(text, width);
}

void PainterCanvas::fillRect(const QRect& r, const QColor& color) { painter_.fillRect(r, color); }

void PainterCanvas::framePen() {
    if (pen_ != Pen::Frame) {
        QPen pen(Qt::black);
        pen.setWidthF(lineTwips_);
        pen.setCosmetic(lineTwips_ <= 0);
        pen.setJoinStyle(Qt::MiterJoin);
        painter_.setPen(pen);
        painter_.setBrush(Qt::NoBrush);
        pen_ = Pen::Frame;
    }
}

void PainterCanvas::frameRect(const QRect& r) {
    framePen();
    painter_.drawRect(r);
}

void PainterCanvas::frameRects(const std::vector<QRect>& rects) {
    if (rects.empty()) return;
    framePen();
    painter_.drawRects(rects.data(), static_cast<int>(rects.size()));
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
