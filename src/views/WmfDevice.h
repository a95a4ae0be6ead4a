#pragma once

// The WMF player's drawing layer, shared by its files: libwmf's calls drawn with QPainter.

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QPen>
#include <QString>
#include <optional>

#include "views/MetafilePrivate.h"

// After Qt's: libwmf defines U16 as a macro, a name Qt's strings use.
#include <libwmf/api.h>
#include <libwmf/defs.h>
#include <libwmf/ipa.h>
#include <libwmf/macro.h>

namespace views::metafile {

inline QColor colour(const wmfRGB* c) { return QColor(c->r, c->g, c->b); }

// A bitmap of the file as libwmf hands it over (a DIB), decoded by Qt.
struct Bitmap {
    QImage image;
    bool bottomUp = true;
};

// A bitmap drawn ORed or ANDed, held back until the next drawing shows whether it is the
// mask of a picture with transparency.
struct HeldMask {
    QImage image;
    QRectF target;
    unsigned rop = 0;
    std::optional<QPainterPath> clip;
};

// One shape to draw, as the device context had it.
struct Shape {
    QPainterPath path;
    QPen pen;
    QBrush brush;
    QBrush background;                 // behind a hatch
    std::optional<QPainterPath> clip;  // the file's clip when the shape was held back
};

void paintMixed(QPainter& p, const Shape& shape, unsigned mode);

// The office suite cuts a gradient to its shape the old way: the strips drawn
// exclusive-or, the shape filled black, the same strips drawn exclusive-or again. Mixed
// on pixels, that leaves a seam of the first strips around the shape wherever its edge
// is smoothed; as vectors it is the strips clipped to the shape, and drawn so.
class ExclusiveOr {
public:
    // Takes the shape when it belongs to the pattern; false to draw it as it is.
    bool take(QPainter& p, Shape shape, unsigned mode);

    // Anything else drawn ends the pattern: what was held is drawn as the file says.
    void flush(QPainter& p);

private:
    void clear();
    enum class Stage { None, First, Second };
    Stage stage_ = Stage::None;
    QList<Shape> first_;
    QPainterPath mask_;
    std::optional<QPainterPath> maskClip_;
    qsizetype again_ = 0;
};

// Our drawing layer: libwmf's device coordinates mapped onto the picture's own size in
// pixels, where the file's frame (its placeable box, or else its window) fills it.
struct WmfDevice {
    QPainter* painter = nullptr;
    wmfAPI* api = nullptr;
    bool placeable = false;
    QRectF placeableBox;  // logical units
    double displayLonger = 0;
    wmfD_Rect scanned{};
    QSizeF size;
    bool framed = false;
    QPointF origin;  // the frame's corner, in device units
    double sx = 1, sy = 1;
    ExclusiveOr exclusiveOr;
    std::optional<HeldMask> heldMask;

    QPointF map(wmfD_Coord d) const { return {(d.x - origin.x()) * sx, (d.y - origin.y()) * sy}; }
    QRectF map(wmfD_Coord a, wmfD_Coord b) const { return QRectF(map(a), map(b)).normalized(); }
};

inline WmfDevice* device(wmfAPI* api) { return static_cast<WmfDevice*>(api->device_data); }

WmfDevice* framed(wmfAPI* api, wmfDC* dc);
WmfDevice* drawing(wmfAPI* api, wmfDC* dc);
// Draws the mask held back, as the file says.
void flushHeldMask(WmfDevice& dev);

// libwmf's calls for the file's bitmaps and its text.
void wmfBitmapRead(wmfAPI*, wmfBMP_Read_t* read);
void wmfBitmapFree(wmfAPI*, wmfBMP* bmp);
void wmfBitmapDraw(wmfAPI* api, wmfBMP_Draw_t* draw);
void wmfText(wmfAPI* api, wmfDrawText_t* text);

}  // namespace views::metafile
