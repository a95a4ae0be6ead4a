/*
 * Recognises a metafile by its leading fields and passes the bytes to the converter for that kind,
 * whose result MetafileDrawing holds and draws.
 */
#include "views/Metafile.h"

#include "views/MetafilePrivate.h"

namespace views {

using metafile::convertEmf;
using metafile::playWmf;
using metafile::u16;
using metafile::u32;

MetafileKind MetafileKindOf(const QByteArray& b) {
    // Sizes are tested first, since u16 and u32 read without checking bounds.
    if (b.size() >= 22 && u32(b, 0) == 0x9AC6CDD7u)
        return MetafileKind::Wmf;  // with its placement header
    if (b.size() >= 18 && (u16(b, 0) == 1 || u16(b, 0) == 2) && u16(b, 2) == 9 &&
        (u16(b, 4) == 0x0300 || u16(b, 4) == 0x0100))
        return MetafileKind::Wmf;
    if (b.size() >= 88 && u32(b, 0) == 1 && u32(b, 40) == 0x464D4520u)
        return MetafileKind::Emf;  // " EMF"
    return MetafileKind::None;
}

MetafileDrawing MetafileDrawing::FromBytes(const QByteArray& bytes) {
    MetafileDrawing d;
    switch (MetafileKindOf(bytes)) {
        case MetafileKind::Wmf:
            d.drawing_ = playWmf(bytes, d.size_);
            break;
        case MetafileKind::Emf:
            d.drawing_ = convertEmf(bytes, d.size_);
            break;
        case MetafileKind::None:
            break;
    }
    // A converter may set the size and then fail, as convertEmf can; a null drawing must not keep
    // that size.
    if (!d.drawing_) d.size_ = {};
    return d;
}

void MetafileDrawing::draw(QPainter& painter, const QRectF& box) const {
    // A null drawing or an empty box draws nothing.
    if (drawing_ && !box.isEmpty()) drawing_->draw(painter, box, size_);
}

}  // namespace views
