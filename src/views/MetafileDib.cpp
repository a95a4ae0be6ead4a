// The bitmaps (DIBs) inside metafiles, decoded by Qt.

#include <QImage>

#include "views/MetafilePrivate.h"

namespace views::metafile {

namespace {

// The DIB as a BMP file, its pixels `bitsAt` bytes into the DIB.
QByteArray bmpFile(const QByteArray& dib, qint64 bitsAt) {
    // The 14-byte file header that a DIB lacks. Resizing leaves the new bytes unset, so the three
    // fields written below must cover all twelve after "BM". The pixel offset counts from the
    // start of the file, hence the added 14.
    QByteArray file("BM");
    file.resize(14);
    qToLittleEndian<quint32>(static_cast<quint32>(14 + dib.size()), file.data() + 2);
    qToLittleEndian<quint32>(0, file.data() + 6);
    qToLittleEndian<quint32>(static_cast<quint32>(14 + bitsAt), file.data() + 10);
    return file + dib;
}

}  // namespace

QImage dibImage(const QByteArray& dib, qint64 bitsAt, bool* bottomUp, qint64 maxPixels) {
    if (dib.size() < 12) return {};
    const quint32 headerSize = u32(dib, 0);
    if (bottomUp) *bottomUp = true;
    QImage image;
    if (headerSize == 12) {  // the old core header: three-byte colours
        const int bits = u16(dib, 10);
        // Checked from the header, before decoding allocates the image.
        if (static_cast<qint64>(u16(dib, 4)) * u16(dib, 6) > maxPixels) return {};
        if (bitsAt < 0) bitsAt = 12 + 3 * (bits <= 8 ? 1LL << bits : 0);
        image.loadFromData(bmpFile(dib, bitsAt), "BMP");
        return image;
    }
    if (headerSize < 40 || dib.size() < 40) return {};
    // A negative height means rows stored from the top. Widened to 64 bits first, so that neither
    // abs nor the product can overflow.
    const qint64 width = std::abs(static_cast<qint64>(i32(dib, 4)));
    const qint64 height = std::abs(static_cast<qint64>(i32(dib, 8)));
    if (width * height > maxPixels) return {};
    const int bits = u16(dib, 14);
    const quint32 compression = u32(dib, 16);
    if (bitsAt < 0) {
        // A count of 0 means a full table for up to 8 bits: a 40-byte header with 4 bits per pixel
        // has 16 colours, so the pixels start at 40 + 4 × 16 = 104.
        qint64 colours = std::min<quint32>(u32(dib, 32), 256);
        if (colours == 0 && bits <= 8) colours = 1LL << bits;
        const qint64 masks = compression == 3 && headerSize == 40 ? 12 : 0;  // bit fields
        bitsAt = headerSize + masks + 4 * colours;
    }
    if (bottomUp) *bottomUp = i32(dib, 8) > 0;
    if ((compression == 4 || compression == 5) && bitsAt < dib.size()) {  // JPEG, PNG inside
        // The embedded file is complete in itself, so it is loaded without a BMP header and Qt
        // detects its format.
        image.loadFromData(dib.mid(bitsAt));
        if (bottomUp) *bottomUp = false;
    } else {
        image.loadFromData(bmpFile(dib, bitsAt), "BMP");
    }
    return image;
}

QImage withMaskForOpacity(const QImage& mask, const QImage& picture, bool whiteShows) {
    if (mask.isNull() || picture.isNull() || mask.size() != picture.size()) return {};
    const QImage m = mask.convertToFormat(QImage::Format_RGB32);
    // Not premultiplied, so the opacity can be replaced below without touching the colours.
    QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < m.height(); ++y) {
        const auto* grey = reinterpret_cast<const QRgb*>(m.constScanLine(y));
        auto* pixel = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < m.width(); ++x) {
            const int level = qRed(grey[x]);
            // A single coloured pixel means this is no opacity mask, and the whole pair is
            // refused.
            if (qGreen(grey[x]) != level || qBlue(grey[x]) != level) return {};
            // A mask level of 64 becomes opacity 64 where white shows, and 191 where black does.
            pixel[x] = (pixel[x] & 0x00FFFFFFu) |
                       static_cast<QRgb>(whiteShows ? level : 255 - level) << 24;
        }
    }
    return image;
}

}  // namespace views::metafile
