// EMF: libemf2svg's SVG drawn by Qt, with what libemf2svg and Qt's SVG get wrong mended.

#include <emf2svg.h>
#include <libwmf/defs.h>  // GDI's pen styles

#include <QFontMetricsF>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <cstdlib>
#include <cstring>

#include "views/MetafilePrivate.h"

namespace views::metafile {

namespace {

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

}  // namespace

std::shared_ptr<const MetafileDrawing::Drawing> convertEmf(const QByteArray& bytes, QSizeF& size) {
    generatorOptions options;
    std::memset(&options, 0, sizeof options);
    // No name prefix: asked for one, libemf2svg leaves it off the closing tags of its
    // clip paths, and the document is not well-formed.
    options.nameSpace = nullptr;
    options.svgDelimiter = true;
    options.emfplus = true;
    QByteArray data = withStandardDashes(withDrawableBitmaps(bytes));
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

}  // namespace views::metafile
