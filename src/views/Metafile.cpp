#include "views/Metafile.h"

#include <emf2svg.h>
#include <iconv.h>
#include <libwmf/api.h>
#include <libwmf/defs.h>
#include <libwmf/ipa.h>
#include <libwmf/macro.h>

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPicture>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QtEndian>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace views {

class MetafileDrawing::Drawing {
public:
    virtual ~Drawing() = default;
    virtual void draw(QPainter& painter, const QRectF& box, const QSizeF& size) const = 0;
};

namespace {

quint32 u32(const QByteArray& b, int at) { return qFromLittleEndian<quint32>(b.constData() + at); }
quint16 u16(const QByteArray& b, int at) { return qFromLittleEndian<quint16>(b.constData() + at); }
qint32 i32(const QByteArray& b, int at) { return qFromLittleEndian<qint32>(b.constData() + at); }

constexpr double kPixelsPerInch = 96.0;

// --- WMF: libwmf's player onto QPainter ----------------------------------------------

// The code page of a font's character set; a file of no stated set was most likely
// written on a Russian system. Symbol's glyphs sit on the Latin-1 codes.
const char* codePage(int charset) {
    static const std::pair<int, const char*> pages[] = {
        {0, "CP1252"},   {2, "ISO-8859-1"}, {77, "MACINTOSH"}, {128, "CP932"},  {129, "CP949"},
        {130, "JOHAB"},  {134, "CP936"},    {136, "BIG5"},     {161, "CP1253"}, {162, "CP1254"},
        {163, "CP1258"}, {177, "CP1255"},   {178, "CP1256"},   {186, "CP1257"}, {222, "CP874"},
        {238, "CP1250"}, {255, "CP866"}};
    for (const auto& [set, page] : pages)
        if (set == charset) return page;
    return "CP1251";
}

QString decodeText(const char* text, int charset) {
    const QByteArray in(text);
    if (in.isEmpty()) return {};
    iconv_t cd = iconv_open("UTF-16LE", codePage(charset));
    if (cd == reinterpret_cast<iconv_t>(-1)) return QString::fromLatin1(in);
    QString out(in.size() * 2, Qt::Uninitialized);
    char* src = const_cast<char*>(in.constData());
    size_t srcLeft = static_cast<size_t>(in.size());
    char* dst = reinterpret_cast<char*>(out.data());
    size_t dstLeft = static_cast<size_t>(out.size()) * sizeof(QChar);
    while (srcLeft > 0 && iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1)) {
        if (errno != EILSEQ && errno != EINVAL) break;
        // A byte the code page lacks is shown as the Latin-1 character, not dropped.
        if (dstLeft < sizeof(char16_t)) break;
        const char16_t c = static_cast<unsigned char>(*src);
        std::memcpy(dst, &c, sizeof c);
        dst += sizeof c;
        dstLeft -= sizeof c;
        ++src;
        --srcLeft;
    }
    iconv_close(cd);
    out.truncate(static_cast<qsizetype>((reinterpret_cast<QChar*>(dst) - out.data())));
    return out;
}

QColor colour(const wmfRGB* c) { return QColor(c->r, c->g, c->b); }

// A bitmap of the file as libwmf hands it over (a DIB), decoded by Qt.
struct Bitmap {
    QImage image;
    bool bottomUp = true;
};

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

// One shape to draw, as the device context had it.
struct Shape {
    QPainterPath path;
    QPen pen;
    QBrush brush;
    QBrush background;                 // behind a hatch
    std::optional<QPainterPath> clip;  // the file's clip when the shape was held back
};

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

// The office suite cuts a gradient to its shape the old way: the strips drawn
// exclusive-or, the shape filled black, the same strips drawn exclusive-or again. Mixed
// on pixels, that leaves a seam of the first strips around the shape wherever its edge
// is smoothed; as vectors it is the strips clipped to the shape, and drawn so.
class ExclusiveOr {
public:
    // Takes the shape when it belongs to the pattern; false to draw it as it is.
    bool take(QPainter& p, Shape shape, unsigned mode) {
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

    // Anything else drawn ends the pattern: what was held is drawn as the file says.
    void flush(QPainter& p) {
        if (stage_ == Stage::None) return;
        for (const Shape& s : first_) paintMixed(p, s, R2_XORPEN);
        if (stage_ == Stage::Second) {
            Shape mask{mask_, Qt::NoPen, Qt::black, Qt::NoBrush, maskClip_};
            paint(p, mask);
            for (qsizetype i = 0; i < again_; ++i) paintMixed(p, first_[i], R2_XORPEN);
        }
        clear();
    }

private:
    void clear() {
        stage_ = Stage::None;
        first_.clear();
        mask_ = {};
        maskClip_.reset();
        again_ = 0;
    }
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

    QPointF map(wmfD_Coord d) const { return {(d.x - origin.x()) * sx, (d.y - origin.y()) * sy}; }
    QRectF map(wmfD_Coord a, wmfD_Coord b) const { return QRectF(map(a), map(b)).normalized(); }
};

WmfDevice* device(wmfAPI* api) { return static_cast<WmfDevice*>(api->device_data); }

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
    dc->userdata = nullptr;
}

void wmfUserDataInit(wmfAPI*, wmfUserData_t* data) { data->data = nullptr; }
void wmfUserDataCopy(wmfAPI*, wmfUserData_t* data) {
    data->data = new DcState(effectiveState(data->dc));
}
void wmfUserDataSet(wmfAPI*, wmfUserData_t*) {}
void wmfUserDataFree(wmfAPI*, wmfUserData_t* data) {
    delete static_cast<DcState*>(data->data);
    data->data = nullptr;
    if (data->dc) data->dc->userdata = nullptr;
}

// The frame is known once the file has set up its window: at its first drawing.
WmfDevice* framed(wmfAPI* api, wmfDC* dc) {
    WmfDevice* dev = device(api);
    if (dev) settle(dc);
    if (!dev || dev->framed) return dev;
    dev->framed = true;
    const bool scaled = dc->map_mode == 7 || dc->map_mode == 8;  // isotropic, anisotropic
    double pw = dc->pixel_width, ph = dc->pixel_height;
    if (!scaled && dc->Window.width < 0) pw = -pw;
    if (!scaled && dc->Window.height < 0) ph = -ph;
    QRectF logical = dev->placeableBox;
    if (!dev->placeable)
        logical = QRectF(dc->Window.Ox, dc->Window.Oy, dc->Window.width, dc->Window.height);
    QPointF from((logical.left() - dc->Window.Ox) * pw, (logical.top() - dc->Window.Oy) * ph);
    QPointF to((logical.right() - dc->Window.Ox) * pw, (logical.bottom() - dc->Window.Oy) * ph);
    if (!dev->placeable) {
        const double w = std::abs(logical.width()), h = std::abs(logical.height());
        if (w > 0 && h > 0) dev->size = QSizeF(w, h) * (dev->displayLonger / std::max(w, h));
    }
    if (!(std::abs(to.x() - from.x()) > 1e-9 && std::abs(to.y() - from.y()) > 1e-9)) {
        // No usable frame: the drawing's own extent stands in.
        from = QPointF(dev->scanned.TL.x, dev->scanned.TL.y);
        to = QPointF(dev->scanned.BR.x, dev->scanned.BR.y);
    }
    if (dev->size.isEmpty() || to.x() == from.x() || to.y() == from.y()) return dev;
    dev->origin = from;
    dev->sx = dev->size.width() / (to.x() - from.x());
    dev->sy = dev->size.height() / (to.y() - from.y());
    return dev;
}

// Anything but a shape ends a pattern of shapes held back.
WmfDevice* drawing(wmfAPI* api, wmfDC* dc) {
    WmfDevice* dev = framed(api, dc);
    if (dev) dev->exclusiveOr.flush(*dev->painter);
    return dev;
}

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
            const unsigned hatch = WMF_BRUSH_HATCH(brush);
            return QBrush(c, hatch < 6 ? hatches[hatch] : Qt::SolidPattern);
        }
        case BS_PATTERN:
        case BS_DIBPATTERN:
        case BS_DIBPATTERNPT:
            if (const auto* b = static_cast<const Bitmap*>(brush->bmp.data))
                return QBrush(b->image);
            return c;
        default:
            return c;
    }
}

