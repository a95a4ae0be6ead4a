#include "forms/NumberText.h"

#include <QPainter>
#include <QStaticText>
#include <QTextLayout>
#include <QVarLengthArray>
#include <memory>
#include <vector>

namespace forms {

namespace {

// A line of `text` as the font lays it out: its glyph runs and the line.
struct Line {
    QList<QGlyphRun> runs;
    qreal advance = 0;
    qreal ascent = 0;
};

Line layOut(const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    return {layout.glyphRuns(), line.horizontalAdvance(), line.ascent()};
}

}  // namespace

const NumberText& NumberText::For(const QFont& font) {
    // Kept for the program's life, never moved or destroyed: those who asked hold on to
    // them, and fonts must not outlive the application, which ends first. A program
    // writes its grids in a handful of fonts.
    static auto* const kept = new std::vector<std::unique_ptr<NumberText>>();
    for (const auto& n : *kept)
        if (n->font_ == font && n->font_.resolveMask() == font.resolveMask()) return *n;
    kept->push_back(std::make_unique<NumberText>(font));
    return *kept->back();
}

int NumberText::slot(QChar c) {
    for (int i = 0; i < kCount; ++i)
        if (kCharacters[i] == c.unicode()) return i;
    return -1;
}

NumberText::NumberText(const QFont& font) : font_(font) {
    // Each character alone: one glyph of one font.
    for (int i = 0; i < kCount; ++i) {
        const Line l = layOut(QString(QChar(kCharacters[i])), font);
        if (l.runs.size() != 1 || l.runs[0].glyphIndexes().size() != 1) return;
        if (i == 0) {
            raw_ = l.runs[0].rawFont();
            ascent_ = l.ascent;
        } else if (l.runs[0].rawFont() != raw_ || l.ascent != ascent_) {
            return;
        }
        glyph_[i] = l.runs[0].glyphIndexes()[0];
        advance_[i] = l.advance;
    }
    // A line of them measures as a laid-out text does.
    QStaticText probe(QStringLiteral("0"));
    probe.setTextFormat(Qt::PlainText);
    probe.prepare(QTransform(), font);
    if (probe.size().width() != advance_[0]) return;
    height_ = probe.size().height();
    // Every pair side by side exactly as the two alone: the same glyphs, the second
    // where the first one's advance ends.
    for (int a = 0; a < kCount; ++a)
        for (int b = 0; b < kCount; ++b) {
            const Line l = layOut(QString(QChar(kCharacters[a])) + QChar(kCharacters[b]), font);
            if (l.runs.size() != 1) return;
            const QList<quint32> glyphs = l.runs[0].glyphIndexes();
            const QList<QPointF> at = l.runs[0].positions();
            if (glyphs.size() != 2 || glyphs[0] != glyph_[a] || glyphs[1] != glyph_[b]) return;
            if (at[1].x() - at[0].x() != advance_[a] || l.advance != advance_[a] + advance_[b]) return;
        }
    usable_ = true;
}

bool NumberText::Composes(const QString& text, qreal* width) const {
    if (!usable_ || text.isEmpty()) return false;
    qreal w = 0;
    for (QChar c : text) {
        const int i = slot(c);
        if (i < 0) return false;
        w += advance_[i];
    }
    if (width) *width = w;
    return true;
}

void NumberText::Draw(QPainter& painter, const QPointF& topLeft, const QString& text) const {
    QVarLengthArray<quint32, 32> glyphs;
    QVarLengthArray<QPointF, 32> positions;
    qreal x = 0;
    for (QChar c : text) {
        const int i = slot(c);
        glyphs.append(glyph_[i]);
        positions.append(QPointF(x, ascent_));
        x += advance_[i];
    }
    QGlyphRun run;
    run.setRawFont(raw_);
    run.setRawData(glyphs.constData(), positions.constData(), static_cast<int>(glyphs.size()));
    painter.drawGlyphRun(topLeft, run);
}

}  // namespace forms
