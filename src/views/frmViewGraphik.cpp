/*
 * Collects the rows of the current chart source, builds a new chart from them and puts it in a
 * view that fills the window. The constructor and Follow both go through AddData, so opening the
 * window, another job and a changed choice of runs take the same path. The data last charted stays
 * in data_, which lets a resize refit the run labels without collecting anything again.
 */
#include "views/frmViewGraphik.h"

#include <QChart>
#include <QChartView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "forms/Clipboard.h"
#include "shell/CommandRegistry.h"
#include "shell/Windows.h"
#include "views/Graphik.h"
#include "views/ViewWindow.h"

frmViewGraphik::frmViewGraphik() : Form(&gViewGraphikLoaded) {
    setObjectName(QStringLiteral("frmViewGraphik"));
    setWindowTitle(state::kViewGraphik.caption);
    MSChart1 = new QChartView(this);
    MSChart1->setObjectName(QStringLiteral("MSChart1"));
    MSChart1->setRenderHint(QPainter::Antialiasing);
    // The view reports the right button as a signal in its own coordinates, hence the mapping to
    // global ones; on the bare window mousePressEvent opens the same menu.
    MSChart1->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(MSChart1);
    resize(560, 400);
    views::OpenInsideArea(this);
    connect(MSChart1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popupMenu(MSChart1->mapToGlobal(at)); });

    AddData();
}

void frmViewGraphik::AddData() {
    const views::ChartData data = views::CollectChartData(views::GraphikSource());
    if (!data.hasRows) {
        // data_ is left alone here, so it still describes the chart inside the hidden view.
        MSChart1->hide();
        update();
        return;
    }
    // setChart gives the previous chart back to the caller, so it must be deleted here, and only
    // after the swap, while the view no longer uses it.
    QChart* old = MSChart1->chart();
    data_ = data;
    MSChart1->setChart(views::BuildChart(data, false));
    views::FitRunLabels(MSChart1->chart(), data_, width());
    delete old;
    MSChart1->show();
}

void frmViewGraphik::resizeEvent(QResizeEvent* e) {
    Form::resizeEvent(e);
    // The run numbers are thinned for the width the window has now.
    // The chart fills the window, whose new width it does not have yet.
    if (MSChart1->chart() && data_.hasRows)
        views::FitRunLabels(MSChart1->chart(), data_, e->size().width());
}

void frmViewGraphik::paintEvent(QPaintEvent*) {
    // Seen only while the chart is hidden.
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    const QString text = QStringLiteral("Нет данных");
    const QFontMetrics fm(font());
    p.setPen(Qt::black);
    // drawText takes the baseline, not the top, so the ascent is added: height 400, line height 16
    // and ascent 13 give y = 192 + 13 = 205.
    p.drawText(QPoint((width() - fm.horizontalAdvance(text)) / 2, (height() - fm.height()) / 2 + fm.ascent()), text);
}

void frmViewGraphik::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::RightButton) popupMenu(e->globalPosition().toPoint());
    QWidget::mousePressEvent(e);
}

void frmViewGraphik::popupMenu(QPoint global) {
    if (shell::MainWindow* m = shell::Main()) m->ShowPopup(shell::MainWindow::Popup::Chart, global);
}

bool frmViewGraphik::CopyPicture() {
    // With the chart hidden the clipboard keeps what it had, yet the result is still true.
    if (MSChart1->isVisible()) forms::clipboard().SetImage(MSChart1->grab().toImage());
    return true;
}

void frmViewGraphik::Follow(const frame::Announcement& a) {
    // A window closed, and not deleted yet, shows nothing any more.
    if (!isLoaded()) return;
    if (a.cause == frame::Cause::JobShown || a.cause == frame::Cause::RunsShown) AddData();
}
