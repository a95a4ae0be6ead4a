/*
 * Lays a report out into pages once, then draws one page at a time into an image shown in a scroll
 * area. The constructor fixes the paper, page setup, clock and page plan, and each later drawing
 * reuses them. Toolbar actions, keys and the zoom list change page_ or zoom_ and end in refresh(),
 * which gets its image from PageImage and brings the label and buttons into line. Page numbers are
 * 1-based in the interface and become 0-based just for the index into plan_.
 */
#include "print/frmReportPreview.h"

#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>

#include "forms/Printer.h"

namespace {

// With 1440 twips to the inch, 96 dpi makes a pixel 15 twips at 100 %.
constexpr double kScreenDpi = 96.0;
const int kZoomSteps[] = {50, 75, 100, 150, 200};

}  // namespace

frmReportPreview::frmReportPreview(print::ReportDesign design, print::ReportData data,
                                   QWidget* owner)
    : Form(nullptr, owner), design_(std::move(design)), data_(std::move(data)) {
    setObjectName(QStringLiteral("frmReportPreview"));
    setWindowTitle(QStringLiteral("Предварительный просмотр"));
    setWindowFlags(Qt::Dialog | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    // Each step needs the one before: the paper gives the setup, and the setup's body gives the
    // page plan. The parameters have been moved from, so the members are read here. ShowPage and
    // PageImage clamp to 1..PageCount(), which relies on a plan of at least one page.
    paper_ = print::PaperFor(design_, print::PaperTwips(forms::printer()));
    setup_ = print::PageSetupFor(design_, paper_);
    // Both passes over the same clock: "%T" is one time on every page.
    now_ = QDateTime::currentDateTime();
    plan_ = print::Paginate(design_, static_cast<int>(data_.rows.size()), setup_.body);

    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("Toolbar"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const auto action = [&](const char* name, const QString& text, const QString& tip) {
        QAction* a = bar->addAction(text);
        a->setObjectName(QLatin1String(name));
        a->setToolTip(tip);
        return a;
    };
    cmdPrint = action("cmdPrint", QStringLiteral("Печать"), QStringLiteral("Печать всех листов"));
    bar->addSeparator();
    cmdFirst = action("cmdFirst", QStringLiteral("|◀"), QStringLiteral("Первый лист"));
    cmdPrevious = action("cmdPrevious", QStringLiteral("◀"), QStringLiteral("Предыдущий лист"));
    lblPage = new QLabel(bar);
    lblPage->setObjectName(QStringLiteral("lblPage"));
    lblPage->setContentsMargins(8, 0, 8, 0);
    bar->addWidget(lblPage);
    cmdNext = action("cmdNext", QStringLiteral("▶"), QStringLiteral("Следующий лист"));
    cmdLast = action("cmdLast", QStringLiteral("▶|"), QStringLiteral("Последний лист"));
    bar->addSeparator();
    cmbZoom = new QComboBox(bar);
    cmbZoom->setObjectName(QStringLiteral("cmbZoom"));
    cmbZoom->addItem(QStringLiteral("Вся страница"));
    cmbZoom->addItem(QStringLiteral("По ширине"));
    // The percent is stored as item data, which the two fitted entries above lack; zoomChosen and
    // SetZoom work by it. findData(100) gives index 4, matching the initial zoom_.
    for (int z : kZoomSteps) cmbZoom->addItem(QStringLiteral("%1%").arg(z), z);
    cmbZoom->setCurrentIndex(cmbZoom->findData(100));
    cmbZoom->setToolTip(QStringLiteral("Масштаб"));
    bar->addWidget(cmbZoom);
    bar->addSeparator();
    cmdClose = action("cmdClose", QStringLiteral("Закрыть"), QStringLiteral("Закрыть просмотр"));

    picPage = new QLabel;
    picPage->setObjectName(QStringLiteral("picPage"));
    scrPage = new QScrollArea(this);
    scrPage->setObjectName(QStringLiteral("scrPage"));
    scrPage->setWidget(picPage);
    scrPage->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scrPage->setBackgroundRole(QPalette::Dark);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(scrPage);

    connect(cmdPrint, &QAction::triggered, this, [this] { PrintAll(); });
    connect(cmdFirst, &QAction::triggered, this, [this] { ShowPage(1); });
    connect(cmdPrevious, &QAction::triggered, this, [this] { ShowPage(page_ - 1); });
    connect(cmdNext, &QAction::triggered, this, [this] { ShowPage(page_ + 1); });
    connect(cmdLast, &QAction::triggered, this, [this] { ShowPage(PageCount()); });
    connect(cmdClose, &QAction::triggered, this, &QDialog::reject);
    // activated comes from a choice by the user, not from setCurrentIndex, so SetZoom can move the
    // list without coming back here.
    connect(cmbZoom, &QComboBox::activated, this, [this](int i) { zoomChosen(i); });

    const QRect screen = QGuiApplication::primaryScreen()
                             ? QGuiApplication::primaryScreen()->availableGeometry()
                             : QRect(0, 0, 1024, 768);
    // Wide enough for the whole width of the page at 100 %, a landscape one too, as far
    // as the screen allows.
    const int pageWidth = qRound(paper_.width() * kScreenDpi / 1440.0) + 60;
    resize(std::min(screen.width() * 9 / 10, std::max(pageWidth, 800)), screen.height() * 9 / 10);
    refresh();
}

void frmReportPreview::ShowModal(print::ReportDesign design, print::ReportData data,
                                 QWidget* owner) {
    auto* d = new frmReportPreview(std::move(design), std::move(data), owner);
    d->exec();  // deletes the window as it closes
}

void frmReportPreview::ShowPage(int page) {
    // Stepping past either end stays on the first or last page, so callers pass page_ - 1 or page_
    // + 1 unchecked.
    page_ = std::clamp(page, 1, PageCount());
    refresh();
}

void frmReportPreview::SetZoom(int percent) {
    zoom_ = std::clamp(percent, 10, 400);
    // A percent that is not among the steps is still used; the list then keeps its current entry.
    const int i = cmbZoom->findData(zoom_);
    if (i >= 0) cmbZoom->setCurrentIndex(i);
    refresh();
}

QImage frmReportPreview::PageImage(int page, int percent) const {
    // At 150 % the resolution is 144 dpi, and a width of 11906 twips becomes 1191 pixels.
    const double dpi = kScreenDpi * percent / 100.0;
    const QSize px(qRound(paper_.width() * dpi / 1440.0), qRound(paper_.height() * dpi / 1440.0));
    QImage img(px, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter painter(&img);
    painter.setRenderHint(QPainter::Antialiasing);
    {
        // The setup's scale goes into the resolution, so the canvas shrinks or enlarges the whole
        // design while the image keeps the paper's size.
        print::PainterCanvas canvas(painter, dpi * setup_.scale, QPointF(0, 0), 0);
        const int i = std::clamp(page, 1, PageCount()) - 1;
        // The constructor's refresh() fills this at 100 %; later pages and zooms reuse those
        // fonts, so zooming does not refit the columns.
        if (!columns_) columns_ = print::FitColumns(design_, data_, canvas);
        print::RenderPage(design_, data_, plan_[static_cast<size_t>(i)], i + 1, PageCount(), now_,
                          canvas, setup_.paper.height(), &*columns_);
    }
    return img;
}

// Printing starts from the design and data alone; the page on view and the zoom have no part in
// it.
bool frmReportPreview::PrintAll() { return print::PrintReport(design_, data_); }

void frmReportPreview::refresh() {
    picPage->setPixmap(QPixmap::fromImage(PageImage(page_, zoom_)));
    // The scroll area does not resize its widget, so the label must take the new image's size
    // itself for the scroll bars to follow.
    picPage->adjustSize();
    lblPage->setText(QStringLiteral("Лист %1 из %2").arg(page_).arg(PageCount()));
    cmdFirst->setEnabled(page_ > 1);
    cmdPrevious->setEnabled(page_ > 1);
    cmdNext->setEnabled(page_ < PageCount());
    cmdLast->setEnabled(page_ < PageCount());
}

int frmReportPreview::fitZoom(bool wholePage) const {
    const QSize room = scrPage->viewport()->size() - QSize(4, 4);
    const double wPct = room.width() * 1440.0 * 100.0 / (paper_.width() * kScreenDpi);
    const double hPct = room.height() * 1440.0 * 100.0 / (paper_.height() * kScreenDpi);
    // Cut down, not rounded, so the page does not outgrow the room: a viewport 800 pixels wide
    // leaves 796, which for 11906 twips is 100.28 and gives 100. The floor of 10 matches SetZoom.
    return std::max(10, static_cast<int>(wholePage ? std::min(wPct, hPct) : wPct));
}

void frmReportPreview::zoomChosen(int index) {
    if (index == 0 || index == 1) {
        // zoom_ is set directly, not through SetZoom, which would move the list to a step of the
        // same percent; resizeEvent follows the window only while a fitted entry is chosen.
        zoom_ = fitZoom(index == 0);
        refresh();
        return;
    }
    SetZoom(cmbZoom->itemData(index).toInt());
}

void frmReportPreview::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_PageDown: ShowPage(page_ + 1); return;
        case Qt::Key_PageUp: ShowPage(page_ - 1); return;
        case Qt::Key_Home:
            // Without Ctrl, Home and End go on to the dialog's own handling.
            if (e->modifiers() & Qt::ControlModifier) {
                ShowPage(1);
                return;
            }
            break;
        case Qt::Key_End:
            if (e->modifiers() & Qt::ControlModifier) {
                ShowPage(PageCount());
                return;
            }
            break;
        default: break;
    }
    QDialog::keyPressEvent(e);
}

void frmReportPreview::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    // A fitted zoom follows the window's size.
    const int i = cmbZoom->currentIndex();
    if (i == 0 || i == 1) {
        const int z = fitZoom(i == 0);
        // A resize that leaves the whole percent unchanged needs no new drawing of the page.
        if (z != zoom_) {
            zoom_ = z;
            refresh();
        }
    }
}
