// WMF: libwmf's player onto QPainter: the file's frame, its device context, its shapes
// and regions, recorded as a picture.

#include <QPainter>
#include <QPicture>
#include <cmath>
#include <cstring>

#include "views/WmfDevice.h"

namespace views::metafile {

namespace {

// libwmf's SaveDC starts the new context with the default text alignment, colours,
// background and fill modes instead of the saved context's own: a file that sets them
// and then saves (as the office suite does) would have its text drawn from the top
// down, a line too low, and black. The saved context's values ride along with the copy
// and are put back where the copy still holds a default when it first draws.
struct DcState {
    wmfRGB background, text;
    U16 align, mode, fill, rop, charExtra, breakExtra;
};

bool same(const wmfRGB& a, const wmfRGB& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

// The values a context really has: a field still at its default takes the saved one, a field that
// differs was set by the file and stays. With TA_BASELINE saved and TA_LEFT in the copy the result
// is TA_BASELINE; with TA_RIGHT in the copy it is TA_RIGHT. Without a saved state the context's
// own values are returned.
DcState effectiveState(const wmfDC* dc) {
    DcState s{dc->bgcolor,      dc->textcolor, dc->textalign, dc->bgmode,
              dc->polyfillmode, dc->ROPmode,   dc->charextra, dc->breakextra};
    const auto* saved = static_cast<const DcState*>(dc->userdata);
    if (!saved) return s;
    if (same(s.background, wmf_rgb_white())) s.background = saved->background;
    if (same(s.text, wmf_rgb_black())) s.text = saved->text;
    if (s.align == TA_LEFT) s.align = saved->align;
    if (s.mode == OPAQUE) s.mode = saved->mode;
    if (s.fill == ALTERNATE) s.fill = saved->fill;
    if (s.rop == R2_COPYPEN) s.rop = saved->rop;
    if (s.charExtra == 0) s.charExtra = saved->charExtra;
    if (s.breakExtra == 0) s.breakExtra = saved->breakExtra;
    return s;
}

// Writes the effective values into the context once, then drops the saved state. From then on a
// default in the context counts as the file's own choice, so a later return to, say, black text is
// kept.
void settle(wmfDC* dc) {
    if (!dc->userdata) return;
    const DcState s = effectiveState(dc);
    dc->bgcolor = s.background;
    dc->textcolor = s.text;
    dc->textalign = s.align;
    dc->bgmode = s.mode;
    dc->polyfillmode = s.fill;
    dc->ROPmode = s.rop;
    dc->charextra = s.charExtra;
    dc->breakextra = s.breakExtra;
    delete static_cast<DcState*>(dc->userdata);
    // Cleared together with the delete, so that the next settle() returns at once and the state is
    // not freed twice.
    dc->userdata = nullptr;
}

void wmfUserDataInit(wmfAPI*, wmfUserData_t* data) { data->data = nullptr; }
void wmfUserDataCopy(wmfAPI*, wmfUserData_t* data) {
    // Goes through effectiveState rather than the bare fields, so that values still waiting in
    // data->dc survive a second save made before anything is drawn.
    data->data = new DcState(effectiveState(data->dc));
}
void wmfUserDataSet(wmfAPI*, wmfUserData_t*) {}
void wmfUserDataFree(wmfAPI*, wmfUserData_t* data) {
    delete static_cast<DcState*>(data->data);
    data->data = nullptr;
    // The context's own pointer is cleared too, or settle() could read the state just deleted.
    if (data->dc) data->dc->userdata = nullptr;
}

}  // namespace

// The frame is known once the file has set up its window: at its first drawing.
WmfDevice* framed(wmfAPI* api, wmfDC* dc) {
    WmfDevice* dev = device(api);
    if (dev) {
        // Must come before any use of the context's colours, modes or alignment. It runs at each
        // call, not just the first, because a context saved later brings a new state with it.
        settle(dc);
        flushHeldMask(*dev);
    }
    // The frame is fixed by the first call and serves the whole picture; later changes of the
    // window do not move or rescale it.
    if (!dev || dev->framed) return dev;
    dev->framed = true;
    const bool scaled = dc->map_mode == 7 || dc->map_mode == 8;  // isotropic, anisotropic
    double pw = dc->pixel_width, ph = dc->pixel_height;
    // In the fixed mapping modes a negative window extent turns the pixel size negative. With a
    // width of -200, right - Ox is -200, and times -pw this gives +200 pw, so a frame taken from
    // the window still runs to the right.
    if (!scaled && dc->Window.width < 0) pw = -pw;
    if (!scaled && dc->Window.height < 0) ph = -ph;
    QRectF logical = dev->placeableBox;
    if (!dev->placeable)
        logical = QRectF(dc->Window.Ox, dc->Window.Oy, dc->Window.width, dc->Window.height);
    // The frame's two opposite corners in device units, measured from the window's origin: with Ox
    // 100 and pw 0.5, a left edge at 120 lands at 10.
    QPointF from((logical.left() - dc->Window.Ox) * pw, (logical.top() - dc->Window.Oy) * ph);
    QPointF to((logical.right() - dc->Window.Ox) * pw, (logical.bottom() - dc->Window.Oy) * ph);
    if (!dev->placeable) {
        // The window gives the proportions and displayLonger the length of the longer side: a
        // window of 4000 by 1000 with displayLonger 400 gives 400 by 100. An empty window leaves
        // the size as playWmf set it.
        const double w = std::abs(logical.width()), h = std::abs(logical.height());
        if (w > 0 && h > 0) dev->size = QSizeF(w, h) * (dev->displayLonger / std::max(w, h));
    }
    // Written as a negated test so that a NaN, which fails every comparison, also falls back to
    // the scanned extent.
    if (!(std::abs(to.x() - from.x()) > 1e-9 && std::abs(to.y() - from.y()) > 1e-9)) {
        // No usable frame: the drawing's own extent stands in.
        from = QPointF(dev->scanned.TL.x, dev->scanned.TL.y);
        to = QPointF(dev->scanned.BR.x, dev->scanned.BR.y);
    }
    // With nothing to scale by, the origin stays at 0 and the scales at 1. As framed is already
    // set, this is not tried again.
    if (dev->size.isEmpty() || to.x() == from.x() || to.y() == from.y()) return dev;
    dev->origin = from;
    // A frame 1000 units wide shown 400 pixels wide gives 0.4. The scale is negative when the
    // frame runs backwards, which is why widths are taken with std::abs and rectangles are
    // normalized.
    dev->sx = dev->size.width() / (to.x() - from.x());
    dev->sy = dev->size.height() / (to.y() - from.y());
    return dev;
}

// Anything but a shape ends a pattern of shapes held back.
WmfDevice* drawing(wmfAPI* api, wmfDC* dc) {
    WmfDevice* dev = framed(api, dc);
    // Shapes call framed() instead and go through drawShape, where ExclusiveOr::take decides
    // whether they continue the pattern. Calling drawing() for a shape would break each pattern at
    // its first strip.
    if (dev) dev->exclusiveOr.flush(*dev->painter);
    return dev;
}

namespace {

// Needs a context already settled and a frame already known. The width follows the horizontal
// scale alone: at a scale of 0.05 a width of 40 becomes 2, while 10 would become 0.5 and is set to
// 0, Qt's cosmetic one-pixel line.
QPen penOf(const WmfDevice& dev, const wmfDC* dc) {
    const wmfPen* pen = dc->pen;
    if (!pen || WMF_PEN_STYLE(pen) == PS_NULL) return Qt::NoPen;
    QPen p(colour(&pen->lopnColor));
    // A pen of no width is one device pixel wide at any size.
    p.setWidthF(pen->width * std::abs(dev.sx) < 1.0 ? 0.0 : pen->width * std::abs(dev.sx));
    switch (WMF_PEN_STYLE(pen)) {
        case PS_DASH:
            p.setStyle(Qt::DashLine);
            break;
        case PS_DOT:
        case PS_ALTERNATE:
            p.setStyle(Qt::DotLine);
            break;
        case PS_DASHDOT:
            p.setStyle(Qt::DashDotLine);
            break;
        case PS_DASHDOTDOT:
            p.setStyle(Qt::DashDotDotLine);
            break;
        // Solid and the remaining styles keep the solid line a new QPen has.
        default:
            break;
    }
    switch (WMF_PEN_ENDCAP(pen)) {
        case PS_ENDCAP_SQUARE:
            p.setCapStyle(Qt::SquareCap);
            break;
        case PS_ENDCAP_FLAT:
            p.setCapStyle(Qt::FlatCap);
            break;
        // Set explicitly, because a new QPen has square caps and GDI's default is round.
        default:
            p.setCapStyle(Qt::RoundCap);
            break;
    }
    switch (WMF_PEN_JOIN(pen)) {
        case PS_JOIN_BEVEL:
            p.setJoinStyle(Qt::BevelJoin);
            break;
        case PS_JOIN_MITER:
            p.setJoinStyle(Qt::MiterJoin);
            break;
        // Likewise, a new QPen has bevel joins.
        default:
            p.setJoinStyle(Qt::RoundJoin);
            break;
    }
    return p;
}

QBrush brushOf(const wmfDC* dc) {
    const wmfBrush* brush = dc->brush;
    if (!brush) return Qt::NoBrush;
    const QColor c = colour(&brush->lbColor);
    switch (WMF_BRUSH_STYLE(brush)) {
        case BS_NULL:
            return Qt::NoBrush;
        case BS_HATCHED: {
            static const Qt::BrushStyle hatches[] = {Qt::HorPattern,   Qt::VerPattern,
                                                     Qt::FDiagPattern, Qt::BDiagPattern,
                                                     Qt::CrossPattern, Qt::DiagCrossPattern};
            // The table is indexed by GDI's hatch number, so its order matters: 2 gives
            // FDiagPattern. A number of 6 or more has no entry and is painted solid in the brush's
            // colour.
            const unsigned hatch = WMF_BRUSH_HATCH(brush);
            return QBrush(c, hatch < 6 ? hatches[hatch] : Qt::SolidPattern);
        }
        case BS_PATTERN:
        case BS_DIBPATTERN:
        case BS_DIBPATTERNPT:
            // The data is null when the bitmap could not be decoded; the brush's plain colour is
            // used then.
            if (const auto* b = static_cast<const Bitmap*>(brush->bmp.data))
                return QBrush(b->image);
            return c;
        default:
            return c;
    }
}

// Draws a shape as GDI does: the hatch's background first when the mode is opaque.
void drawShape(wmfAPI* api, wmfDC* dc, const QPainterPath& path, bool filled) {
    // framed() comes first because it settles the context and sets the scale, and the pen, brush,
    // fill rule and mix mode below are read from that.
    WmfDevice* dev = framed(api, dc);
    if (!dev) return;
    Shape shape{path, penOf(*dev, dc), filled ? brushOf(dc) : QBrush(Qt::NoBrush), Qt::NoBrush, {}};
    shape.path.setFillRule(dc->polyfillmode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    // Only the hatch styles lie between these two enum values; solid, textured and empty brushes
    // get no background.
    if (filled && dc->bgmode == OPAQUE && shape.brush.style() >= Qt::HorPattern &&
        shape.brush.style() <= Qt::DiagCrossPattern)
        shape.background = colour(&dc->bgcolor);
    // When take() accepts the shape it is held and may be painted later, so it must not be painted
    // here as well. When it refuses, it has already flushed the earlier shapes, and this one
    // follows them in order.
    if (!dev->exclusiveOr.take(*dev->painter, shape, dc->ROPmode))
        paintMixed(*dev->painter, shape, dc->ROPmode);
}

// GDI's arcs run counter-clockwise from the ray through `start` to the ray through `end`.
QPainterPath arcPath(const WmfDevice& dev, const wmfDrawArc_t* arc, int kind) {
    // Here kind 0 is the whole ellipse, 1 an open arc, 2 a chord and 3 a pie.
    const QRectF r = dev.map(arc->TL, arc->BR);
    QPainterPath path;
    if (kind == 0) {
        path.addEllipse(r);
        return path;
    }
    const QPointF c = r.center();
    // Gives the angle as QPainterPath counts it: degrees, counter-clockwise from three o'clock,
    // hence the minus for a y that grows downwards. Dividing by the radii turns the ray into the
    // ellipse's own parameter: in a box of 200 by 100, a point 100 right of and 50 above the
    // centre gives 45 degrees, not 26.6. The 1e-9 keeps a flat box from dividing by zero.
    const auto angle = [&](wmfD_Coord d) {
        const QPointF q = dev.map(d) - c;
        return std::atan2(-q.y() / std::max(r.height() / 2, 1e-9),
                          q.x() / std::max(r.width() / 2, 1e-9)) *
               180.0 / M_PI;
    };
    const double start = angle(arc->start);
    // Brought into the range above 0 up to 360, as arcTo would run clockwise on a negative sweep.
    // From 90 to 0 the difference of -90 becomes 270; equal rays give 0 and so the full 360.
    double sweep = angle(arc->end) - start;
    while (sweep <= 0) sweep += 360.0;
    // For a pie, arcTo adds the line from the centre to the arc's start. The others move to that
    // start first, so that no such line appears.
    if (kind == 3)
        path.moveTo(c);  // pie
    else
        path.arcMoveTo(r, start);
    path.arcTo(r, start, sweep);
    if (kind != 1) path.closeSubpath();  // chord and pie are closed
    return path;
}

void wmfNothing(wmfAPI*) {}
void wmfEnd(wmfAPI* api) {
    if (WmfDevice* dev = device(api); dev && dev->painter) {
        // The last chance to draw what is held back, while the painter is still recording. At most
        // one of the two holds anything: a bitmap flushes the pattern before it is held, and a
        // shape flushes the mask.
        flushHeldMask(*dev);
        dev->exclusiveOr.flush(*dev->painter);
    }
}
void wmfFlood(wmfAPI*, wmfFlood_t*) {}  // a flood fill needs pixels: vectors have none

void wmfPixel(wmfAPI* api, wmfDrawPixel_t* px) {
    WmfDevice* dev = drawing(api, px->dc);
    if (!dev) return;
    const QPointF at = dev->map(px->pt);
    dev->painter->fillRect(QRectF(at, QSizeF(px->pixel_width * std::abs(dev->sx),
                                             px->pixel_height * std::abs(dev->sy))),
                           colour(&px->color));
}

void wmfEllipse(wmfAPI* api, wmfDrawArc_t* a) {
    // framed() is needed here already because arcPath maps points with its scale; the second call
    // inside drawShape then finds the context settled and the frame set.
    if (WmfDevice* dev = framed(api, a->dc)) drawShape(api, a->dc, arcPath(*dev, a, 0), true);
}
void wmfArc(wmfAPI* api, wmfDrawArc_t* a) {
    if (WmfDevice* dev = framed(api, a->dc)) drawShape(api, a->dc, arcPath(*dev, a, 1), false);
}
void wmfChord(wmfAPI* api, wmfDrawArc_t* a) {
    if (WmfDevice* dev = framed(api, a->dc)) drawShape(api, a->dc, arcPath(*dev, a, 2), true);
}
void wmfPie(wmfAPI* api, wmfDrawArc_t* a) {
    if (WmfDevice* dev = framed(api, a->dc)) drawShape(api, a->dc, arcPath(*dev, a, 3), true);
}

void wmfLine(wmfAPI* api, wmfDrawLine_t* line) {
    WmfDevice* dev = framed(api, line->dc);
    if (!dev) return;
    QPainterPath path(dev->map(line->from));
    path.lineTo(dev->map(line->to));
    drawShape(api, line->dc, path, false);
}

QPolygonF polygonOf(const WmfDevice& dev, const wmfD_Coord* pt, unsigned count) {
    QPolygonF polygon;
    polygon.reserve(count);
    for (unsigned i = 0; i < count; ++i) polygon << dev.map(pt[i]);
    return polygon;
}

void wmfPolyline(wmfAPI* api, wmfPolyLine_t* poly) {
    WmfDevice* dev = framed(api, poly->dc);
    // Tested after framed(), so even a line too short to draw fixes the frame and flushes a held
    // mask.
    if (!dev || poly->count < 2) return;
    QPainterPath path;
    path.addPolygon(polygonOf(*dev, poly->pt, poly->count));
    drawShape(api, poly->dc, path, false);
}

void wmfPolygon(wmfAPI* api, wmfPolyLine_t* poly) {
    WmfDevice* dev = framed(api, poly->dc);
    if (!dev || poly->count < 2) return;
    QPainterPath path;
    path.addPolygon(polygonOf(*dev, poly->pt, poly->count));
    // Joins the last point to the first, so that the pen also draws the closing edge.
    path.closeSubpath();
    drawShape(api, poly->dc, path, true);
}

void wmfPolyPolygon(wmfAPI* api, wmfPolyPoly_t* poly) {
    WmfDevice* dev = framed(api, poly->dc);
    if (!dev) return;
    // All polygons go into one path, so the fill rule works across them: under ALTERNATE, a
    // polygon lying inside another cuts a hole. Filling them one by one would lose that.
    QPainterPath path;
    for (unsigned i = 0; i < poly->npoly; ++i) {
        if (!poly->pt[i] || poly->count[i] < 2) continue;
        path.addPolygon(polygonOf(*dev, poly->pt[i], poly->count[i]));
        path.closeSubpath();
    }
    drawShape(api, poly->dc, path, true);
}

void wmfRectangle(wmfAPI* api, wmfDrawRectangle_t* rect) {
    WmfDevice* dev = framed(api, rect->dc);
    if (!dev) return;
    QPainterPath path;
    const QRectF r = dev->map(rect->TL, rect->BR);
    // The corner's width and height are diameters, Qt wants radii: a width of 40 at a scale of 0.5
    // gives 40 * 0.5 / 2 = 10. If either is zero the corners are square.
    if (rect->width > 0 && rect->height > 0)
        path.addRoundedRect(r, rect->width * std::abs(dev->sx) / 2,
                            rect->height * std::abs(dev->sy) / 2);
    else
        path.addRect(r);
    drawShape(api, rect->dc, path, true);
}

void wmfPatBlt(wmfAPI* api, wmfROP_Draw_t* rop) {
    WmfDevice* dev = drawing(api, rop->dc);
    if (!dev) return;
    const QRectF r = dev->map(rop->TL, rop->BR);
    switch (rop->ROP) {
        case PATCOPY:
            dev->painter->fillRect(r, brushOf(rop->dc));
            break;
        case BLACKNESS:
            dev->painter->fillRect(r, Qt::black);
            break;
        case WHITENESS:
            dev->painter->fillRect(r, Qt::white);
            break;
        default:
            break;  // the raster operations that read the screen
    }
}

// The path keeps Qt's odd-even fill, so the rectangles of one region must not overlap: an area
// covered twice would count as outside.
QPainterPath rectsPath(const WmfDevice& dev, const wmfPolyRectangle_t* rects) {
    QPainterPath path;
    for (unsigned i = 0; i < rects->count; ++i) path.addRect(dev.map(rects->TL[i], rects->BR[i]));
    return path;
}

void wmfRegionPaint(wmfAPI* api, wmfPolyRectangle_t* rects) {
    WmfDevice* dev = drawing(api, rects->dc);
    if (!dev) return;
    dev->painter->fillPath(rectsPath(*dev, rects), brushOf(rects->dc));
}

void wmfRegionFrame(wmfAPI* api, wmfPolyRectangle_t* rects) {
    WmfDevice* dev = drawing(api, rects->dc);
    if (!dev) return;
    // The region's brush paints the frame through the pen. The stroke is centred on the
    // rectangles' edges, half of its width on either side.
    QPen pen(brushOf(rects->dc), std::max(rects->width * std::abs(dev->sx), 0.0));
    dev->painter->strokePath(rectsPath(*dev, rects), pen);
}

void wmfRegionClip(wmfAPI* api, wmfPolyRectangle_t* rects) {
    // framed() and not drawing(): a change of clip does not end a pattern of shapes, whose shapes
    // carry their own clip. A held mask, though, is drawn here, before the clip changes.
    WmfDevice* dev = framed(api, rects->dc);
    if (!dev) return;
    // No rectangles means no clip at all. Otherwise the new path replaces the former clip and is
    // not intersected with it.
    if (rects->count == 0)
        dev->painter->setClipping(false);
    else
        dev->painter->setClipPath(rectsPath(*dev, rects));
}

// Passed to libwmf as options.function, which calls it while the player is being created, to fill
// the table of drawing calls.
void wmfDeviceLayer(wmfAPI* api) {
    auto* fr = static_cast<wmfFunctionReference*>(api->function_reference);
    fr->device_open = wmfNothing;
    fr->device_close = wmfNothing;
    fr->device_begin = wmfNothing;
    fr->device_end = wmfEnd;
    fr->flood_interior = wmfFlood;
    fr->flood_exterior = wmfFlood;
    fr->draw_pixel = wmfPixel;
    fr->draw_pie = wmfPie;
    fr->draw_chord = wmfChord;
    fr->draw_arc = wmfArc;
    fr->draw_ellipse = wmfEllipse;
    fr->draw_line = wmfLine;
    fr->poly_line = wmfPolyline;
    fr->draw_polygon = wmfPolygon;
    fr->draw_polypolygon = wmfPolyPolygon;
    fr->draw_rectangle = wmfRectangle;
    fr->rop_draw = wmfPatBlt;
    fr->bmp_draw = wmfBitmapDraw;
    fr->bmp_read = wmfBitmapRead;
    fr->bmp_free = wmfBitmapFree;
    fr->draw_text = wmfText;
    fr->udata_init = wmfUserDataInit;
    fr->udata_copy = wmfUserDataCopy;
    fr->udata_set = wmfUserDataSet;
    fr->udata_free = wmfUserDataFree;
    fr->region_frame = wmfRegionFrame;
    fr->region_paint = wmfRegionPaint;
    fr->region_clip = wmfRegionClip;
    // playWmf sets this after creation; until then framed() returns null and the drawing calls do
    // nothing.
    api->device_data = nullptr;
}

// Keeps the recorded painter calls, not pixels, so each draw() replays them sharply at the size
// asked for.
class WmfDrawing : public MetafileDrawing::Drawing {
public:
    explicit WmfDrawing(QPicture picture) : picture_(std::move(picture)) {}
    void draw(QPainter& painter, const QRectF& box, const QSizeF& size) const override {
        painter.save();
        painter.setClipRect(box, Qt::IntersectClip);
        painter.translate(box.topLeft());
        // The recording is in pixels of `size`: 400 by 200 in a box of 200 by 100 is scaled by 0.5
        // each way. Translating first keeps the box's corner from being scaled too. Neither side
        // of `size` may be zero.
        painter.scale(box.width() / size.width(), box.height() / size.height());
        painter.drawPicture(0, 0, picture_);
        painter.restore();
    }

private:
    QPicture picture_;
};

}  // namespace

// Creates the player, scans the file, chooses a size, then plays it into a QPicture. Returns null
// when a step fails, and `size` is written only on success.
std::shared_ptr<const MetafileDrawing::Drawing> playWmf(const QByteArray& bytes, QSizeF& size) {
    wmfAPI* api = nullptr;
    wmfAPI_Options options;
    // Options not set below must be zero, not leftovers from the stack.
    std::memset(&options, 0, sizeof options);
    options.function = wmfDeviceLayer;
    // A damaged record is skipped rather than the whole picture lost; nothing is printed.
    const unsigned long flags =
        WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
    if (wmf_api_create(&api, flags, &options) != wmf_E_None) {
        // A failed creation may still have handed back an API object, which has to be released.
        if (api) wmf_api_destroy(api);
        return {};
    }
    WmfDevice dev;
    dev.api = api;
    api->device_data = &dev;
    // The player reads the bytes in place while it plays them.
    QByteArray data = bytes;
    // data() detaches the copy from `bytes`, so the player works on a buffer of its own. It has to
    // live until wmf_mem_close.
    QPicture picture;
    bool played = false;
    if (wmf_mem_open(api, reinterpret_cast<unsigned char*>(data.data()),
                     static_cast<long>(data.size())) == wmf_E_None) {
        // The scan comes before playing because framed() falls back on its extent when the window
        // gives no frame.
        if (wmf_scan(api, 0, &dev.scanned) == wmf_E_None) {
            const wmfPlaceableMetaHeader* box =
                api->File && api->File->placeable ? api->File->pmh : nullptr;
            unsigned int width = 0, height = 0;
            wmf_display_size(api, &width, &height, kPixelsPerInch, kPixelsPerInch);
            dev.displayLonger = std::max(width, height);
            dev.size = QSizeF(width, height);
            // A placeable header states the box and its units per inch, so its size takes
            // precedence over the estimate above. A zero Inch or an empty box is passed over, as
            // it would give no scale.
            if (box && box->Inch > 0 && box->Right != box->Left && box->Bottom != box->Top) {
                dev.placeable = true;
                dev.placeableBox =
                    QRectF(QPointF(box->Left, box->Top), QPointF(box->Right, box->Bottom));
                dev.size =
                    QSizeF(std::abs(box->Right - box->Left), std::abs(box->Bottom - box->Top)) *
                    (kPixelsPerInch / box->Inch);
            }
            QPainter painter(&picture);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::TextAntialiasing);
            dev.painter = &painter;
            // wmf_play gets a copy, so that dev.scanned stays as the scan left it for framed().
            wmfD_Rect played_box = dev.scanned;
            played = wmf_play(api, 0, &played_box) == wmf_E_None;
            // Ends the recording before the picture is moved into the result.
            painter.end();
        }
        wmf_mem_close(api);
    }
    // dev lives on this function's stack, so the pointer to it is dropped before the player is
    // destroyed.
    api->device_data = nullptr;
    wmf_api_destroy(api);
    // Checked after playing because framed() may have changed the size; an empty one would make
    // WmfDrawing::draw divide by zero.
    if (!played || dev.size.isEmpty()) return {};
    size = dev.size;
    return std::make_shared<WmfDrawing>(std::move(picture));
}

}  // namespace views::metafile
