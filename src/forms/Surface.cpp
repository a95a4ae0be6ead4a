#include "forms/Surface.h"


#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPageLayout>
#include <QPaintEngine>
#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "dao/Vb.h"
#include "forms/Printer.h"

namespace forms {

namespace {

QStringList linesOf(const QString& text) {
    if (!text.contains(u'\n')) return {text};
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return t.split(u'\n');
}

// The old font names that the system's font mapper gave a Cyrillic face for.
void substituteOldFonts() {
    static const bool done = [] {
        QFont::insertSubstitution(QStringLiteral("Arial Cyr"), QStringLiteral("Arial"));
        QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Arial"));
        return true;
    }();
    (void)done;
}

}  // namespace

QPen OldPen(int bgrColor, int width, int drawStyle, int density) {
    if (drawStyle == vbInvisible) return QPen(Qt::NoPen);
    const int w = std::max(1, width);
    density = std::max(1, density);
    QPen pen(vb::ColorFromBgr(bgrColor));
    pen.setWidth(w);
    const bool thin = w <= density;
    pen.setJoinStyle(thin ? Qt::MiterJoin : Qt::RoundJoin);
    pen.setCapStyle(thin ? Qt::FlatCap : Qt::RoundCap);
    // The screen draws a wide pen solid, as the old system did; paper keeps every pen's
    // dashes, as the user chose them.
    if (!thin && density == 1) return pen;
    // Dash lengths of the old system's one-pixel pens, in screen pixels; a pattern counts
    // in widths of its pen.
    QList<qreal> dashes;
    switch (drawStyle) {
        case vbDash:
            dashes = {18, 6};
            break;
        case vbDot:
            dashes = {3, 3};
            break;
        case vbDashDot:
            dashes = {9, 6, 3, 6};
            break;
        case vbDashDotDot:
            dashes = {9, 3, 3, 3, 3, 3};
            break;
        default:
            return pen;
    }
    // A pen wider than the screen's pixel has its dashes longer in proportion, so dots
    // stay dots and dashes dashes: flat ends, or a round end would close the gaps.
    pen.setCapStyle(Qt::FlatCap);
    if (w < density)
        for (qreal& d : dashes) d = d * density / w;
    pen.setDashPattern(dashes);
    return pen;
}

// --- Surface --------------------------------------------------------------------

Surface::~Surface() = default;

int Surface::Density() const { return std::max(1, static_cast<int>(std::lround(Dpi() / 96.0))); }

double Surface::PixelsPerUnit() const { return ScaleMode == vbTwips ? Dpi() / kTwipsPerInch : 1.0; }

double Surface::ScaleWidth() const { return PixelSize().width() / PixelsPerUnit(); }
double Surface::ScaleHeight() const { return PixelSize().height() / PixelsPerUnit(); }

QFont Surface::CurrentFont() const {
    const int pixelSize = std::max(1, static_cast<int>(std::lround(FontSize * Dpi() / 72.0)));
    if (font_ && font_->pixelSize == pixelSize && font_->bold == FontBold && font_->italic == FontItalic &&
        font_->underline == FontUnderline && font_->strikethru == FontStrikethru && font_->name == FontName)
        return font_->font;
    substituteOldFonts();
    QFont f(FontName);
    f.setPixelSize(pixelSize);
    f.setBold(FontBold);
    f.setItalic(FontItalic);
    f.setUnderline(FontUnderline);
    f.setStrikeOut(FontStrikethru);
    font_ = FontMade{FontName, pixelSize, FontBold, FontItalic, FontUnderline, FontStrikethru, f};
    return f;
}

QSizeF Surface::MeasureLine(const QString& line) const {
    const QFontMetricsF fm(CurrentFont());
    return QSizeF(fm.horizontalAdvance(line), fm.height());
}

double Surface::TextWidth(const QString& text) const {
    // The diagram measures its labels by the hundred at every drawing, each one line.
    if (!text.contains(u'\n')) return MeasureLine(text).width() / PixelsPerUnit();
    double w = 0;
    for (const QString& line : linesOf(text)) w = std::max(w, MeasureLine(line).width());
    return w / PixelsPerUnit();
}

double Surface::TextHeight(const QString& text) const {
    const qsizetype lines = text.count(u'\n') + 1;
    return static_cast<double>(lines) * MeasureLine(QStringLiteral("Ag")).height() /
           PixelsPerUnit();
}

void Surface::MoveTo(int x, int y) { gdiPos_ = QPoint(x, y); }

void Surface::LineTo(int x, int y) {
    const QPoint to(x, y);
    if (to != gdiPos_) DoLine(gdiPos_, to);
    gdiPos_ = to;
}

void Surface::Ellipse(int left, int top, int right, int bottom) {
    DoEllipse(QRectF(QPointF(left, top), QPointF(right, bottom)));
}

void Surface::Rectangle(int left, int top, int right, int bottom) {
    DoRectangle(QRectF(QPointF(left, top), QPointF(right, bottom)));
}

void Surface::TextOut(int x, int y, const QString& text) { DoText(QPointF(x, y), text); }

void Surface::Cls() {
    DoClear();
    CurrentX = CurrentY = 0;
}

void Surface::Line(double x1, double y1, double x2, double y2) {
    const double u = PixelsPerUnit();
    const QPointF a(x1 * u, y1 * u), b(x2 * u, y2 * u);
    if (a != b) DoLine(a, b);
    CurrentX = x2;
    CurrentY = y2;
}

void Surface::Circle(double x, double y, double r) {
    const double u = PixelsPerUnit();
    DoEllipse(QRectF((x - r) * u, (y - r) * u, 2 * r * u, 2 * r * u));
    CurrentX = x;
    CurrentY = y;
}

void Surface::PSet(double x, double y) {
    const double u = PixelsPerUnit();
    DoPixel(QPointF(x * u, y * u));
    CurrentX = x;
    CurrentY = y;
}

int Surface::Point(double x, double y) const {
    const double u = PixelsPerUnit();
    return DoPoint(QPointF(x * u, y * u));
}

void Surface::Print(const QString& text) {
    const double u = PixelsPerUnit();
    double x = CurrentX * u;
    double y = CurrentY * u;
    for (const QString& line : linesOf(text)) {
        if (!line.isEmpty()) DoText(QPointF(x, y), line);
        y += MeasureLine(QStringLiteral("Ag")).height();
        x = 0;
    }
    CurrentX = 0;
    CurrentY = y / u;
}

void Surface::PaintPicture(const QImage& picture, double x, double y, double w, double h) {
    if (picture.isNull()) return;
    const double u = PixelsPerUnit();
    const QSizeF size = (w > 0 && h > 0) ? QSizeF(w * u, h * u) : QSizeF(picture.size());
    DoImage(QRectF(QPointF(x * u, y * u), size), picture);
}

// --- PainterSurface --------------------------------------------------------------------

namespace {

void penAndBrush(QPainter* p, const Surface& s) {
    p->setPen(OldPen(s.ForeColor, s.DrawWidth, s.DrawStyle, s.Density()));
    if (s.FillStyle == vbFSTransparent) p->setBrush(Qt::NoBrush);
    else p->setBrush(vb::ColorFromBgr(s.FillColor));
}

}  // namespace

const QPen& PainterSurface::pen() {
    if (!pen_ || pen_->color != ForeColor || pen_->width != DrawWidth || pen_->style != DrawStyle)
        pen_ = PenMade{ForeColor, DrawWidth, DrawStyle,
                       OldPen(ForeColor, DrawWidth, DrawStyle, Density())};
    return pen_->pen;
}

QPainter* PainterSurface::ready(bool shape) {
    FlushLines();
    QPainter* p = Painter();
    if (!p) return nullptr;
    p->setPen(pen());
    const bool filled = FillStyle != vbFSTransparent;
    if (!brush_ || brush_->filled != filled || (filled && brush_->color != FillColor))
        brush_ = BrushMade{filled, FillColor, filled ? QBrush(vb::ColorFromBgr(FillColor)) : QBrush(Qt::NoBrush)};
    p->setBrush(brush_->brush);
    const bool invert = shape && DrawMode == vbInvert && p->paintEngine() &&
                        p->paintEngine()->hasFeature(QPaintEngine::RasterOpModes);
    p->setCompositionMode(invert ? QPainter::RasterOp_NotDestination
                                 : QPainter::CompositionMode_SourceOver);
    return p;
}

QSizeF PainterSurface::MeasureLine(const QString& line) const {
    // Measured for the device drawn on, so text lands where it was measured to; asking
    // does not start drawing (a printer's document).
    QPaintDevice* d = Device();
    const QFont font = CurrentFont();
    const QPoint dpi = d ? QPoint(d->logicalDpiX(), d->logicalDpiY()) : QPoint();
    if (!metrics_ || metrics_->device != d || metrics_->dpi != dpi || !(metrics_->font == font))
        metrics_ = MetricsMade{d, dpi, font, d ? QFontMetricsF(font, d) : QFontMetricsF(font), {}};
    const QFontMetricsF& fm = metrics_->metrics;
    auto& widths = metrics_->widths;
    auto it = widths.find(line);
    if (it == widths.end()) {
        if (widths.size() >= 4096) widths.clear();
        it = widths.insert(line, fm.horizontalAdvance(line));
    }
    return QSizeF(it.value(), fm.height());
}

void PainterSurface::DoLine(QPointF from, QPointF to) {
    const bool dashed = DrawWidth <= Density() && DrawStyle >= vbDash && DrawStyle <= vbDashDotDot;
    if (DrawMode == vbInvert || dashed) {
        if (QPainter* p = ready(true)) p->drawLine(from, to);
        return;
    }
    if (!Painter()) return;
    // A wide pen reaches past the line's ends by half its width.
    const double reach = DrawWidth + 2.0;
    if (OutOfView(QRectF(from, to).normalized().adjusted(-reach, -reach, reach, reach))) return;
    if (!lines_.empty() && !(pen() == linesPen_)) FlushLines();
    if (lines_.empty()) linesPen_ = pen();
    lines_.emplace_back(from, to);
}

void PainterSurface::FlushLines() {
    if (lines_.empty()) return;
    const std::vector<QLineF> lines = std::exchange(lines_, {});
    QPainter* p = Painter();
    if (!p) return;
    p->setPen(linesPen_);
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    p->drawLines(lines.data(), static_cast<int>(lines.size()));
}

void PainterSurface::DoEllipse(const QRectF& box) {
    if (QPainter* p = ready(true)) p->drawEllipse(box.normalized());
}

void PainterSurface::DoRectangle(const QRectF& box) {
    if (QPainter* p = ready(true)) p->drawRect(box.normalized());
}

void PainterSurface::DoText(QPointF topLeft, const QString& line) {
    // Text takes neither the shapes' pen nor their brush.
    FlushLines();
    QPainter* p = Painter();
    if (!p) return;
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    const QFont font = CurrentFont();
    if (!fontSet_ || !(*fontSet_ == font)) {
        p->setFont(font);
        fontSet_ = font;
    }
    if (!textPen_ || textPen_->first != ForeColor) textPen_.emplace(ForeColor, QPen(vb::ColorFromBgr(ForeColor)));
    // Text takes only its pen's colour. The diagram writes each label in the colour of
    // the lines around it: keeping their pen spares a change of pen before the label and
    // another after it.
    const QPen& current = p->pen();
    const bool sameColour = current.style() != Qt::NoPen && current.brush().style() == Qt::SolidPattern &&
                            current.brush().transform().isIdentity() &&
                            current.color() == textPen_->second.color();
    if (!sameColour) p->setPen(textPen_->second);
    // A slanted glyph may lean past the measured width by up to a line's height.
    const QSizeF size = MeasureLine(line);
    if (OutOfView(QRectF(topLeft, size).adjusted(-size.height(), -2, size.height(), 2))) return;
    DrawTextLine(*p, topLeft, line);
}

void PainterSurface::DrawTextLine(QPainter& p, QPointF topLeft, const QString& line) {
    const QFontMetricsF fm(CurrentFont(), p.device());
    p.drawText(QPointF(topLeft.x(), topLeft.y() + fm.ascent()), line);
}

void PainterSurface::DoPixel(QPointF at) {
    QPainter* p = ready(true);
    if (!p) return;
    const double w = std::max(1, DrawWidth);
    p->fillRect(QRectF(at.x() - (w - 1) / 2, at.y() - (w - 1) / 2, w, w), vb::ColorFromBgr(ForeColor));
}

void PainterSurface::DoImage(const QRectF& box, const QImage& picture) {
    if (QPainter* p = ready(false)) p->drawImage(box, picture);
}

// --- PictureSurface ----------------------------------------------------------------------

PictureSurface::PictureSurface(QSize size) { Resize(size); }

PictureSurface::~PictureSurface() { endPainting(); }

void PictureSurface::endPainting() {
    FlushLines();
    if (painter_) {
        painter_->end();
        painter_.reset();
        PainterEnded();
    }
}

QPainter* PictureSurface::Painter() {
    if (!painter_) {
        painter_ = std::make_unique<QPainter>(&image_);
        // Lines as the old system drew them: whole pixels, no smoothing, so that an
        // inverted line drawn twice leaves nothing behind.
        painter_->setRenderHint(QPainter::Antialiasing, false);
        painter_->setRenderHint(QPainter::TextAntialiasing, true);
        if (!clip_.isEmpty()) painter_->setClipRegion(clip_);
        if (Changed) Changed();
    }
    return painter_.get();
}

void PictureSurface::SetPicture(const QImage& picture) { picture_ = picture; }

void PictureSurface::SetClip(const QRegion& region) {
    if (region == clip_) return;
    endPainting();
    clip_ = region;
    clipBounds_ = QRectF(region.boundingRect());
}

bool PictureSurface::OutOfView(const QRectF& box) const {
    // The diagram draws by the thousand while a few strips of it are in view: what
    // lies wholly outside them is not handed to the painter, which would clip it away
    // pixel by pixel.
    if (clip_.isEmpty() || !box.intersects(clipBounds_)) return !clip_.isEmpty();
    for (const QRect& r : clip_)
        if (box.intersects(QRectF(r))) return false;
    return true;
}

QImage PictureSurface::Image() {
    endPainting();
    return image_;
}

void PictureSurface::SetImage(const QImage& image) {
    if (image.size() != image_.size() || image.format() != image_.format()) return;
    endPainting();
    // Copied into the kept pixels: taken as it is, the image would be shared, and the
    // next drawing would copy it into fresh memory, page by page, at every redraw.
    if (image_.isDetached() && image.bytesPerLine() == image_.bytesPerLine()) {
        if (clip_.isEmpty()) {
            std::memcpy(image_.bits(), image.constBits(), static_cast<size_t>(image.sizeInBytes()));
            return;
        }
        // Drawn in the strips in view only: the rest is drawn again when it comes
        // into view, so only the strips take the image.
        const qsizetype perPixel = image.depth() / 8;
        uchar* const to = image_.bits();
        const uchar* const from = image.constBits();
        for (const QRect& r : clip_) {
            const QRect part = r & image_.rect();
            for (int y = part.top(); y <= part.bottom(); ++y) {
                const qsizetype at = y * image.bytesPerLine() + part.left() * perPixel;
                std::memcpy(to + at, from + at, static_cast<size_t>(part.width() * perPixel));
            }
        }
    } else {
        image_ = image;
    }
}

void PictureSurface::Resize(QSize size) {
    endPainting();
    image_ = QImage(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    // 96 pixels per inch, so that point sizes measure as on the screen.
    image_.setDotsPerMeterX(3780);
    image_.setDotsPerMeterY(3780);
    DoClear();
    endPainting();
}

void PictureSurface::DoClear() {
    FlushLines();
    QPainter* p = Painter();
    p->setCompositionMode(QPainter::CompositionMode_Source);
    p->fillRect(image_.rect(), vb::ColorFromBgr(BackColor));
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (!picture_.isNull()) p->drawImage(QPointF(0, 0), picture_);
}

void PictureSurface::DoEllipse(const QRectF& box) {
    // The diagram's run dots come by the hundred, each a small ellipse stroked with a
    // wide pen. Without smoothing a shape is drawn alike at every whole-pixel place,
    // so each kind is drawn once and stamped where it goes.
    const QRectF b = box.normalized();
    constexpr double kStampLimit = 32;
    const bool whole = b.left() == std::floor(b.left()) && b.top() == std::floor(b.top()) &&
                       b.width() == std::floor(b.width()) && b.height() == std::floor(b.height());
    if (DrawMode == vbInvert || !whole || b.width() > kStampLimit || b.height() > kStampLimit) {
        PainterSurface::DoEllipse(box);
        return;
    }
    const StampKey key{static_cast<int>(b.width()), static_cast<int>(b.height()), ForeColor, DrawWidth,
                       DrawStyle, FillStyle, FillColor};
    const int pad = std::max(1, DrawWidth) + 2;
    auto it = stamps_.find(key);
    if (it == stamps_.end()) {
        if (stamps_.size() > 64) stamps_.clear();
        QImage stamp(key.w + 2 * pad + 1, key.h + 2 * pad + 1, QImage::Format_ARGB32_Premultiplied);
        stamp.fill(Qt::transparent);
        QPainter sp(&stamp);
        sp.setRenderHint(QPainter::Antialiasing, false);
        penAndBrush(&sp, *this);
        sp.drawEllipse(QRectF(pad, pad, key.w, key.h));
        sp.end();
        Stamp made{std::move(stamp), {}, true};
        for (int y = 0; y < made.image.height() && made.opaque; ++y)
            for (int x = 0; x < made.image.width(); ++x) {
                const QRgb c = made.image.pixel(x, y);
                if (qAlpha(c) == 255) made.dots.push_back({QPoint(x, y), c});
                else if (qAlpha(c) != 0) made.opaque = false;
            }
        it = stamps_.emplace(key, std::move(made)).first;
    }
    FlushLines();
    QPainter* p = Painter();
    if (!p) return;
    const Stamp& stamp = it->second;
    const QPoint at(static_cast<int>(b.left()) - pad, static_cast<int>(b.top()) - pad);
    const QRect stampBox(at, stamp.image.size());
    if (OutOfView(QRectF(stampBox))) return;
    // Set straight into the image, a stamp across a strip's edge would show outside it.
    const bool inOneStrip = clip_.isEmpty() || std::any_of(clip_.begin(), clip_.end(), [&](const QRect& r) {
                                return r.contains(stampBox);
                            });
    // Unsmoothed, a stamp is only whole pixels and holes: its pixels are set straight
    // into the image the painter draws on (it draws at once and keeps nothing back), a
    // drawImage call costing more than the handful of pixels it puts down.
    if (inOneStrip && stamp.opaque && image_.format() == QImage::Format_RGB32 && image_.isDetached()) {
        const int w = image_.width(), h = image_.height();
        const qsizetype perLine = image_.bytesPerLine() / static_cast<qsizetype>(sizeof(QRgb));
        QRgb* const pixels = reinterpret_cast<QRgb*>(image_.bits());
        for (const auto& [d, c] : stamp.dots) {
            const int x = at.x() + d.x(), y = at.y() + d.y();
            if (x >= 0 && y >= 0 && x < w && y < h) pixels[y * perLine + x] = c;
        }
        return;
    }
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    p->drawImage(QPointF(at), stamp.image);
}

void PictureSurface::DrawTextLine(QPainter& p, QPointF topLeft, const QString& line) {
    // The diagram writes its run numbers and values by the thousand, most of them the
    // same from one drawing to the next: each line is laid out once per font.
    const QFont& font = p.font();
    auto lines = std::find_if(texts_.begin(), texts_.end(),
                              [&font](const auto& byFont) { return byFont.first == font; });
    if (lines == texts_.end()) {
        if (texts_.size() >= 8) texts_.clear();
        texts_.emplace_back(font, QHash<QString, QStaticText>());
        lines = std::prev(texts_.end());
    }
    auto it = lines->second.find(line);
    if (it == lines->second.end()) {
        if (lines->second.size() > 4096) lines->second.clear();
        QStaticText text(line);
        text.setTextFormat(Qt::PlainText);
        text.setPerformanceHint(QStaticText::AggressiveCaching);
        text.prepare(p.transform(), font);
        it = lines->second.insert(line, std::move(text));
    }
    // Laid out from its top-left corner, on the baseline drawText would use.
    p.drawStaticText(topLeft, it.value());
}

int PictureSurface::DoPoint(QPointF at) const {
    const_cast<PictureSurface*>(this)->endPainting();
    const QPoint px(static_cast<int>(std::floor(at.x())), static_cast<int>(std::floor(at.y())));
    if (!image_.rect().contains(px)) return -1;
    return vb::BgrFromColor(image_.pixelColor(px));
}

void PictureSurface::Refresh() {
    endPainting();
    if (Changed) Changed();
}

void MakeSheet(PictureSurface& surface) {
    surface.BackColor = vbWhite;
    surface.SetPicture(QImage());
    surface.Cls();
}

// --- PrinterSurface --------------------------------------------------------------------

PrinterSurface::PrinterSurface(QPagedPaintDevice* printer)
    : printer_(printer ? printer : &forms::printer()) {
    ScaleMode = vbTwips;
}

PrinterSurface::~PrinterSurface() { EndDoc(); }

double PrinterSurface::PageWidthTwips() const {
    return printer_->pageLayout().paintRect(QPageLayout::Inch).width() * kTwipsPerInch;
}

double PrinterSurface::PageHeightTwips() const {
    return printer_->pageLayout().paintRect(QPageLayout::Inch).height() * kTwipsPerInch;
}

QSizeF PrinterSurface::PixelSize() const {
    return printer_->pageLayout().paintRect(QPageLayout::Inch).size() * kDpi;
}

QPaintDevice* PrinterSurface::Device() const { return printer_; }

QPainter* PrinterSurface::Painter() {
    if (failed_) return nullptr;
    if (painter_) return painter_.get();
    auto p = std::make_unique<QPainter>();
    if (!p->begin(printer_)) {
        failed_ = true;
        return nullptr;
    }
    // The drawings are laid out in a fixed resolution; the device may have any.
    const double f = printer_->logicalDpiX() / kDpi;
    p->scale(f, f);
    painter_ = std::move(p);
    return painter_.get();
}

bool PrinterSurface::NewPage() {
    FlushLines();
    if (!painter_) {
        Painter();
        return !failed_;
    }
    if (!printer_->newPage()) failed_ = true;
    return !failed_;
}

void PrinterSurface::EndDoc() {
    FlushLines();
    if (!painter_) return;
    if (!painter_->end()) failed_ = true;
    painter_.reset();
    PainterEnded();
}

// --- PagePictures ----------------------------------------------------------------------

PagePictures::PagePictures(QSize size, QPagedPaintDevice* layout)
    : layout_(layout ? layout : &forms::printer()), size_(size.expandedTo(QSize(1, 1))) {
    ScaleMode = vbTwips;
}

PagePictures::~PagePictures() { endPage(); }

QSizeF PagePictures::PixelSize() const {
    return layout_->pageLayout().paintRect(QPageLayout::Inch).size() * PrinterSurface::kDpi;
}

QPainter* PagePictures::Painter() {
    if (painter_) return painter_.get();
    if (pages_.empty()) DoClear();
    auto p = std::make_unique<QPainter>(&pages_.back());
    // Unsmoothed lines: the paper's hairlines stay one pixel wide at every size.
    p->setRenderHint(QPainter::Antialiasing, false);
    p->setRenderHint(QPainter::TextAntialiasing, true);
    const QSizeF page = PixelSize();
    if (page.width() > 0 && page.height() > 0)
        p->scale(size_.width() / page.width(), size_.height() / page.height());
    painter_ = std::move(p);
    return painter_.get();
}

void PagePictures::DoClear() {
    endPage();
    if (pages_.empty()) {
        QImage page(size_, QImage::Format_RGB32);
        const QSizeF inches = layout_->pageLayout().paintRect(QPageLayout::Inch).size();
        if (inches.width() > 0) {
            const int perMetre =
                static_cast<int>(std::lround(size_.width() / inches.width() / 0.0254));
            page.setDotsPerMeterX(perMetre);
            page.setDotsPerMeterY(perMetre);
        }
        pages_.push_back(std::move(page));
        texts_.emplace_back();
    }
    pages_.back().fill(Qt::white);
    texts_.back().clear();
}

void PagePictures::DoText(QPointF topLeft, const QString& line) {
    PainterSurface::DoText(topLeft, line);
    texts_.back() << line;
}

void PagePictures::endPage() {
    FlushLines();
    if (!painter_) return;
    painter_->end();
    painter_.reset();
    PainterEnded();
}

bool PagePictures::NewPage() {
    endPage();
    if (pages_.empty()) DoClear();
    QImage next(pages_.back().size(), QImage::Format_RGB32);
    next.setDotsPerMeterX(pages_.back().dotsPerMeterX());
    next.setDotsPerMeterY(pages_.back().dotsPerMeterY());
    next.fill(Qt::white);
    pages_.push_back(std::move(next));
    texts_.emplace_back();
    return true;
}

const std::vector<QImage>& PagePictures::Pages() {
    endPage();
    if (pages_.empty()) DoClear();
    return pages_;
}

// --- RecordingSurface ------------------------------------------------------------------

std::vector<RecordingSurface::Op> RecordingSurface::Ops(Kind kind) const {
    std::vector<Op> r;
    std::copy_if(ops_.begin(), ops_.end(), std::back_inserter(r), [kind](const Op& o) { return o.kind == kind; });
    return r;
}

std::vector<RecordingSurface::Op> RecordingSurface::Texts(const QString& text) const {
    std::vector<Op> r;
    for (const Op& o : ops_)
        if (o.kind == Kind::Text && o.text == text) r.push_back(o);
    return r;
}

QSizeF RecordingSurface::MeasureLine(const QString& line) const {
    const double f = FontSize / 8.0;
    return QSizeF(CharWidth * f * static_cast<double>(line.size()), LineHeight * f);
}

void RecordingSurface::record(Kind kind, QPointF from, QPointF to, const QString& text) {
    ops_.push_back(Op{kind, from, to, text, ForeColor, DrawWidth, DrawStyle, FillStyle, DrawMode, FontSize});
}

void RecordingSurface::DoClear() { record(Kind::Clear, {}, {}); }
void RecordingSurface::DoLine(QPointF from, QPointF to) { record(Kind::Line, from, to); }
void RecordingSurface::DoEllipse(const QRectF& box) { record(Kind::Ellipse, box.topLeft(), box.bottomRight()); }
void RecordingSurface::DoRectangle(const QRectF& box) {
    record(Kind::Rectangle, box.topLeft(), box.bottomRight());
}
void RecordingSurface::DoText(QPointF topLeft, const QString& line) { record(Kind::Text, topLeft, {}, line); }
void RecordingSurface::DoPixel(QPointF at) { record(Kind::Pixel, at, at); }
void RecordingSurface::DoImage(const QRectF& box, const QImage&) {
    record(Kind::Image, box.topLeft(), box.bottomRight());
}

// --- PictureBox --------------------------------------------------------------------------

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    // A change made while painting is shown by that paint; any part not painted now
    // is covered, and painted from the kept image when it comes into view.
    surface_.Changed = [this] {
        if (!painting_) update();
    };
}

bool PictureBox::Covered() const { return isVisible() && visibleRegion().isEmpty(); }

void PictureBox::paintEvent(QPaintEvent* e) {
    if (BeforePaint) {
        painting_ = true;
        BeforePaint(e->region());
        painting_ = false;
    }
    // The parts asked for, each under a clip of its own rectangle: under a clip of a few
    // strips (a picture mostly covered by other windows) the painter takes the slow way,
    // which copies the whole image at every paint.
    const QImage image = surface_.Image();
    QPainter p(this);
    for (const QRect& r : e->region()) {
        p.setClipRect(r);
        p.drawImage(r.topLeft(), image, r);
    }
}

void PictureBox::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    surface_.Resize(size());
    emit Resized();
}

void PictureBox::mousePressEvent(QMouseEvent* e) {
    pressed_ = true;
    emit MouseDown(e->button(), e->buttons(), e->position());
}

void PictureBox::mouseMoveEvent(QMouseEvent* e) { emit MouseMove(e->buttons(), e->position()); }

void PictureBox::mouseReleaseEvent(QMouseEvent* e) {
    const bool click = pressed_ && rect().contains(e->position().toPoint());
    pressed_ = false;
    emit MouseUp(e->button(), e->position());
    if (click) emit Click();
}

void PictureBox::keyPressEvent(QKeyEvent* e) {
    emit KeyPress(e->key());
    QWidget::keyPressEvent(e);
}

}  // namespace forms
