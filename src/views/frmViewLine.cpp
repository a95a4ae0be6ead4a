/*
 * Draws the shaft line into a picture box for the angle set on the scroll bar. Resizing and
 * scrolling call Redraw directly, while announced changes go through redraw_, whose callback is
 * Redraw too. Redraw stores in drawnFrom_ the source it drew from, and Follow compares against it
 * to avoid drawing the same picture again. The layout and anchor menus are refreshed separately by
 * CheckMenus.
 */
#include "views/frmViewLine.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "dao/Vb.h"
#include "forms/Clipboard.h"
#include "forms/MsgBox.h"
#include "shell/CommandRegistry.h"
#include "shell/WindowUtils.h"
#include "shell/Windows.h"
#include "views/ShaftLine.h"
#include "views/ViewWindow.h"

namespace {

// Under 2500 twips either way the window shows a note instead of the drawing.
constexpr double kSmallestTwips = 2500;


}  // namespace

frmViewLine::frmViewLine() : Form(&gViewLineLoaded) {
    setObjectName(QStringLiteral("frmViewLine"));
    setWindowTitle(state::kViewLine.caption);
    setProperty("Tag", QStringLiteral("VL"));

    pctViewLine = new forms::PictureBox(this);
    pctViewLine->setObjectName(QStringLiteral("pctViewLine"));
    redraw_.ShownBy(pctViewLine);
    HScroll = new QScrollBar(Qt::Horizontal, this);
    HScroll->setObjectName(QStringLiteral("HScroll"));
    HScroll->setToolTip(QStringLiteral("Изменение проекции"));
    // 360 is in the range only so that a step past 359 reaches a value that HScroll_Change can
    // turn into 0.
    HScroll->setRange(0, 360);
    HScroll->setSingleStep(1);
    HScroll->setPageStep(10);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pctViewLine, 1);
    layout->addWidget(HScroll);
    resize(560, 480);
    views::OpenInsideArea(this);

    connect(pctViewLine, &forms::PictureBox::Resized, this, &frmViewLine::Form_Resize);
    connect(HScroll, &QScrollBar::valueChanged, this, &frmViewLine::HScroll_Change);
    connect(pctViewLine, &forms::PictureBox::MouseDown, this, [this](Qt::MouseButton b, Qt::MouseButtons, QPointF at) {
        if (b != Qt::RightButton) return;
        if (shell::MainWindow* m = shell::Main())
            m->ShowPopup(shell::MainWindow::Popup::ShaftLine, pctViewLine->mapToGlobal(at.toPoint()));
    });

    InitData();
}

void frmViewLine::Follow(const frame::Announcement& a) {
    // A window closed, and not deleted yet, shows nothing any more.
    if (!isLoaded()) return;
    using frame::Cause;
    // The first three causes also re-read the menus, Vectors and RunsShown concern the drawing
    // alone, and a paste matters only if it wrote the Vectors table.
    switch (a.cause) {
    case Cause::JobShown:
    case Cause::Forecast:
    case Cause::ForecastStep: CheckMenus(); break;
    case Cause::Vectors:
    case Cause::RunsShown: break;
    case Cause::Pasted:
        if (!a.Wrote(QStringLiteral("Vectors"))) return;
        break;
    default: return;
    }
    // Another job shown is drawn anew; a change that leaves what the line is drawn
    // from as it was (a run after the first, the forecast's later runs) leaves the
    // picture as it is.
    if (a.cause != Cause::JobShown && !redraw_.Pending() && views::ShaftLineSource() == drawnFrom_)
        return;
    // Also reached without comparing sources while a redraw is pending, because drawnFrom_ is
    // renewed only when Redraw runs.
    redraw_.Ask();
}

void frmViewLine::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    redraw_.Shown();
    // The saved position is applied on the first show only, so hiding and showing the window again
    // leaves it where the user put it.
    if (positioned_) return;
    positioned_ = true;
    shell::LoadFormPosition(this);
}

void frmViewLine::closeEvent(QCloseEvent* e) {
    shell::SaveFormPosition(this);
    QWidget::closeEvent(e);
}

void frmViewLine::InitData() {
    CheckMenus();
    Redraw();
}

void frmViewLine::CheckMenus() {
    if (shell::MainWindow* m = shell::Main()) {
        m->ResetShaftLineMenu();
        // Without a current config record or a matching type the menus stay as ResetShaftLineMenu
        // left them.
        if (rsConfig && rsType && !rsConfig->Eof() && !rsConfig->Bof()) {
            rsType->FindFirst(QStringLiteral("Code=?"), {rsConfig->Value("Type")});
            if (!rsType->NoMatch()) {
                const int pz = rsType->Value("PZ").toInt();
                // Any nonzero Direction counts as 1, so a stored -1 is passed on as 1.
                const int direction = rsType->Value("Direction").toInt() != 0 ? 1 : 0;
                m->CheckShaftLineMenu(pz, direction);
            }
        }
    }
}

bool frmViewLine::bigEnough() const {
    // The whole window is measured, scroll bar included. At 15 twips to the pixel the limit falls
    // between 166 pixels (2490) and 167 (2505).
    return vb::PixelsToTwips(width()) >= kSmallestTwips && vb::PixelsToTwips(height()) >= kSmallestTwips;
}

void frmViewLine::Form_Resize() {
    forms::PictureSurface& pic = pctViewLine->surface();
    if (bigEnough()) {
        // The background has to come first, since Redraw draws over whatever the surface holds.
        views::PaintDiagramBackground(pic);
        Redraw();
        return;
    }
    views::DrawTooSmall(pic, size());
}

void frmViewLine::HScroll_Change(int value) {
    if (value == 360) {
        // Changing the value emits valueChanged again, and that nested call draws angle 0; going
        // on here would draw a second time.
        HScroll->setValue(0);
        return;
    }
    Redraw();
}

void frmViewLine::Redraw() {
    // In a window that is too small drawnFrom_ is not renewed either, so it keeps describing the
    // last real drawing.
    if (!bigEnough()) return;
    drawnFrom_ = views::ShaftLineSource();
    const views::ShaftLineResult r = views::DrawShaftLine(pctViewLine->surface(), HScroll->value());
    // Only the latest warned job is remembered: going from job 5 to job 6, both without geometry,
    // and back to 5 warns three times.
    if (r != views::ShaftLineResult::NoGeometry || warnedKey_ == gKey) return;
    // Said once for the job, and not from inside the drawing: a message box there
    // would let further redraws run under it.
    warnedKey_ = gKey;
    // With the window as context object, the message is dropped if the window is destroyed before
    // the timer fires.
    QTimer::singleShot(0, this, [] {
        forms::MsgBox(QStringLiteral("Нет данных геометрии подшипников"), forms::vbExclamation,
                      QStringLiteral("Внимание"));
    });
}

bool frmViewLine::CopyPicture() {
    redraw_.Flush();
    forms::PictureSurface& pic = pctViewLine->surface();
    // The picture is emptied so that the copy holds the line without the background. DrawShaftLine
    // is called directly because Redraw would refuse in a small window.
    pic.SetPicture(QImage());
    views::DrawShaftLine(pic, HScroll->value());
    forms::clipboard().SetImage(pic.Image());
    // Must follow the copying above, or the background would get into the clipboard image.
    views::PaintDiagramBackground(pic);
    Redraw();
    return true;
}