// Draws a shape as GDI does: the hatch's background first when the mode is opaque.
void drawShape(wmfAPI* api, wmfDC* dc, const QPainterPath& path, bool filled) {
    WmfDevice* dev = framed(api, dc);
    if (!dev) return;
    Shape shape{path, penOf(*dev, dc), filled ? brushOf(dc) : QBrush(Qt::NoBrush), Qt::NoBrush, {}};
    shape.path.setFillRule(dc->polyfillmode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    if (filled && dc->bgmode == OPAQUE && shape.brush.style() >= Qt::HorPattern &&
        shape.brush.style() <= Qt::DiagCrossPattern)
        shape.background = colour(&dc->bgcolor);
    if (!dev->exclusiveOr.take(*dev->painter, shape, dc->ROPmode))
        paintMixed(*dev->painter, shape, dc->ROPmode);
}

// GDI's arcs run counter-clockwise from the ray through `start` to the ray through `end`.
QPainterPath arcPath(const WmfDevice& dev, const wmfDrawArc_t* arc, int kind) {
    const QRectF r = dev.map(arc->TL, arc->BR);
    QPainterPath path;
    if (kind == 0) {
        path.addEllipse(r);
        return path;
    }
    const QPointF c = r.center();
    const auto angle = [&](wmfD_Coord d) {
        const QPointF q = dev.map(d) - c;
        return std::atan2(-q.y() / std::max(r.height() / 2, 1e-9),
                          q.x() / std::max(r.width() / 2, 1e-9)) *
               180.0 / M_PI;
    };
    const double start = angle(arc->start);
    double sweep = angle(arc->end) - start;
    while (sweep <= 0) sweep += 360.0;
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
    if (WmfDevice* dev = device(api); dev && dev->painter) dev->exclusiveOr.flush(*dev->painter);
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
    path.closeSubpath();
    drawShape(api, poly->dc, path, true);
}

void wmfPolyPolygon(wmfAPI* api, wmfPolyPoly_t* poly) {
    WmfDevice* dev = framed(api, poly->dc);
    if (!dev) return;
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

void wmfText(wmfAPI* api, wmfDrawText_t* text) {
    WmfDevice* dev = drawing(api, text->dc);
    const wmfFont* f = text->dc->font;
    if (!dev || !f || !text->str) return;
    const QString shown = decodeText(text->str, WMF_FONT_CHARSET(f));
    if (shown.isEmpty()) return;
    const double em = text->font_height * std::abs(dev->sy);
    if (!(em > 0.01)) return;
    QFont font;
    QStringList families{decodeText(WMF_FONT_NAME(f) ? WMF_FONT_NAME(f) : "", WMF_FONT_CHARSET(f))};
    switch (f->lfPitchAndFamily & 0xF0) {
        case 0x10:
            families << QStringLiteral("Liberation Serif");
            break;
        case 0x30:
            families << QStringLiteral("Liberation Mono");
            break;
        default:
            families << QStringLiteral("Liberation Sans");
            break;
    }
    font.setFamilies(families);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(em))));
    font.setWeight(
        static_cast<QFont::Weight>(std::clamp<int>(f->lfWeight == 0 ? 400 : f->lfWeight, 1, 1000)));
    font.setItalic(f->lfItalic);
    font.setUnderline(f->lfUnderline);
    font.setStrikeOut(f->lfStrikeOut);
    // Drawn at the size asked for, not the nearest whole pixel.
    const double stretch = em / font.pixelSize();
    const QFontMetricsF metrics(font);

    // libwmf moves a top-aligned text down by its font height and does not move a
    // bottom-aligned one: put both where the font's own ascent and descent put them.
    const double angle = WMF_TEXT_ANGLE(f);  // counter-clockwise
    const QPointF across(std::cos(angle), -std::sin(angle)), down(std::sin(angle), std::cos(angle));
    QPointF at = dev->map(text->pt);
    const unsigned vertical = text->dc->textalign & TA_BASELINE;
    if (vertical == TA_TOP)
        at += -QPointF(std::sin(angle) * dev->sx, std::cos(angle) * dev->sy) * text->font_height +
              down * metrics.ascent() * stretch;
    else if (vertical == TA_BOTTOM)
        at -= down * metrics.descent() * stretch;
    // A whole string (one drawn without a spacing array) is aligned by our font's width:
    // libwmf took its own font's width times the font's width ratio, mostly zero.
    const unsigned horizontal = text->dc->textalign & TA_CENTER;
    if (std::strlen(text->str) > 1 && horizontal != TA_LEFT) {
        const wmfFontData* fonts = static_cast<const wmfFontData*>(api->font_data);
        if (fonts && fonts->stringwidth) {
            const double theirs = fonts->stringwidth(api, const_cast<wmfFont*>(f), text->str) *
                                  text->font_height * text->font_ratio * std::abs(dev->sx);
            at += across * (theirs / 2);
        }
        const double width = metrics.horizontalAdvance(shown) * stretch;
        at -= across * (horizontal == TA_CENTER ? width / 2 : width);
    }
    QPainter& p = *dev->painter;
    p.save();
    p.translate(at);
    p.rotate(-angle * 180.0 / M_PI);
    p.scale(stretch, stretch);
    p.setFont(font);
    if (text->dc->bgmode == OPAQUE)
        p.fillRect(QRectF(0, -metrics.ascent(), metrics.horizontalAdvance(shown), metrics.height()),
                   colour(&text->dc->bgcolor));
    p.setPen(colour(&text->dc->textcolor));
    p.drawText(QPointF(0, 0), shown);
    p.restore();
}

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
    QPen pen(brushOf(rects->dc), std::max(rects->width * std::abs(dev->sx), 0.0));
    dev->painter->strokePath(rectsPath(*dev, rects), pen);
}

