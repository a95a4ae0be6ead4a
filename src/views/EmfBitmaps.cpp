// EMF: the bitmaps libemf2svg cannot draw, made drawable before it sees them.
//
// libemf2svg draws an uncompressed DIB of at most 4096 pixels a side and gives up the
// whole picture at any other: a compressed one (the office suite writes the mask of a
// picture with transparency in RLE8), a larger one, one shorter than its header says.
// Such a bitmap is decoded here and written back uncompressed, 32 bits a pixel; one
// that cannot be decoded is left out, and the rest of the picture stays.

#include <QImage>
#include <optional>
#include <vector>

#include "views/MetafilePrivate.h"

namespace views::metafile {

namespace {

constexpr quint32 kHeader = 1, kEof = 14;
constexpr quint32 kSrcCopy = 0x00CC0020, kSrcPaint = 0x00EE0086, kSrcAnd = 0x008800C6;
constexpr qint64 kLargestSide = 4096;  // libemf2svg's
// However small the records that describe them, the bitmaps a file makes us decode hold
// no more pixels together than Qt allows one picture.
constexpr qint64 kDecodedPixels = 1LL << 26;

// Where a record keeps its bitmap: the length of its fixed part, the four fields that
// place the DIB (header offset and size, pixels offset and size), its colour usage and
// its raster operation (-1: none).
struct Layout {
    quint32 type;
    int fixed;
    int fields;
    int usage;
    int rop;
};
constexpr Layout kLayouts[] = {
    {76, 100, 84, 80, 40},   // EMR_BITBLT
    {77, 108, 84, 80, 40},   // EMR_STRETCHBLT
    {81, 80, 48, 64, 68},    // EMR_STRETCHDIBITS
    {114, 108, 84, 80, -1},  // EMR_ALPHABLEND
    {93, 32, 16, 12, -1},    // EMR_CREATEMONOBRUSH
    {94, 32, 16, 12, -1},    // EMR_CREATEDIBPATTERNBRUSHPT
};

struct BitmapRecord {
    const Layout* layout = nullptr;
    QByteArray record;
    QByteArray dib;  // the header and colours, then the pixels
    qint64 bitsAt = 0;

