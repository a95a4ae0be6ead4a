#include "views/Metafile.h"

#include <emf2svg.h>
#include <libwmf/api.h>
#include <libwmf/svg.h>

#include <QtEndian>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace views {

namespace {

quint32 u32(const QByteArray& b, int at) { return qFromLittleEndian<quint32>(b.constData() + at); }
quint16 u16(const QByteArray& b, int at) { return qFromLittleEndian<quint16>(b.constData() + at); }
qint32 i32(const QByteArray& b, int at) { return qFromLittleEndian<qint32>(b.constData() + at); }

QByteArray wmfToSvg(const QByteArray& bytes) {
    wmfAPI* api = nullptr;
    wmfAPI_Options options;
    std::memset(&options, 0, sizeof options);
    options.function = wmf_svg_function;
    // A damaged record is skipped rather than the whole picture lost; nothing is printed.
    const unsigned long flags =
        WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
    if (wmf_api_create(&api, flags, &options) != wmf_E_None) {
        if (api) wmf_api_destroy(api);
        return {};
    }
    // The player reads the bytes in place while it plays them.
    QByteArray data = bytes;
    QByteArray svg;
    wmfD_Rect box;
    if (wmf_mem_open(api, reinterpret_cast<unsigned char*>(data.data()), data.size()) ==
        wmf_E_None) {
        if (wmf_scan(api, 0, &box) == wmf_E_None) {
            wmf_svg_t* out = WMF_SVG_GetData(api);
            out->out = wmf_stream_create(api, nullptr);
            out->Description = const_cast<char*>("Korvanta");
            out->bbox = box;
            unsigned int width = 0, height = 0;
            wmf_display_size(api, &width, &height, 96, 96);
            out->width = width;
            out->height = height;
            if (wmf_play(api, 0, &box) == wmf_E_None) {
                char* text = nullptr;
                unsigned long length = 0;
                // The text belongs to the library's own memory, freed with it.
                wmf_stream_destroy(api, out->out, &text, &length);
                if (text) svg = QByteArray(text, static_cast<qsizetype>(length));
            }
        }
        wmf_mem_close(api);
    }
    wmf_api_destroy(api);
    return svg;
}

QByteArray emfToSvg(const QByteArray& bytes) {
    generatorOptions options;
    std::memset(&options, 0, sizeof options);

    options.nameSpace = const_cast<char*>("svg");
    options.svgDelimiter = true;
    options.emfplus = true;
    QByteArray data = bytes;
    char* out = nullptr;
    size_t length = 0;
    const int ok = emf2svg(data.data(), static_cast<size_t>(data.size()), &out, &length, &options);
    QByteArray svg;
    if (ok && out) svg = QByteArray(out, static_cast<qsizetype>(length));
    std::free(out);
    return svg;
}

}  // namespace

QSize MetafileSize(const QByteArray& bytes) {
    if (MetafileKindOf(bytes) != MetafileKind::Emf) return {};
    // The frame, in hundredths of a millimetre, shown at 96 dpi: the pixel bounds count
    // one short, their right and bottom edges being inclusive.
    const double width = i32(bytes, 32) - i32(bytes, 24), height = i32(bytes, 36) - i32(bytes, 28);
    if (width <= 0 || height <= 0) return {};
    return QSize(static_cast<int>(std::lround(width / 2540.0 * 96.0)),
                 static_cast<int>(std::lround(height / 2540.0 * 96.0)));
}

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

QByteArray MetafileToSvg(const QByteArray& bytes) {
    switch (MetafileKindOf(bytes)) {
        case MetafileKind::Wmf:
            return wmfToSvg(bytes);
        case MetafileKind::Emf:
            return emfToSvg(bytes);
        case MetafileKind::None:
            break;
    }
    return {};
}

}  // namespace views