void wmfRegionClip(wmfAPI* api, wmfPolyRectangle_t* rects) {
    WmfDevice* dev = framed(api, rects->dc);
    if (!dev) return;
    if (rects->count == 0)
        dev->painter->setClipping(false);
    else
        dev->painter->setClipPath(rectsPath(*dev, rects));
}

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
    api->device_data = nullptr;
}

class WmfDrawing : public MetafileDrawing::Drawing {
public:
    explicit WmfDrawing(QPicture picture) : picture_(std::move(picture)) {}
    void draw(QPainter& painter, const QRectF& box, const QSizeF& size) const override {
        painter.save();
        painter.setClipRect(box, Qt::IntersectClip);
        painter.translate(box.topLeft());
        painter.scale(box.width() / size.width(), box.height() / size.height());
        painter.drawPicture(0, 0, picture_);
        painter.restore();
    }

private:
    QPicture picture_;
};

std::shared_ptr<const MetafileDrawing::Drawing> playWmf(const QByteArray& bytes, QSizeF& size) {
    wmfAPI* api = nullptr;
    wmfAPI_Options options;
    std::memset(&options, 0, sizeof options);
    options.function = wmfDeviceLayer;
    // A damaged record is skipped rather than the whole picture lost; nothing is printed.
    const unsigned long flags =
        WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
    if (wmf_api_create(&api, flags, &options) != wmf_E_None) {
        if (api) wmf_api_destroy(api);
        return {};
    }
    WmfDevice dev;
    dev.api = api;
    api->device_data = &dev;
    // The player reads the bytes in place while it plays them.
    QByteArray data = bytes;
    QPicture picture;
    bool played = false;
    if (wmf_mem_open(api, reinterpret_cast<unsigned char*>(data.data()),
                     static_cast<long>(data.size())) == wmf_E_None) {
        if (wmf_scan(api, 0, &dev.scanned) == wmf_E_None) {
            const wmfPlaceableMetaHeader* box =
                api->File && api->File->placeable ? api->File->pmh : nullptr;
            unsigned int width = 0, height = 0;
            wmf_display_size(api, &width, &height, kPixelsPerInch, kPixelsPerInch);
            dev.displayLonger = std::max(width, height);
            dev.size = QSizeF(width, height);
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
            wmfD_Rect played_box = dev.scanned;
            played = wmf_play(api, 0, &played_box) == wmf_E_None;
            painter.end();
        }
        wmf_mem_close(api);
    }
    api->device_data = nullptr;
    wmf_api_destroy(api);
    if (!played || dev.size.isEmpty()) return {};
    size = dev.size;
    return std::make_shared<WmfDrawing>(std::move(picture));
}

