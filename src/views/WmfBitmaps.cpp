// WMF: the file's bitmaps, decoded by Qt and drawn with their raster operations.

#include <QPainter>

#include "views/WmfDevice.h"

namespace views::metafile {

namespace {

// Fewer than 12 bytes cannot hold even the smallest DIB header. The caller owns the Bitmap
// returned; null stands for one that could not be decoded.
Bitmap* decodeDib(const unsigned char* dib, long length) {
    if (!dib || length < 12) return nullptr;
    const QByteArray bytes(reinterpret_cast<const char*>(dib), static_cast<qsizetype>(length));
    auto bitmap = std::make_unique<Bitmap>();
    bitmap->image = dibImage(bytes, -1, &bitmap->bottomUp);
    return bitmap->image.isNull() ? nullptr : bitmap.release();
}

}  // namespace

// The Bitmap stays in bmp.data until wmfBitmapFree deletes it. A failed decode leaves a size of 0
// by 0 and null data, and that null is what wmfBitmapDraw and brushOf test for.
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

namespace {

void drawWithRop(QPainter& p, const QRectF& target, const QImage& image, unsigned rop) {
    p.save();
    switch (rop) {  // the raster operations of masked bitmaps
        case SRCAND:
            p.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
            break;
        case SRCPAINT:
            p.setCompositionMode(QPainter::RasterOp_SourceOrDestination);
            break;
        case SRCINVERT:
            p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
            break;
        // SRCCOPY, and any operation without a case above, is painted plainly over what is there.
        default:
            break;
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, image);
    p.restore();
}

// The office suite's picture with transparency (see withMaskForOpacity) as one picture;
// null when the two are no such pair.
QImage maskedPicture(const HeldMask& mask, const QRectF& target, const QImage& picture,
                     unsigned rop) {
    // A pair is one OR and one AND, in either order; orFirst tells withMaskForOpacity which of
    // them came first.
    const bool orFirst = mask.rop == SRCPAINT && rop == SRCAND;
    if (!orFirst && !(mask.rop == SRCAND && rop == SRCPAINT)) return {};
    // Both targets come from scaled floating-point values, so they are compared with a tolerance.
    // The corner test adds the two axes: 0.006 off in x and 0.006 in y make 0.012, which is
    // refused.
    if ((mask.target.topLeft() - target.topLeft()).manhattanLength() > 0.01 ||
        std::abs(mask.target.width() - target.width()) > 0.01 ||
        std::abs(mask.target.height() - target.height()) > 0.01)
        return {};
    return withMaskForOpacity(mask.image, picture, orFirst);
}

}  // namespace

void flushHeldMask(WmfDevice& dev) {
    if (!dev.heldMask || !dev.painter) return;
    // The mask is taken out of dev before it is drawn, and it is drawn under the clip that was in
    // force when it was held back.
    const HeldMask mask = *std::move(dev.heldMask);
    dev.heldMask.reset();
    QPainter& p = *dev.painter;
    p.save();
    if (mask.clip) p.setClipPath(*mask.clip);
    drawWithRop(p, mask.target, mask.image, mask.rop);
    p.restore();
}

void wmfBitmapDraw(wmfAPI* api, wmfBMP_Draw_t* draw) {
    WmfDevice* dev = device(api);
    const auto* bitmap = static_cast<const Bitmap*>(draw->bmp.data);
    if (!dev || !bitmap) return;
    // A mask held back meets its picture before anything else draws it.
    std::optional<HeldMask> held = std::move(dev->heldMask);
    // Moving from an optional leaves it engaged. Without this reset, drawing() below would reach
    // flushHeldMask through framed() and draw a mask already emptied.
    dev->heldMask.reset();
    dev = drawing(api, draw->dc);
    if (!dev) return;
    const QImage& image = bitmap->image;
    // The source rows of a bottom-up bitmap count from its lower edge.
    const int y = bitmap->bottomUp ? image.height() - draw->crop.y - draw->crop.h : draw->crop.y;
    // For a bottom-up image of 100 rows with crop.y 10 and crop.h 30, the copy starts at row 100 -
    // 10 - 30 = 60.
    const QImage piece = image.copy(draw->crop.x, y, draw->crop.w, draw->crop.h);
    const QPointF at = dev->map(draw->pt);
    const QRectF target = QRectF(at, QSizeF(draw->crop.w * draw->pixel_width * dev->sx,
                                            draw->crop.h * draw->pixel_height * dev->sy))
                              .normalized();
    QPainter& p = *dev->painter;
    if (held) {
        if (const QImage both = maskedPicture(*held, target, piece, draw->type); !both.isNull()) {
            drawWithRop(p, target, both, SRCCOPY);
            return;
        }
        // No pair: the earlier bitmap is put back and drawn first, which keeps the file's order.
        // The present one may still be held as a mask itself.
        dev->heldMask = std::move(held);
        flushHeldMask(*dev);
    }
    // Not drawn yet: the next bitmap may complete the pair. Any other drawing flushes it through
    // framed(), and wmfEnd does so when nothing follows.
    if (draw->type == SRCPAINT || draw->type == SRCAND) {
        dev->heldMask = HeldMask{piece, target, static_cast<unsigned>(draw->type),
                                 p.hasClipping() ? std::optional(p.clipPath()) : std::nullopt};
        return;
    }
    drawWithRop(p, target, piece, draw->type);
}

}  // namespace views::metafile
