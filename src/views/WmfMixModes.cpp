// WMF: shapes drawn in the file's mix modes, and the office suite's gradients cut out by
// exclusive-or strips.

#include <QPainter>

#include "views/WmfDevice.h"

namespace views::metafile {

namespace {

void paint(QPainter& p, const Shape& shape, const QPainterPath* within = nullptr) {
    p.save();
    if (shape.clip) p.setClipPath(*shape.clip);
    if (within) {
        p.setClipPath(*within, Qt::IntersectClip);
        // Strips that meet edge to edge, smoothed, would let the white show between them.
        p.setRenderHint(QPainter::Antialiasing, false);
    }
    if (shape.background.style() != Qt::NoBrush) p.fillPath(shape.path, shape.background);
    p.setPen(shape.pen);
    p.setBrush(shape.brush);
    p.drawPath(shape.path);
    p.restore();
}

}  // namespace

// The foreground mix modes that programs use, drawn on whole pixels.
void paintMixed(QPainter& p, const Shape& shape, unsigned mode) {
    QPainter::CompositionMode composition = QPainter::CompositionMode_SourceOver;
    switch (mode) {
        case R2_NOP:
            return;
        case R2_XORPEN:
            composition = QPainter::RasterOp_SourceXorDestination;
            break;
        case R2_MASKPEN:
            composition = QPainter::RasterOp_SourceAndDestination;
            break;
        case R2_MERGEPEN:
            composition = QPainter::RasterOp_SourceOrDestination;
            break;
        case R2_NOT:
            composition = QPainter::RasterOp_NotDestination;
            break;
        default:
            break;
    }
    p.save();
    if (composition != QPainter::CompositionMode_SourceOver) {
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setCompositionMode(composition);
    }
    paint(p, shape);
    p.restore();
}

bool ExclusiveOr::take(QPainter& p, Shape shape, unsigned mode) {
    if (p.hasClipping()) shape.clip = p.clipPath();
    const bool xorMode = mode == R2_XORPEN;
    // The shape's outline, whatever pen is left selected, is not part of the idea: the
    // suite's own reading of the pattern ignores it too.
    const bool blackMask = mode == R2_COPYPEN && shape.brush.style() == Qt::SolidPattern &&
                           shape.brush.color() == Qt::black &&
                           shape.background.style() == Qt::NoBrush;
    if (stage_ == Stage::First && xorMode) {
        first_ << shape;
        return true;
    }
    if (stage_ == Stage::First && blackMask) {
        mask_ = shape.path;
        maskClip_ = shape.clip;
        stage_ = Stage::Second;
        return true;
    }
    if (stage_ == Stage::Second && xorMode && again_ < first_.size() &&
        first_[again_].path == shape.path) {
        if (++again_ == first_.size()) {
            for (const Shape& s : first_) paint(p, s, &mask_);
            clear();
        }
        return true;
    }
    flush(p);
    if (xorMode) {
        stage_ = Stage::First;
        first_ << shape;
        return true;
    }
    return false;
}

void ExclusiveOr::flush(QPainter& p) {
    if (stage_ == Stage::None) return;
    for (const Shape& s : first_) paintMixed(p, s, R2_XORPEN);
    if (stage_ == Stage::Second) {
        Shape mask{mask_, Qt::NoPen, Qt::black, Qt::NoBrush, maskClip_};
        paint(p, mask);
        for (qsizetype i = 0; i < again_; ++i) paintMixed(p, first_[i], R2_XORPEN);
    }
    clear();
}

void ExclusiveOr::clear() {
    stage_ = Stage::None;
    first_.clear();
    mask_ = {};
    maskClip_.reset();
    again_ = 0;
}

}  // namespace views::metafile
