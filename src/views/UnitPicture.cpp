/*
 * Keeps the picture of a unit type in the Picture column of table Type and turns it into something
 * to paint. A picture is read from a file by ReadPictureFile, packed with its kind and path into
 * one byte array for saving, and unpacked again on loading. A linked picture is read from its file
 * anew at each request, with the stored bytes as the fallback. RenderUnitPicture takes both forms
 * of the result, the raster image and the metafile drawing, and prefers the drawing.
 */
#include "views/UnitPicture.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include "dao/Database.h"
#include "dao/Recordset.h"
#include "state/State.h"
#include "views/Metafile.h"

namespace views {

namespace {

const QByteArray kMagic = QByteArrayLiteral("KVPICT1\n");
// Far above any scheme of a unit; keeps a wrong choice from filling the database.
constexpr qint64 kLargestFile = 64LL * 1024 * 1024;

// A metafile's drawing at its own size, on white as the old program showed it.
QImage rasterised(const MetafileDrawing& drawing) {
    if (drawing.isNull()) return {};
    // Each side is held between 1 and 8000 pixels: an empty size still gives a valid image, and a
    // huge one cannot exhaust memory.
    const QSize size = drawing.size().toSize().expandedTo(QSize(1, 1)).boundedTo(QSize(8000, 8000));
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    drawing.draw(p, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

QImage decode(const QByteArray& bytes) {
    // Metafiles are recognised by their content and drawn here; all other bytes go to Qt's image
    // reader. A null result means not a picture, which ReadPictureFile relies on.
    if (MetafileKindOf(bytes) != MetafileKind::None) return rasterised(MetafileDrawing::FromBytes(bytes));
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    return reader.read();
}

// A linked file that can still be read as it was allowed to be linked.
bool readableNow(const QString& path, QByteArray& bytes) { return ReadPictureFile(path, bytes).isEmpty(); }

}  // namespace

QImage UnitPicture::image() const {
    if (kind == Kind::None) return {};
    if (kind == Kind::Linked) {
        QByteArray now;
        // A file that is gone, too large or no longer a picture falls through to the stored bytes.
        if (readableNow(path, now)) return decode(now);
    }
    return decode(bytes);
}

MetafileDrawing UnitPicture::drawing() const {
    if (kind == Kind::None) return {};
    QByteArray now;
    return MetafileDrawing::FromBytes(kind == Kind::Linked && readableNow(path, now) ? now : bytes);
}

QByteArray EncodeUnitPicture(const UnitPicture& picture) {
    if (picture.kind == UnitPicture::Kind::None) return {};
    QByteArray out = kMagic;
    out += picture.kind == UnitPicture::Kind::Linked ? "L\n" : "E\n";
    // The decoder ends the path at the first line feed, so the path may hold none; the bytes come
    // last and may hold any.
    out += picture.path.toUtf8().replace('\n', ' ');
    out += '\n';
    out += picture.bytes;
    return out;
}

UnitPicture DecodeUnitPicture(const QByteArray& stored) {
    UnitPicture p;
    if (stored.isEmpty()) return p;
    // Without the header the whole value is taken as the bytes of an embedded picture.
    if (!stored.startsWith(kMagic)) {
        p.kind = UnitPicture::Kind::Embedded;
        p.bytes = stored;
        return p;
    }
    // The header takes 8 bytes, so for "L" and the path "a.png" kindEnd is 9, pathEnd is 15 and
    // the picture starts at 16.
    const qsizetype kindEnd = stored.indexOf('\n', kMagic.size());
    const qsizetype pathEnd = kindEnd < 0 ? -1 : stored.indexOf('\n', kindEnd + 1);
    if (pathEnd < 0) return p;
    const QByteArray kind = stored.mid(kMagic.size(), kindEnd - kMagic.size());
    p.kind = kind == "L" ? UnitPicture::Kind::Linked : UnitPicture::Kind::Embedded;
    p.path = QString::fromUtf8(stored.mid(kindEnd + 1, pathEnd - kindEnd - 1));
    p.bytes = stored.mid(pathEnd + 1);
    return p;
}

QVariant OpenJobType() {
    if (!rsConfig || rsConfig->Eof() || rsConfig->Bof()) return {};
    return rsConfig->Value("Type");
}

UnitPicture LoadUnitPicture(const QVariant& typeCode) {
    if (!gDB || dao::IsNull(typeCode)) return {};
    return DecodeUnitPicture(gDB->Scalar(QStringLiteral("SELECT Picture FROM Type WHERE Code=?"), {typeCode}).toByteArray());
}

bool SaveUnitPicture(const QVariant& typeCode, const UnitPicture& picture) {
    if (!gDB || dao::IsNull(typeCode)) return false;
    // An UPDATE that matches no row is no error in SQL, so the row is looked for first.
    if (gDB->Scalar(QStringLiteral("SELECT count(*) FROM Type WHERE Code=?"), {typeCode}).toInt() == 0) return false;
    gDB->Execute(QStringLiteral("UPDATE Type SET Picture=? WHERE Code=?"), {EncodeUnitPicture(picture), typeCode});
    return true;
}

// Returns an empty string on success, otherwise the message for the user; `bytes` is changed only
// on success.
QString ReadPictureFile(const QString& path, QByteArray& bytes) {
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) return QStringLiteral("Файл не найден или не является файлом.");
    if (info.size() > kLargestFile) return QStringLiteral("Файл слишком велик для рисунка.");
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("Файл не удаётся прочитать.");
    // One byte over the limit is asked for, so a file that grew after the size check is still
    // caught.
    QByteArray data = f.read(kLargestFile + 1);
    if (data.size() > kLargestFile) return QStringLiteral("Файл слишком велик для рисунка.");
    if (decode(data).isNull()) return QStringLiteral("Формат файла не распознан как рисунок.");
    bytes = std::move(data);
    return {};
}

void RenderUnitPicture(QPainter& painter, const QRectF& target, const QImage& picture,
                       const MetafileDrawing& drawing) {
    if (picture.isNull() || target.isEmpty()) return;
    // A metafile keeps its own proportions, as a bitmap keeps its own.
    QSizeF size = drawing.isNull() ? QSizeF(picture.size()) : drawing.size();
    // A 400 × 200 picture in a 100 × 100 target becomes 100 × 50, centred with 25 free above and
    // below.
    size.scale(target.size(), Qt::KeepAspectRatio);
    const QRectF box(target.center() - QPointF(size.width() / 2, size.height() / 2), size);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (drawing.isNull()) {
        painter.drawImage(box, picture);
    } else {
        // Drawn anew at the size shown: lines and text stay sharp however large the window.
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(box, Qt::white);
        drawing.draw(painter, box);
    }
    painter.restore();
}

}  // namespace views
