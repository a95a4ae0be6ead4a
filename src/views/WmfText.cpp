// WMF: the file's text, from its code page, placed as its writer placed it.

#include <iconv.h>

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>
#include <cstring>

#include "views/WmfDevice.h"

namespace views::metafile {

namespace {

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

}  // namespace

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

}  // namespace views::metafile