// --- EMF: libemf2svg's SVG drawn by Qt -----------------------------------------------

class EmfDrawing : public MetafileDrawing::Drawing {
public:
    EmfDrawing(const QByteArray& svg, const QRectF& frame) : renderer_(svg) {
        if (!frame.isEmpty()) renderer_.setViewBox(frame);
    }
    bool isValid() const { return renderer_.isValid(); }
    void draw(QPainter& painter, const QRectF& box, const QSizeF&) const override {
        painter.save();
        painter.setClipRect(box, Qt::IntersectClip);
        const_cast<QSvgRenderer&>(renderer_).render(&painter, box);
        painter.restore();
    }

private:
    QSvgRenderer renderer_;
};

// libemf2svg draws a pen of the writer's own dash lengths (as the vector editor
// writes its dashed and dotted lines) solid: on a copy of the file, such a pen becomes
// the standard dash or dot nearest to its first dash.
QByteArray withStandardDashes(const QByteArray& bytes) {
    QByteArray b = bytes;
    qsizetype at = 0;
    while (at + 8 <= b.size()) {
        const quint32 type = u32(b, static_cast<int>(at)),
                      length = u32(b, static_cast<int>(at) + 4);
        if (length < 8 || length % 4 != 0 || at + length > b.size()) break;
        // EMR_EXTCREATEPEN: its pen's style, width and dash lengths after five fields
        if (type == 95 && length >= 60) {
            const int pen = static_cast<int>(at) + 28;
            const quint32 style = u32(b, pen), width = std::max<quint32>(u32(b, pen + 4), 1);
            const quint32 entries = u32(b, pen + 20);
            if ((style & 0xF) == PS_USERSTYLE && entries > 0 && 52 + 4LL * entries <= length) {
                const quint32 dash = u32(b, pen + 24);
                // Square dots: round ends would close the gaps between them.
                const quint32 standard = dash >= 3 * width ? PS_DASH : (PS_DOT | PS_ENDCAP_FLAT);
                qToLittleEndian<quint32>((style & ~(0xFu | PS_ENDCAP_MASK)) | standard,
                                         b.data() + pen);
            }
        }
        if (type == 14) break;  // EMR_EOF
        at += length;
    }
    return b;
}

