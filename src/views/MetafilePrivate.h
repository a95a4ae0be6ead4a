#pragma once

// What the metafile files share: the drawing each kind makes, the file's little-endian
// fields, and the two ways in. Callers include views/Metafile.h.

#include <QByteArray>
#include <QImage>
#include <QtEndian>
#include <limits>
#include <memory>

#include "views/Metafile.h"

namespace views {

class MetafileDrawing::Drawing {
public:
    virtual ~Drawing() = default;
    virtual void draw(QPainter& painter, const QRectF& box, const QSizeF& size) const = 0;
};

namespace metafile {

inline quint32 u32(const QByteArray& b, int at) {
    return qFromLittleEndian<quint32>(b.constData() + at);
}
inline quint16 u16(const QByteArray& b, int at) {
    return qFromLittleEndian<quint16>(b.constData() + at);
}
inline qint32 i32(const QByteArray& b, int at) {
    return qFromLittleEndian<qint32>(b.constData() + at);
}

constexpr double kPixelsPerInch = 96.0;

// A bitmap of a metafile (a DIB: header, colours, pixels) as an image the right way up,
// its pixels `bitsAt` bytes into the DIB (-1: right after its header and colours); null
// when it cannot be read or holds more than `maxPixels`. `bottomUp` tells how the file's
// rows run, for the source rectangles that count from its lower edge.
QImage dibImage(const QByteArray& dib, qint64 bitsAt, bool* bottomUp = nullptr,
                qint64 maxPixels = std::numeric_limits<qint64>::max());

// A picture with transparency as the office suite writes it: a grey mask, white where
// the picture shows, drawn ORed, then the picture, white where it does not show, drawn
// ANDed onto the same place (or the mask, black where the picture shows, ANDed and the
// picture, black elsewhere, ORed). Mixed bit by bit, a half-transparent pixel comes out
// wrong; as the picture with the mask for its opacity it comes out as the suite draws
// it. That picture; null when the mask is not grey or not the picture's size.
QImage withMaskForOpacity(const QImage& mask, const QImage& picture, bool whiteShows);

// An EMF whose every bitmap libemf2svg can draw: the others decoded here, or left out.
QByteArray withDrawableBitmaps(const QByteArray& emf);

std::shared_ptr<const MetafileDrawing::Drawing> playWmf(const QByteArray& bytes, QSizeF& size);
std::shared_ptr<const MetafileDrawing::Drawing> convertEmf(const QByteArray& bytes, QSizeF& size);

}  // namespace metafile
}  // namespace views
