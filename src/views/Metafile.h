#pragma once

// Windows metafiles (WMF, EMF) in the unit picture: turned into SVG, by libwmf and
// libemf2svg, so that Qt's SVG renderer draws them as vectors at any size.

#include <QByteArray>
#include <QSize>

namespace views {

enum class MetafileKind { None, Wmf, Emf };

// What the bytes of a picture file are, by their own header (not by the file's name).
MetafileKind MetafileKindOf(const QByteArray& bytes);

// The size a metafile gives itself in pixels, where its SVG does not say it right (an
// EMF); empty to take the SVG's own.
QSize MetafileSize(const QByteArray& bytes);

// The drawing as an SVG document; empty when the bytes are no metafile or cannot be
// drawn.
QByteArray MetafileToSvg(const QByteArray& bytes);

}  // namespace views