    quint32 rop() const { return layout->rop < 0 ? 0 : u32(record, layout->rop); }
    quint32 compression() const { return u32(dib, 16); }
};

enum class Found { None, Bitmap, Broken };

// The record's bitmap; Broken when the record says it has one that is not within it.
Found bitmapOf(const QByteArray& record, BitmapRecord& r) {
    const quint32 type = u32(record, 0);
    for (const Layout& l : kLayouts) {
        if (l.type != type) continue;
        if (record.size() < l.fixed) return Found::Broken;
        const qint64 offBmi = u32(record, l.fields), cbBmi = u32(record, l.fields + 4),
                     offBits = u32(record, l.fields + 8), cbBits = u32(record, l.fields + 12);
        if (cbBits == 0 && type == 76) return Found::None;  // a fill with the brush
        if (cbBmi < 40 || offBmi + cbBmi > record.size() || offBits + cbBits > record.size() ||
            u32(record, static_cast<int>(offBmi)) < 40)
            return Found::Broken;
        r.layout = &l;
        r.record = record;
        r.dib = record.mid(offBmi, cbBmi) + record.mid(offBits, cbBits);
        r.bitsAt = cbBmi;
        return Found::Bitmap;
    }
    return Found::None;
}

// What libemf2svg draws right: JPEG and PNG, which it hands on, and an uncompressed DIB
// with the plain header, whole, of a size it takes.
bool drawableAsIs(const BitmapRecord& r) {
    const quint32 compression = r.compression();
    if (compression == 4 || compression == 5) return true;
    if (compression != 0 || u32(r.dib, 0) != 40) return false;
    const qint64 width = i32(r.dib, 4), height = std::abs(static_cast<qint64>(i32(r.dib, 8)));
    const int bits = u16(r.dib, 14);
    if (width <= 0 || height == 0 || width > kLargestSide || height > kLargestSide) return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
    const qint64 stride = (width * bits + 31) / 32 * 4;
    if (r.dib.size() - r.bitsAt < stride * height) return false;
    const qint64 colours = bits > 8 ? 0 : (u32(r.dib, 32) ? u32(r.dib, 32) : 1LL << bits);
    return 40 + 4 * colours <= r.bitsAt;
}

QImage decoded(const BitmapRecord& r, qint64& budget) {
    const QImage image = dibImage(r.dib, r.bitsAt, nullptr, budget);
    budget -= static_cast<qint64>(image.width()) * image.height();
    return image;
}

// The record with `image` for its bitmap, 32 bits a pixel, at most as large as
// libemf2svg takes; its rows run as the old bitmap's did.
QByteArray withImage(const BitmapRecord& r, QImage image, std::optional<quint32> rop) {
    if (image.width() > kLargestSide || image.height() > kLargestSide)
        image = image.scaled(QSize(kLargestSide, kLargestSide), Qt::KeepAspectRatio,
                             Qt::SmoothTransformation);
    image = image.convertToFormat(QImage::Format_ARGB32);
    const Layout& l = *r.layout;
    const int width = image.width(), height = image.height();
    const bool topDown = r.compression() != 4 && r.compression() != 5 && i32(r.dib, 8) < 0;
    QByteArray out = r.record.left(l.fixed);
    QByteArray header(40, '\0');
    qToLittleEndian<quint32>(40, header.data());
    qToLittleEndian<qint32>(width, header.data() + 4);
    qToLittleEndian<qint32>(topDown ? -height : height, header.data() + 8);
    qToLittleEndian<quint16>(1, header.data() + 12);
    qToLittleEndian<quint16>(32, header.data() + 14);
    qToLittleEndian<quint32>(static_cast<quint32>(4 * width * height), header.data() + 20);
    out += header;
    out.reserve(out.size() + 4LL * width * height);
    // Qt's ARGB32 lies in memory as the DIB's blue, green, red and alpha bytes.
    for (int row = 0; row < height; ++row)
        out.append(
            reinterpret_cast<const char*>(image.constScanLine(topDown ? row : height - 1 - row)),
            4 * width);
    char* d = out.data();
    qToLittleEndian<quint32>(static_cast<quint32>(out.size()), d + 4);
    qToLittleEndian<quint32>(static_cast<quint32>(l.fixed), d + l.fields);
    qToLittleEndian<quint32>(40, d + l.fields + 4);
    qToLittleEndian<quint32>(static_cast<quint32>(l.fixed + 40), d + l.fields + 8);
    qToLittleEndian<quint32>(static_cast<quint32>(4 * width * height), d + l.fields + 12);
    qToLittleEndian<quint32>(0, d + l.usage);  // colours are colours, not palette entries
    if (rop && l.rop >= 0) qToLittleEndian<quint32>(*rop, d + l.rop);
    return out;
}

// The office suite's picture with transparency (see withMaskForOpacity) as one picture,
// or nothing when the two records are no such pair.
std::optional<QImage> maskedPicture(const BitmapRecord& mask, const BitmapRecord& picture,
                                    qint64& budget) {
    if (mask.layout->type != 81 || picture.layout->type != 81) return std::nullopt;
    const bool orFirst = mask.rop() == kSrcPaint && picture.rop() == kSrcAnd;
    const bool andFirst = mask.rop() == kSrcAnd && picture.rop() == kSrcPaint;
    if (!orFirst && !andFirst) return std::nullopt;
    // The same destination and source, from xDest to cySrc and cxDest, cyDest.
    if (mask.record.mid(24, 24) != picture.record.mid(24, 24) ||
        mask.record.mid(72, 8) != picture.record.mid(72, 8))
        return std::nullopt;
    const QImage m = decoded(mask, budget);
    QImage both = withMaskForOpacity(m, decoded(picture, budget), orFirst);
    if (both.isNull()) return std::nullopt;
    return both;
}

}  // namespace

QByteArray withDrawableBitmaps(const QByteArray& emf) {
    std::vector<QByteArray> records;
    qint64 budget = kDecodedPixels;
    bool changed = false;
    std::optional<BitmapRecord> held;  // a bitmap record that may be a mask
    const auto keep = [&](QByteArray record) { records.push_back(std::move(record)); };
    const auto release = [&] {
        if (!held) return;
        BitmapRecord r = *std::move(held);
        held.reset();
        if (drawableAsIs(r)) {
            keep(std::move(r.record));
            return;
        }
        changed = true;
        const QImage image = decoded(r, budget);
        if (!image.isNull()) keep(withImage(r, image, std::nullopt));
    };
    qint64 at = 0;
    bool ended = false;
    while (at + 8 <= emf.size() && !ended) {
        const quint32 type = u32(emf, static_cast<int>(at)),
                      length = u32(emf, static_cast<int>(at) + 4);
        if (length < 8 || length % 4 != 0 || at + length > emf.size()) break;
        const QByteArray record = emf.mid(at, length);
        at += length;
        ended = type == kEof;
        BitmapRecord r;
        switch (bitmapOf(record, r)) {
            case Found::None:
                release();
                keep(record);
                continue;
            case Found::Broken:
                release();
                changed = true;
                continue;
            case Found::Bitmap:
                break;
        }
        if (held) {
            if (std::optional<QImage> both = maskedPicture(*held, r, budget)) {
                held.reset();
                changed = true;
                keep(withImage(r, *both, kSrcCopy));
                continue;
            }
            release();
        }
        held = std::move(r);
    }
    release();
    if (!changed || records.empty() || u32(records.front(), 0) != kHeader ||
        records.front().size() < 56)
        return emf;
    QByteArray out;
    qint64 total = 0;
    for (const QByteArray& record : records) total += record.size();
    out.reserve(total);
    for (const QByteArray& record : records) out += record;
    qToLittleEndian<quint32>(static_cast<quint32>(out.size()), out.data() + 48);
    qToLittleEndian<quint32>(static_cast<quint32>(records.size()), out.data() + 52);
    return out;
}

}  // namespace views::metafile
