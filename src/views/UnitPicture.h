#pragma once

// The picture of a unit type, kept in Type.Picture and so shared by every job of that
// type. It is either embedded (the image file's own bytes) or linked (a file's path,
// with the bytes it had when it was linked, shown should the file go away).
//
// Stored form: "KVPICT1\n", then "E\n" or "L\n", the path (UTF-8) and "\n", then the
// bytes. A field holding bare image bytes (written by another tool) reads as embedded.

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QString>

#include "views/Metafile.h"

class QPainter;

namespace views {

struct UnitPicture {
    enum class Kind { None, Embedded, Linked };
    Kind kind = Kind::None;
    QString path;      // linked: the file
    QByteArray bytes;  // the image file's bytes

    // The picture to show: a linked file as it is now, when it can still be read,
    // else the bytes kept.
    QImage image() const;
    // A metafile's drawing (what image() shows, as vectors); null for other pictures.
    MetafileDrawing drawing() const;
};

QByteArray EncodeUnitPicture(const UnitPicture& picture);
UnitPicture DecodeUnitPicture(const QByteArray& stored);

// Of the unit type with that code; Kind::None when it has none (or no such row).
UnitPicture LoadUnitPicture(const QVariant& typeCode);
// Writes the picture of that unit type; false when there is no such row.
bool SaveUnitPicture(const QVariant& typeCode, const UnitPicture& picture);
// The unit type code of the open job (Null without a job).
QVariant OpenJobType();

// Reads a picture file for linking: a regular, readable file of a sane size in a format
// this program can decode (the image formats of Qt, WMF and EMF). Returns "" and fills `bytes`, or the reason it is refused.
QString ReadPictureFile(const QString& path, QByteArray& bytes);

// The picture scaled to fit `target` with its proportions, centred; nothing without one.
// A metafile's drawing, given, is drawn anew at that size as vectors.
void RenderUnitPicture(QPainter& painter, const QRectF& target, const QImage& picture,
                       const MetafileDrawing& drawing = {});

}  // namespace views
