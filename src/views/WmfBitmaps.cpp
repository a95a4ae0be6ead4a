// WMF: the file's bitmaps, decoded by Qt and drawn with their raster operations.

#include <QPainter>

#include "views/WmfDevice.h"

namespace views::metafile {

namespace {

// The DIB as a BMP file, its pixels `bitsAt` bytes into the DIB.
QByteArray bmpFile(const QByteArray& dib, qint64 bitsAt) {
    QByteArray file("BM");
    file.resize(14);
    qToLittleEndian<quint32>(static_cast<quint32>(14 + dib.size()), file.data() + 2);
    qToLittleEndian<quint32>(0, file.data() + 6);
    qToLittleEndian<quint32>(static_cast<quint32>(14 + bitsAt), file.data() + 10);
    return file + dib;
}

Bitmap* decodeDib(const unsigned char* dib, long length) {
    if (!dib || length < 12) return nullptr;
    const QByteArray bytes(reinterpret_cast<const char*>(dib), static_cast<qsizetype>(length));
    const quint32 headerSize = u32(bytes, 0);
    auto bitmap = std::make_unique<Bitmap>();
    if (headerSize == 12) {  // the old core header: three-byte colours
        const int bits = u16(bytes, 10);
        bitmap->image.loadFromData(bmpFile(bytes, 12 + 3 * (bits <= 8 ? 1LL << bits : 0)), "BMP");
    } else if (headerSize >= 40 && length >= 40) {
        const int bits = u16(bytes, 14);
        const quint32 compression = u32(bytes, 16);
        qint64 colours = std::min<quint32>(u32(bytes, 32), 256);
        if (colours == 0 && bits <= 8) colours = 1LL << bits;
        const qint64 masks = compression == 3 && headerSize == 40 ? 12 : 0;  // bit fields
        const qint64 bitsAt = headerSize + masks + 4 * colours;
        bitmap->bottomUp = i32(bytes, 8) > 0;
        if ((compression == 4 || compression == 5) && bitsAt < length) {  // JPEG, PNG inside
            bitmap->image.loadFromData(bytes.mid(bitsAt));
            bitmap->bottomUp = false;
        } else {
            bitmap->image.loadFromData(bmpFile(bytes, bitsAt), "BMP");
        }
    }
    return bitmap->image.isNull() ? nullptr : bitmap.release();
}

}  // namespace

void wmfBitmapRead(wmfAPI*, wmfBMP_Read_t* read) {
    Bitmap* bitmap = decodeDib(read->buffer, read->length);
    read->bmp.data = bitmap;
    read->bmp.width = bitmap ? static_cast<U16>(bitmap->image.width()) : 0;
    read->bmp.height = bitmap ? static_cast<U16>(bitmap->image.height()) : 0;
}

void wmfBitmapFree(wmfAPI*, wmfBMP* bmp) {
    delete static_cast<Bitmap*>(bmp->data);
    bmp->data = nullptr;
}

void wmfBitmapDraw(wmfAPI* api, wmfBMP_Draw_t* draw) {
    WmfDevice* dev = drawing(api, draw->dc);
    const auto* bitmap = static_cast<const Bitmap*>(draw->bmp.data);
    if (!dev || !bitmap) return;
    const QImage& image = bitmap->image;
    // The source rows of a bottom-up bitmap count from its lower edge.
    const int y = bitmap->bottomUp ? image.height() - draw->crop.y - draw->crop.h : draw->crop.y;
    const QRectF source(draw->crop.x, y, draw->crop.w, draw->crop.h);
    const QPointF at = dev->map(draw->pt);
    const QRectF target = QRectF(at, QSizeF(draw->crop.w * draw->pixel_width * dev->sx,
                                            draw->crop.h * draw->pixel_height * dev->sy))
                              .normalized();
    QPainter& p = *dev->painter;
    p.save();
    switch (draw->type) {  // the raster operations of masked bitmaps
        case SRCAND:
            p.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
            break;
        case SRCPAINT:
            p.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
            break;
        case SRCINVERT:
            p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            break;
        default:
            break;
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, image, source);
    p.restore();
}

}  // namespace views::metafile