QString attribute(const QString& attributes, const QString& name) {
    const QRegularExpression re(QStringLiteral("(?:^|\\s)%1=\"([^\"]*)\"").arg(name));
    const QRegularExpressionMatch m = re.match(attributes);
    return m.hasMatch() ? m.captured(1) : QString();
}

// Mends libemf2svg's output and what Qt's SVG lacks: text decorations, which Qt does not
// draw, become lines of their own under and through the text; the outline of one pixel
// in its fill's colour that libemf2svg gives a shape filled without a pen (to close the
// seams between neighbouring shapes) stays one pixel at any size instead of growing.
QByteArray withLinesAndPens(const QByteArray& svg) {
    QString text = QString::fromUtf8(svg);
    text.replace(QStringLiteral("stroke-width=\"1px\""),
                 QStringLiteral("stroke-width=\"1\" vector-effect=\"non-scaling-stroke\""));
    // libemf2svg closes every path it ends, open ones too; a single line closed runs back
    // over itself and fills the gaps of its own dashes.
    static const QRegularExpression line(
        QStringLiteral("(d=\"M [-0-9.]+,[-0-9.]+ L [-0-9.]+,[-0-9.]+ )Z \""));
    text.replace(line, QStringLiteral("\\1\""));
    static const QRegularExpression element(
        QStringLiteral("<text ([^>]*)><!\\[CDATA\\[(.*?)\\]\\]></text>"),
        QRegularExpression::DotMatchesEverythingOption);
    QString out;
    qsizetype done = 0;
    for (auto it = element.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString attributes = m.captured(1);
        const QString decoration = attribute(attributes, QStringLiteral("text-decoration"));
        out += QStringView(text).mid(done, m.capturedEnd() - done);
        done = m.capturedEnd();
        if (decoration.isEmpty()) continue;
        // Measured at ten times the size for the fractions of a pixel.
        const double size = attribute(attributes, QStringLiteral("font-size")).toDouble();
        if (!(size > 0)) continue;
        QFont font(attribute(attributes, QStringLiteral("font-family")));
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(size * 10))));
        const int weight = attribute(attributes, QStringLiteral("font-weight")).toInt();
        if (weight > 0) font.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 1, 1000)));
        font.setItalic(attribute(attributes, QStringLiteral("font-style")) ==
                       QLatin1String("italic"));
        const QFontMetricsF metrics(font);
        const double scale = size / font.pixelSize();
        const double width = metrics.horizontalAdvance(m.captured(2)) * scale;
        double x = attribute(attributes, QStringLiteral("x")).toDouble();
        const double y = attribute(attributes, QStringLiteral("y")).toDouble();
        const QString anchor = attribute(attributes, QStringLiteral("text-anchor"));
        if (anchor == QLatin1String("middle"))
            x -= width / 2;
        else if (anchor == QLatin1String("end"))
            x -= width;
        const double thickness = std::max(metrics.lineWidth() * scale, 0.5);
        const QString transform = attribute(attributes, QStringLiteral("transform"));
        const auto line = [&](double at) {
            out +=
                QStringLiteral(
                    "\n<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\"%6/>")
                    .arg(x)
                    .arg(at - thickness / 2)
                    .arg(width)
                    .arg(thickness)
                    .arg(attribute(attributes, QStringLiteral("fill")),
                         transform.isEmpty() ? QString()
                                             : QStringLiteral(" transform=\"%1\"").arg(transform));
        };
        if (decoration.contains(QLatin1String("underline")))
            line(y + metrics.underlinePos() * scale);
        if (decoration.contains(QLatin1String("line-through")))
            line(y - metrics.strikeOutPos() * scale);
    }
    out += QStringView(text).mid(done);
    return out.toUtf8();
}

