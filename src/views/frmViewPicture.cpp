#include "views/frmViewPicture.h"

#include <QBuffer>
#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "forms/Clipboard.h"
#include "forms/Dialogs.h"
#include "forms/MsgBox.h"
#include "shell/CommandRegistry.h"
#include "shell/Windows.h"
#include "state/Job.h"
#include "views/UnitPicture.h"
#include "views/ViewWindow.h"

namespace {

const QString kOpenTitle = QStringLiteral("Открытие рисунка");
const QString kFilter = QStringLiteral(
    "Все файлы рисунков|*.bmp;*.dib;*.jpg;*.jpeg;*.gif;*.wmf;*.emf|Точечные рисунки (*.bmp;*.dib)|*.bmp|"
    "Формат JPEG (*.jpg;*.jpeg)|*.jpg;*.jpeg|Формат GIF (*.gif)|*.gif|Метафайлы (*.wmf;*.emf)|*.wmf;*.emf|"
    "Все файлы (*.*)|*.*");

}  // namespace

frmViewPicture::frmViewPicture() : Form(&gViewPictureLoaded) {
    setObjectName(QStringLiteral("frmViewPicture"));
    setWindowTitle(QStringLiteral("Схема агрегата"));
    OLE1 = new QWidget(this);
    OLE1->setObjectName(QStringLiteral("OLE1"));
    OLE1->setAutoFillBackground(true);
    OLE1->setBackgroundRole(QPalette::Base);
    OLE1->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(OLE1);
    resize(480, 360);
    views::OpenInsideArea(this);

    frame::SetInitHook(frame::InitOrder::ViewPicture, &gViewPictureLoaded, [this] { Init(); });
    Init();
}

frmViewPicture::~frmViewPicture() {
    if (!gViewPictureLoaded) frame::ClearInitHook(frame::InitOrder::ViewPicture);
}

bool frmViewPicture::eventFilter(QObject* watched, QEvent* e) {
    if (watched == OLE1 && e->type() == QEvent::Paint) {
        QPainter p(OLE1);
        views::RenderUnitPicture(p, OLE1->rect(), image_);
        return true;
    }
    return QWidget::eventFilter(watched, e);
}

void frmViewPicture::Init() {
    image_ = views::LoadUnitPicture(views::OpenJobType()).image();
    OLE1->update();
}

void frmViewPicture::OpenPicture() {
    const QString path = forms::ShowOpen(kOpenTitle, kFilter, QString());
    // A cancelled dialog leaves the picture as it was.
    if (path.isEmpty()) return;
    views::UnitPicture picture;
    const QString refused = views::ReadPictureFile(path, picture.bytes);
    if (!refused.isEmpty()) {
        forms::MsgBox(QStringLiteral("Рисунок не может быть открыт:\r\n%1\r\n%2").arg(path, refused),
                      forms::vbExclamation, kOpenTitle);
        return;
    }
    picture.kind = views::UnitPicture::Kind::Linked;
    picture.path = path;
    if (views::SaveUnitPicture(views::OpenJobType(), picture)) Init();
}

void frmViewPicture::PastePicture() {
    // The main window offers Paste to the picture whenever it is open; it changes only
    // when the picture is what the user is working in.
    shell::MainWindow* m = shell::Main();
    if (!m || m->CurrentChild() != this) return;
    const QImage pasted = forms::clipboard().GetImage();
    if (pasted.isNull()) return;
    views::UnitPicture picture;
    picture.kind = views::UnitPicture::Kind::Embedded;
    QBuffer buffer(&picture.bytes);
    buffer.open(QIODevice::WriteOnly);
    pasted.save(&buffer, "PNG");
    if (views::SaveUnitPicture(views::OpenJobType(), picture)) Init();
}

void frmViewPicture::CopyPicture() {
    if (!image_.isNull()) forms::clipboard().SetImage(image_);
}
