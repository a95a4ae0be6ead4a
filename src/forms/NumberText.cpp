#include "forms/NumberText.h"

#include <QPaintEngine>
#include <QPainter>
#include <QStaticText>
#include <QTextLayout>
#include <QTimer>
#include <QVarLengthArray>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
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

void NumberText::makeWanted() const {
    pending_ = false;
    // A grid writes in a few colours on a few papers; each character at up to 64
    // places within a pixel.
    if (stamps_.size() + wanted_.size() > 2048) stamps_.clear();
    for (const StampKey& key : wanted_)
        if (!stamps_.count(key)) makeStamp(key);
    wanted_.clear();
}

void NumberText::makeStamp(const StampKey& key) const {
    const int slot = key.slot;
    // Drawn by the painter itself, as it would draw it at the same place within a
    // pixel, on the paper, with room around it.
    const int pad = static_cast<int>(std::ceil(height_)) + 4;
    QImage picture(2 * pad + static_cast<int>(std::ceil(advance_[slot])), 2 * pad, key.format);
    picture.fill(QColor::fromRgba(key.paper));
    {
        QPainter p(&picture);
        p.setPen(QColor::fromRgba(key.ink));
        const quint32 glyph = glyph_[slot];
        const QPointF at(pad + key.x64 / 64.0, pad + key.y64 / 64.0);
        QGlyphRun run;
        run.setRawFont(raw_);
        run.setRawData(&glyph, &at, 1);
        p.drawGlyphRun(QPointF(0, 0), run);
    }
    // Cut down to the pixels the character changed.
    const QRgb blank = picture.pixel(0, 0);
    int left = picture.width(), top = picture.height(), right = -1, bottom = -1;
    for (int y = 0; y < picture.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            if (line[x] == blank) continue;
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
    }
    Stamp s;
    if (right >= 0) {
        s.ink = picture.copy(left, top, right - left + 1, bottom - top + 1);
        s.offset = QPoint(left - pad, top - pad);
    }
    stamps_.emplace(key, std::move(s));
}

void NumberText::DrawOnPaper(QPainter& painter, const QPointF& topLeft, const QString& text,
                             const QColor& paper) const {
    // Only into an image, straight or shifted, with nothing between the pen and the
    // pixels: anything else is left to the painter.
    QPaintEngine* engine = painter.paintEngine();
    QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
    const QTransform& shift = painter.deviceTransform();
    const QPen& pen = painter.pen();
    auto* image = device && device->devType() == QInternal::Image ? static_cast<QImage*>(device) : nullptr;
    const bool plain = image && engine->type() == QPaintEngine::Raster &&
                       (image->format() == QImage::Format_RGB32 ||
                        image->format() == QImage::Format_ARGB32_Premultiplied) &&
                       shift.type() <= QTransform::TxTranslate && !painter.hasClipping() &&
                       painter.opacity() == 1.0 &&
                       painter.compositionMode() == QPainter::CompositionMode_SourceOver &&
                       pen.style() == Qt::SolidLine && pen.brush().style() == Qt::SolidPattern &&
                       paper.isValid() && paper.alpha() == 255;
    if (!plain) {
        Draw(painter, topLeft, text);
        return;
    }
    // The places the painter may write: the part of the window being painted.
    QRegion clip = engine->systemClip();
    if (clip.isEmpty()) clip = QRegion(image->rect());
    const QRgb ink = pen.color().rgba();
    // Every character first: copied at all only when each lands in the part being
    // painted, apart from its neighbours' ink. A character's place as the painter
    // takes it: in the device, in 64ths of a pixel, cut towards zero.
    struct Put {
        const Stamp* stamp;
        QPoint at;
    };
    QVarLengthArray<Put, 32> puts;
    bool missing = false;
    qreal x = 0;
    int inkRight = std::numeric_limits<int>::min();
    for (QChar c : text) {
        const int i = slot(c);
        const QPointF place = shift.map(QPointF(topLeft.x() + x, topLeft.y() + ascent_));
        x += advance_[i];
        if (place.x() < 0 || place.y() < 0 || place.x() > 1e6 || place.y() > 1e6) {
            Draw(painter, topLeft, text);
            return;
        }
        const int x64 = static_cast<int>(place.x() * 64), y64 = static_cast<int>(place.y() * 64);
        const StampKey key{i, x64 & 63, y64 & 63, ink, paper.rgba(), image->format()};
        const auto found = stamps_.find(key);
        if (found == stamps_.end()) {
            wanted_.insert(key);
            missing = true;
            continue;
        }
        const Stamp* s = &found->second;
        if (s->ink.isNull()) continue;
        const QRect box(QPoint(x64 >> 6, y64 >> 6) + s->offset, s->ink.size());
        const auto within = [&box](const QRect& r) { return r.contains(box); };
        if (box.left() <= inkRight || !std::any_of(clip.begin(), clip.end(), within)) {
            Draw(painter, topLeft, text);
            return;
        }
        inkRight = box.right();
        puts.append({s, box.topLeft()});
    }
    // Pictures not made yet are made once this paint is done, so that the first paint
    // of a grid (a window opened, a list shown) is no slower for them.
    if (missing) {
        if (!pending_) {
            pending_ = true;
            QTimer::singleShot(0, &context_, [this] { makeWanted(); });
        }
        Draw(painter, topLeft, text);
        return;
    }
    // Written where the painter writes: its own pixels, not a copy of them.
    uchar* const bits = const_cast<uchar*>(image->constBits());
    const qsizetype perLine = image->bytesPerLine();
    for (const Put& p : puts) {
        const QImage& from = p.stamp->ink;
        const std::size_t bytes = static_cast<std::size_t>(from.width()) * sizeof(QRgb);
        for (int y = 0; y < from.height(); ++y)
            std::memcpy(bits + (p.at.y() + y) * perLine + p.at.x() * static_cast<qsizetype>(sizeof(QRgb)),
                        from.constScanLine(y), bytes);
    }
}

}  // namespace forms