std::shared_ptr<const MetafileDrawing::Drawing> convertEmf(const QByteArray& bytes, QSizeF& size) {
    generatorOptions options;
    std::memset(&options, 0, sizeof options);
    // No name prefix: asked for one, libemf2svg leaves it off the closing tags of its
    // clip paths, and the document is not well-formed.
    options.nameSpace = nullptr;
    options.svgDelimiter = true;
    options.emfplus = true;
    QByteArray data = withStandardDashes(bytes);
    char* out = nullptr;
    size_t length = 0;
    const int ok = emf2svg(data.data(), static_cast<size_t>(data.size()), &out, &length, &options);
    QByteArray svg;
    if (ok && out) svg = QByteArray(out, static_cast<qsizetype>(length));
    std::free(out);
    if (svg.isEmpty()) return {};
    svg = withLinesAndPens(svg);

    // The frame, in hundredths of a millimetre, in the reference device's pixels that
    // the SVG is drawn in, and at 96 dpi for the picture's own size.
    const QRectF frame(QPointF(i32(bytes, 24), i32(bytes, 28)),
                       QPointF(i32(bytes, 32), i32(bytes, 36)));
    // The reference device's size in micrometres where the header has it: its size in
    // whole millimetres is rounded, and the picture would come out up to a percent small.
    const bool micrometres =
        u32(bytes, 4) >= 108 && bytes.size() >= 108 && i32(bytes, 100) > 0 && i32(bytes, 104) > 0;
    const double devicePixels = i32(bytes, 72), devicePixelsV = i32(bytes, 76);
    const double deviceMm = micrometres ? i32(bytes, 100) / 1000.0 : i32(bytes, 80);
    const double deviceMmV = micrometres ? i32(bytes, 104) / 1000.0 : i32(bytes, 84);
    QRectF viewBox;
    if (frame.width() > 0 && frame.height() > 0 && devicePixels > 0 && deviceMm > 0 &&
        devicePixelsV > 0 && deviceMmV > 0) {
        const double kx = devicePixels / deviceMm / 100.0, ky = devicePixelsV / deviceMmV / 100.0;
        viewBox =
            QRectF(frame.left() * kx, frame.top() * ky, frame.width() * kx, frame.height() * ky);
        size = QSizeF(frame.width(), frame.height()) / 2540.0 * kPixelsPerInch;
    }
    auto drawing = std::make_shared<EmfDrawing>(svg, viewBox);
    if (!drawing->isValid()) return {};
    if (viewBox.isEmpty()) {
        const QSvgRenderer renderer(svg);
        size = renderer.defaultSize();
    }
    if (size.isEmpty()) return {};
    return drawing;
}

}  // namespace

MetafileKind MetafileKindOf(const QByteArray& b) {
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
    if (!d.drawing_) d.size_ = {};
    return d;
}

void MetafileDrawing::draw(QPainter& painter, const QRectF& box) const {
    if (drawing_ && !box.isEmpty()) drawing_->draw(painter, box, size_);
}

}  // namespace views
