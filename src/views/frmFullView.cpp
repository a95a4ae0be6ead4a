/*
 * Paints the diagram in a borderless window laid over the primary screen's available area. A
 * resize paints the background and then the diagram, while a later Redraw draws the diagram alone
 * over what is there.
 */
#include "views/frmFullView.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include "views/Diagram.h"
#include "views/ViewWindow.h"

frmFullView::frmFullView() : Form(nullptr) {
    setObjectName(QStringLiteral("frmFullView"));
    setWindowTitle(QStringLiteral("Полный экран"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);

    picVectors = new forms::PictureBox(this);
    picVectors->setObjectName(QStringLiteral("picVectors"));
    redraw_.ShownBy(picVectors);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(picVectors);
    // Focus given to the window passes to the picture, whose KeyPress signal is what brings Esc to
    // the handler below.
    setFocusProxy(picVectors);

    connect(picVectors, &forms::PictureBox::Resized, this, &frmFullView::Form_Resize);
    connect(picVectors, &forms::PictureBox::Click, this, &QWidget::close);
    connect(picVectors, &forms::PictureBox::KeyPress, this, [this](int key) {
        if (key == Qt::Key_Escape) close();
    });
}

frmFullView* frmFullView::ShowFull() {
    frmFullView* w = forms::instance<frmFullView>();
    // Without a window manager "maximised" means nothing: the screen's area is set too.
    if (const QScreen* s = QGuiApplication::primaryScreen()) w->setGeometry(s->availableGeometry());
    // The geometry is set before this call, so the window has the screen's size even where
    // maximising has no effect.
    w->showMaximized();
    w->raise();
    w->activateWindow();
    w->picVectors->setFocus();
    return w;
}

void frmFullView::Form_Resize() {
    // The background must come first, or it would cover the diagram.
    views::PaintDiagramBackground(picVectors->surface());
    views::DrawDiagram(picVectors->surface());
}

void frmFullView::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    redraw_.Shown();
}

void frmFullView::Redraw() { views::DrawDiagram(picVectors->surface()); }
