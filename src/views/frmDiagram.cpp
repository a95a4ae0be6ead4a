/*
 * Keeps a picture of the diagram in step with the window's size and overlays a measuring ray that
 * is drawn and erased by inversion. A resize recomputes the centre and repaints the background and
 * the diagram, while Redraw draws only the diagram over what is there. Both put the ray's end back
 * on the centre, which stands for "no ray on the picture". Mouse moves therefore work on the
 * remembered end, and it has to match what is really on the surface.
 */
#include "views/frmDiagram.h"

#include <QCloseEvent>
#include <QMenu>
#include <QVBoxLayout>

#include "dao/Vb.h"
#include "forms/Clipboard.h"
#include "shell/CommandRegistry.h"
#include "shell/WindowUtils.h"
#include "shell/Windows.h"
#include "views/Diagram.h"
#include "views/ViewWindow.h"

namespace {

// Under 200 twips either way the window shows a note instead of the diagram.
constexpr double kSmallestTwips = 200;

// Halves go to the even neighbour: 10.5 gives 10 and 11.5 gives 12.
int whole(double v) { return static_cast<int>(vb::RoundHalfEven(v)); }

}  // namespace

frmDiagram::frmDiagram() : Form(&gDiagramLoaded) {
    setObjectName(QStringLiteral("frmDiagram"));
    setWindowTitle(state::kViewDiagram.caption);
    setProperty("Tag", QStringLiteral("VD"));

    picVectors = new forms::PictureBox(this);
    picVectors->setObjectName(QStringLiteral("picVectors"));
    redraw_.ShownBy(picVectors);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(picVectors);
    resize(520, 440);
    views::OpenInsideArea(this);

    connect(picVectors, &forms::PictureBox::Resized, this, &frmDiagram::Form_Resize);
    connect(picVectors, &forms::PictureBox::MouseDown, this,
            [this](Qt::MouseButton b, Qt::MouseButtons, QPointF at) { picVectors_MouseDown(b, at); });
    connect(picVectors, &forms::PictureBox::MouseMove, this, &frmDiagram::picVectors_MouseMove);
}

void frmDiagram::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    redraw_.Shown();
    // The saved rectangle is that of the MDI frame, which exists once shown in it.
    if (positioned_) return;
    // Set once, so a later show leaves the window where the user has moved it instead of loading
    // the stored place again.
    positioned_ = true;
    shell::LoadFormPosition(this);
}

void frmDiagram::closeEvent(QCloseEvent* e) {
    shell::SaveFormPosition(this);
    QWidget::closeEvent(e);
}

// The ray's end returns to the centre because the repaint below covers the old ray. At 15 twips to
// the pixel the limit of 200 falls between 13 pixels (195) and 14 (210), so 14 by 14 is the
// smallest picture that gets a diagram.
void frmDiagram::Form_Resize() {
    forms::PictureSurface& pic = picVectors->surface();
    centre_ = QPoint(vb::IntDiv(pic.ScaleWidth(), 2), vb::IntDiv(pic.ScaleHeight(), 2));
    rayEnd_ = centre_;
    if (vb::PixelsToTwips(picVectors->width()) >= kSmallestTwips &&
        vb::PixelsToTwips(picVectors->height()) >= kSmallestTwips) {
        views::PaintDiagramBackground(pic);
        views::DrawDiagram(pic);
    } else {
        views::DrawTooSmall(pic, picVectors->size());
    }
}

void frmDiagram::Redraw() {
    // The redraw wipes the ray off the picture; a remembered end would make the next
    // drag invert a line that is no longer there.
    rayEnd_ = centre_;
    // Below the limit nothing is drawn, so the note put there by Form_Resize stays.
    if (vb::PixelsToTwips(picVectors->width()) >= kSmallestTwips &&
        vb::PixelsToTwips(picVectors->height()) >= kSmallestTwips)
        views::DrawDiagram(picVectors->surface());
}

void frmDiagram::AccountState() {
    // A window closed, and not deleted yet, records nothing for the others.
    if (!isLoaded()) return;
    // The same test as in Redraw: state is recorded only at a size at which Redraw would have
    // drawn.
    if (vb::PixelsToTwips(picVectors->width()) >= kSmallestTwips &&
        vb::PixelsToTwips(picVectors->height()) >= kSmallestTwips)
        views::AccountDiagramState(picVectors->surface());
}

void frmDiagram::picVectors_MouseDown(Qt::MouseButton button, QPointF at) {
    if (button != Qt::RightButton) return;
    // The ray must be inverted away before its end is forgotten. The other way round, DrawRay
    // would see no ray and return, and the line would stay on the picture.
    DrawRay();
    rayEnd_ = centre_;
    if (shell::MainWindow* m = shell::Main())
        m->ShowPopup(shell::MainWindow::Popup::Diagram, picVectors->mapToGlobal(at.toPoint()));
}

void frmDiagram::picVectors_MouseMove(Qt::MouseButtons held, QPointF at) {
    if (!(held & Qt::LeftButton)) return;
    // The first call erases the ray at the old end and the second draws it at the new one. On the
    // first move of a fresh ray the end is still the centre, so the first call does nothing.
    // Releasing the button leaves the ray standing.
    DrawRay();
    rayEnd_ = at;
    DrawRay();
}

void frmDiagram::DrawRay() {
    // Rounded the same way each time, so the erasing line covers exactly the pixels of the drawn
    // one.
    const QPoint end(whole(rayEnd_.x()), whole(rayEnd_.y()));
    if (end == centre_) return;
    forms::PictureSurface& pic = picVectors->surface();
    // The surface is shared with the diagram's drawing, so colour, width and style are put back
    // afterwards. The draw mode is not saved: it ends as vbCopyPen whatever it was before.
    const int color = pic.ForeColor, width = pic.DrawWidth, style = pic.DrawStyle;
    pic.DrawMode = forms::vbInvert;
    pic.ForeColor = forms::vbWhite;
    pic.DrawWidth = 1;
    pic.DrawStyle = forms::vbSolid;
    pic.MoveTo(centre_.x(), centre_.y());
    pic.LineTo(end.x(), end.y());
    pic.ForeColor = color;
    pic.DrawWidth = width;
    pic.DrawStyle = style;
    pic.DrawMode = forms::vbCopyPen;
    pic.Refresh();
}

bool frmDiagram::CopyPicture() {
    redraw_.Flush();
    forms::PictureSurface& pic = picVectors->surface();
    // The order matters: the background is removed first and the image is taken before it is
    // painted back, so the clipboard gets the diagram alone. Redraw then restores the window's
    // drawing and forgets the ray, which was wiped too.
    pic.SetPicture(QImage());
    pic.Cls();
    views::DrawDiagram(pic);
    forms::clipboard().SetImage(pic.Image());
    views::PaintDiagramBackground(pic);
    Redraw();
    return true;
}
