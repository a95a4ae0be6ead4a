/*
 * Puts up a small yellow note that greets the user: a frameless tool window clipped to a rounded
 * shape in the lower right of the screen. Showing and unloading both look the note up in the
 * window registry, so a second request works on the one already open. Each resize lays out the
 * children again and renews the clipping mask. Left presses on the note drag it, while clicks on
 * the close image are caught by the event filter, which closes through the main window so that its
 * menu mark stays in step.
 */
#include "frame/frmHelp.h"

#include <QAction>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>
#include <QWindow>

#include "dao/Vb.h"
#include "frame/frmMain.h"
#include "state/State.h"

namespace {

int px(int twips) { return vb::TwipsToPixels(twips); }

// The close image: a small cross in a box.
QPixmap closeImage() {
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setPen(QColor(120, 120, 90));
    g.drawRect(0, 0, 15, 15);
    g.setPen(QPen(QColor(90, 60, 40), 2));
    g.drawLine(4, 4, 11, 11);
    g.drawLine(11, 4, 4, 11);
    return p;
}

}  // namespace

frmHelp::frmHelp(QWidget* owner)
    : Form(&gHelpLoaded, owner, Qt::Tool | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(QStringLiteral("Помощник"));
    // The size is set before the child widgets exist. Qt holds back the resize event of a hidden
    // widget until it is shown, so resizeEvent finds them all made.
    setFixedSize(px(4770), px(3465));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(255, 255, 192));
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(9.75);
    setFont(f);

    Shape1 = new QFrame(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setStyleSheet(QStringLiteral(
        "#Shape1 { border: 1px solid rgb(150, 140, 90); border-radius: 10px; }"));
    lblGreeting = new QLabel(this);
    lblGreeting->setObjectName(QStringLiteral("lblGreeting"));
    lblGreeting->setTextFormat(Qt::PlainText);
    lblGreeting->setWordWrap(true);
    lblGreeting->setText(QStringLiteral("Вас приветствует помощник.\n\n"
                                        "Я буду давать советы по работе с программой.\n\n"
                                        "Желаю удачи!"));
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(closeImage());
    Image1->resize(16, 16);
    Image1->setCursor(Qt::PointingHandCursor);
    Image1->setToolTip(QStringLiteral("Закрыть"));
    Image1->installEventFilter(this);
    // A press on the texts drags the note as well.
    lblGreeting->setAttribute(Qt::WA_TransparentForMouseEvents);
    Shape1->setAttribute(Qt::WA_TransparentForMouseEvents);

    applyShape();
    move(CornerPosition());
}

frmHelp* frmHelp::ShowHelper(QWidget* owner) {
    if (frmHelp* open = forms::existing<frmHelp>()) {
        open->show();
        open->raise();
        return open;
    }
    auto* h = new frmHelp(owner);
    h->show();
    return h;
}

void frmHelp::UnloadHelper() {
    if (frmHelp* open = forms::existing<frmHelp>()) open->close();
}

// Measured on the whole screen, not the area left free by a task bar. Adding the screen's origin
// keeps it right on a second monitor: at x 1920 and width 1920, the right edge is 3840.
QPoint frmHelp::CornerPosition() const {
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect r = s ? s->geometry() : QRect(0, 0, 1024, 768);
    return {r.x() + r.width() - width() - px(60), r.y() + r.height() - height() - px(780)};
}

void frmHelp::applyShape() {
    // A rounded rectangle starting 100 twips inside the top left corner.
    const int inset = 100 / vb::kTwipsPerPixel;
    QPainterPath path;
    path.addRoundedRect(QRectF(inset, inset, width() - inset, height() - inset), 30, 30);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void frmHelp::resizeEvent(QResizeEvent* e) {
    Form::resizeEvent(e);
    Shape1->setGeometry(px(120), px(120), width() - px(165), height() - px(165));
    Image1->move(width() - px(810), px(300));
    lblGreeting->setGeometry(px(420), px(780), width() - px(840), height() - px(1200));
    applyShape();
}

// Without a main window the note closes itself. With one, SetHelper may already have unloaded it,
// so the registry is asked again, by pointer only, before close().
void frmHelp::Image1_Click() {
    // The menu's mark follows; it unloads the note.
    if (frmMain* m = forms::existing<frmMain>())
        m->SetHelper(false);
    if (forms::existing<frmHelp>() == this) close();
}

void frmHelp::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    // The window manager drags it as by a title bar; without one we move it ourselves.
    if (windowHandle() && windowHandle()->startSystemMove()) return;
    dragging_ = true;
    // The grip is kept relative to the window: pressed at (500, 400) with the corner at (450, 380)
    // it is (50, 20), and a move to (510, 400) puts the corner at (460, 380).
    grab_ = e->globalPosition().toPoint() - frameGeometry().topLeft();
}

void frmHelp::mouseMoveEvent(QMouseEvent* e) {
    if (dragging_ && (e->buttons() & Qt::LeftButton)) move(e->globalPosition().toPoint() - grab_);
}

void frmHelp::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) dragging_ = false;
}

bool frmHelp::eventFilter(QObject* watched, QEvent* e) {
    if (watched == Image1 && e->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        Image1_Click();
        return true;
    }
    // The press is swallowed here. Passed on, it would reach the note's own mousePressEvent and
    // start a drag instead of a click.
    if (watched == Image1 && e->type() == QEvent::MouseButtonPress) return true;
    return Form::eventFilter(watched, e);
}
