#pragma once

// Numbers drawn as their characters' glyphs set side by side. A grid or a diagram
// redrawn at every step of a slider shows new numbers each time; laying each one out
// anew (shaping, glyph lookup) costs more than drawing it. Here every character of a
// number is laid out once per font and a number is put together from them, as the
// font would lay it out itself: only while no two of those characters move closer or
// apart when side by side (no kerning between them), each one glyph of the same font.
// Any other text, or a font that kerns such a pair, is left to the usual way.

#include <QFont>
#include <QGlyphRun>
#include <QHashFunctions>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QRawFont>
#include <QString>
#include <array>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

class QPainter;

namespace forms {

class NumberText {
public:
    explicit NumberText(const QFont& font);
    // The one kept for `font`, for the program's life: laying the pairs out takes a
    // while, and every grid of a window writes in the same font.
    static const NumberText& For(const QFont& font);
    const QFont& font() const { return font_; }

    // Whether `text` is put together here; its width when it is.
    bool Composes(const QString& text, qreal* width = nullptr) const;
    // The height of its line, as a laid-out line of it measures.
    qreal Height() const { return height_; }
    // Draws `text` (one that Composes) with its top-left corner at `topLeft`, as a
    // laid-out line of it would be drawn there.
    void Draw(QPainter& painter, const QPointF& topLeft, const QString& text) const;
    // Draws it as Draw does where everything under the text is `paper`. Where the
    // painter writes straight into an image, each character is copied from a picture of
    // it on that paper at the same place within a pixel, made once, after the first
    // paint that needed it: blending a grid's glyphs pixel by pixel at every repaint
    // costs more than all else the grid draws.
    void DrawOnPaper(QPainter& painter, const QPointF& topLeft, const QString& text,
                     const QColor& paper) const;

private:
    // A character's ink on one paper, from its origin; null where it leaves no ink.
    struct Stamp {
        QImage ink;
        QPoint offset;
    };

    static constexpr char16_t kCharacters[] = u"0123456789,.-";
    static constexpr int kCount = sizeof(kCharacters) / sizeof(char16_t) - 1;
    static int slot(QChar c);

    QFont font_;
    bool usable_ = false;
    QRawFont raw_;
    qreal ascent_ = 0;
    qreal height_ = 0;
    std::array<quint32, kCount> glyph_{};
    std::array<qreal, kCount> advance_{};
    struct StampKey {
        int slot, x64, y64;
        QRgb ink, paper;
        QImage::Format format;
        bool operator==(const StampKey&) const = default;
    };
    struct StampHash {
        std::size_t operator()(const StampKey& k) const {
            return qHashMulti(0, k.slot, k.x64, k.y64, k.ink, k.paper, static_cast<int>(k.format));
        }
    };
    void makeStamp(const StampKey& key) const;
    void makeWanted() const;

    // Found by a hash, and left where they are while a number is put together from them.
    mutable std::unordered_map<StampKey, Stamp, StampHash> stamps_;
    // The ones a paint lacked, made after it.
    mutable std::unordered_set<StampKey, StampHash> wanted_;
    mutable bool pending_ = false;
    // Gone with this, and with it the making still to come.
    mutable QObject context_;
};

}  // namespace forms
