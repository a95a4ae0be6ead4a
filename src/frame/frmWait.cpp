#include "frame/frmWait.h"

#include <QHBoxLayout>
#include <QStyle>
#include <QTimer>
#include <QWindow>

#include "frame/frmList.h"

frmWait::frmWait(QWidget* owner) : Form(nullptr, owner) {
    setObjectName(QStringLiteral("frmWait"));
    setWindowTitle(QString());
    setModal(true);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(style()->standardIcon(QStyle::SP_BrowserReload).pixmap(32, 32));
    lblInfo = new QLabel(QStringLiteral("Пожалуйста подождите, идет обработка данных  ..."), this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    auto* row = new QHBoxLayout(this);
    row->addWidget(Image1);
    row->addWidget(lblInfo, 1);
}

void frmWait::Unload() {
    if (auto* w = forms::existing<frmWait>()) w->close();
}

void frmWait::showEvent(QShowEvent* e) {
    Form::showEvent(e);
    // The merge waits until the event loop has put the window on the screen.
    if (!started_) {
        started_ = true;
        QTimer::singleShot(0, this, &frmWait::run);
    }
}

void frmWait::run() {
    // The merge holds the event loop: start it only once the window can be seen, or the
    // user would look at a frozen picture of the file dialog meanwhile.
    const QWindow* w = windowHandle();
    if ((!w || !w->isExposed()) && ++waits_ < kMaxWaits) {
        QTimer::singleShot(10, this, &frmWait::run);
        return;
    }
    if (QWidget* owner = parentWidget()) owner->repaint();
    repaint();
    if (auto* list = forms::existing<frmList>())
        list->AddDatabase();
    else
        close();
}
