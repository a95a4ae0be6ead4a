/*
 * Shows the picture stored for the open job's unit type, painting it on the child widget OLE1
 * through an event filter. Opening a file and pasting both store the new picture first and call
 * Init only when that succeeded, so the window is filled from the stored picture and not from the
 * dialog's result. Init keeps a bitmap in image_ and a vector drawing in drawing_, and the filter
 * passes both to the renderer. Follow runs Init again when another job is shown.
 */
#include "views/frmViewPicture.h"

#include <QBuffer>
#include <QEvent>
#include <QFileInfo>
#include <QUrl>
#include <QPainter>
#include <QVBoxLayout>

#include "forms/Clipboard.h"
#include "forms/Dialogs.h"
#include "forms/UserInteraction.h"
#include "forms/MsgBox.h"
#include "shell/CommandRegistry.h"
#include "shell/Windows.h"
#include "views/UnitPicture.h"
#include "views/ViewWindow.h"

namespace {

const QString kOpenTitle = QStringLiteral("Открытие рисунка");
// Captions and patterns alternate between the bars. ShowOpen takes the text in this form, while
// the paste dialog gets it through qtFilter.
const QString kFilter = QStringLiteral(
    "Все файлы рисунков|*.bmp;*.dib;*.jpg;*.jpeg;*.gif;*.wmf;*.emf|Точечные рисунки (*.bmp;*.dib)|*.bmp|"
    "Формат JPEG (*.jpg;*.jpeg)|*.jpg;*.jpeg|Формат GIF (*.gif)|*.gif|Метафайлы (*.wmf;*.emf)|*.wmf;*.emf|"
    "Все файлы (*.*)|*.*");

// A file the clipboard names (a path, or a file's address as a file manager copies it).
QString fileOnClipboard() {
    const std::optional<QString> text = forms::clipboard().GetText();
    if (!text) return {};
    // When several files were copied, one to a line, only the first is considered.
    const QString first = text->section(QLatin1Char('\n'), 0, 0).trimmed();
    const QUrl url(first);
    const QString path = url.isLocalFile() ? url.toLocalFile() : first;
    // Ordinary text on the clipboard must not be offered as a file, so a relative path or one that
    // names no existing file gives an empty string.
    return !path.isEmpty() && QFileInfo(path).isAbsolute() && QFileInfo(path).isFile() ? path : QString();
}

void refuseFile(const QString& path, const QString& why, const QString& title) {
    forms::MsgBox(QStringLiteral("Рисунок не может быть открыт:\r\n%1\r\n%2").arg(path, why), forms::vbExclamation,
                  title);
}

// Links the picture file for the open job's unit type; false when it is refused.
bool linkFile(const QString& path, const QString& title) {
    views::UnitPicture picture;
    // The returned text is the reason for refusal, and an empty one means that the file was
    // accepted.
    const QString refused = views::ReadPictureFile(path, picture.bytes);
    if (!refused.isEmpty()) {
        refuseFile(path, refused, title);
        return false;
    }
    picture.kind = views::UnitPicture::Kind::Linked;
    picture.path = path;
    return views::SaveUnitPicture(views::OpenJobType(), picture);
}

}  // namespace

frmViewPicture::frmViewPicture() : Form(&gViewPictureLoaded) {
    setObjectName(QStringLiteral("frmViewPicture"));
    setWindowTitle(state::kViewPicture.caption);
    OLE1 = new QWidget(this);
    OLE1->setObjectName(QStringLiteral("OLE1"));
    // Qt fills the background before it delivers the paint event, so the fill stays even though
    // eventFilter keeps that event from the widget.
    OLE1->setAutoFillBackground(true);
    OLE1->setBackgroundRole(QPalette::Base);
    OLE1->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(OLE1);
    resize(480, 360);
    views::OpenInsideArea(this);

    Init();
}

bool frmViewPicture::eventFilter(QObject* watched, QEvent* e) {
    if (watched == OLE1 && e->type() == QEvent::Paint) {
        // Painting on OLE1 from here is allowed only because its own paint event is being handled.
        // Returning true then ends the event.
        QPainter p(OLE1);
        views::RenderUnitPicture(p, OLE1->rect(), image_, drawing_);
        return true;
    }
    return QWidget::eventFilter(watched, e);
}

void frmViewPicture::Init() {
    const views::UnitPicture picture = views::LoadUnitPicture(views::OpenJobType());
    image_ = picture.image();
    // Without an image the drawing is reset as well, so that a metafile of the previous job does
    // not linger.
    drawing_ = image_.isNull() ? views::MetafileDrawing() : picture.drawing();
    OLE1->update();
}

void frmViewPicture::OpenPicture() {
    const QString path = forms::ShowOpen(kOpenTitle, kFilter, QString());
    // A cancelled dialog leaves the picture as it was.
    if (path.isEmpty()) return;
    if (linkFile(path, kOpenTitle)) Init();
}

void frmViewPicture::PastePicture() {
    // Paste reaches the picture whenever its window is open: the user chooses in the
    // paste-special dialog whether the clipboard's picture is embedded or a file linked.
    if (dao::IsNull(views::OpenJobType())) return;
    // Read once before the dialog, so the size described to the user and the image embedded
    // afterwards are the same, whatever happens to the clipboard meanwhile.
    const QImage pasted = forms::clipboard().GetImage();
    forms::PasteSpecialRequest request;
    request.title = QStringLiteral("Специальная вставка");
    if (!pasted.isNull())
        request.source = QStringLiteral("рисунок %1 × %2 точек").arg(pasted.width()).arg(pasted.height());
    request.linkFile = fileOnClipboard();
    request.filter = forms::qtFilter(kFilter);
    const forms::PasteSpecialChoice choice = forms::interaction().pasteSpecial(request);
    if (choice.kind == forms::PasteSpecialChoice::Link) {
        if (linkFile(choice.file, request.title)) Init();
        return;
    }
    // Choosing to embed when the clipboard held no image ends like a cancelled dialog, with the
    // stored picture unchanged.
    if (choice.kind != forms::PasteSpecialChoice::Embed || pasted.isNull()) return;
    views::UnitPicture picture;
    picture.kind = views::UnitPicture::Kind::Embedded;
    // The buffer writes straight into picture.bytes, so the picture is complete for saving once
    // the PNG is encoded. PNG is lossless and keeps the pasted pixels.
    QBuffer buffer(&picture.bytes);
    buffer.open(QIODevice::WriteOnly);
    pasted.save(&buffer, "PNG");
    if (views::SaveUnitPicture(views::OpenJobType(), picture)) Init();
}

bool frmViewPicture::CopyPicture() {
    // The bitmap is copied even when the window draws a metafile as vectors. With no picture the
    // clipboard is left untouched, and the result is true all the same.
    if (!image_.isNull()) forms::clipboard().SetImage(image_);
    return true;
}

void frmViewPicture::Follow(const frame::Announcement& a) {
    // A window closed, and not deleted yet, shows nothing any more.
    if (!isLoaded()) return;
    if (a.cause == frame::Cause::JobShown) Init();
}
