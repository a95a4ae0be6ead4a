#pragma once

// Windows metafiles (WMF, EMF) in the unit picture, drawn as vectors at any size.
//
// A WMF is played by libwmf onto our own drawing layer over QPainter: libwmf's SVG layer
// rounds colours to SVG's named ones, halves the fills of a transparent background mode,
// drops bitmaps and leaves text in the file's code page. An EMF is turned into SVG by
// libemf2svg and drawn by Qt SVG.

#include <QByteArray>
#include <QRectF>
#include <QSizeF>
#include <memory>

class QPainter;

namespace views {

enum class MetafileKind { None, Wmf, Emf };

// What the bytes of a picture file are, by their own header (not by the file's name).
MetafileKind MetafileKindOf(const QByteArray& bytes);

// A metafile made ready to draw; null when the bytes are no metafile or cannot be drawn.
class MetafileDrawing {
public:
    static MetafileDrawing FromBytes(const QByteArray& bytes);

    bool isNull() const { return !drawing_; }
    // Its own size in pixels at 96 dpi; its proportions are the drawing's own.
    QSizeF size() const { return size_; }
    // The whole drawing stretched to `box`: the caller keeps the proportions.
    void draw(QPainter& painter, const QRectF& box) const;

    class Drawing;

private:
    std::shared_ptr<const Drawing> drawing_;
    QSizeF size_;
};

}  // namespace views
