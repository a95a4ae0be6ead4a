/*
 * Previews the sheet named by gPrinted.sheet at a zoom, and lets the user drag, copy, turn and
 * print it. Diagrams, shaft lines and graphs are drawn as page images and shown one at a time on
 * pctList; a unit picture goes to OLE1, which scales it while painting. Every zoom change, turn of
 * the paper or resize of the grey background passes through RefreshPage, which resizes both
 * sheets, redraws, places them and updates the commands. The toolbar buttons hold the state of the
 * commands, and syncMenu copies it to the popup. gZoom, gMasMode and gMasValue are shared with the
 * rest of the program, frmMas among it.
 */
#include "print/frmViewPrint.h"

#include <QAction>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "dao/Vb.h"
#include "forms/Clipboard.h"
#include "forms/Printer.h"
#include "print/DirectPrint.h"
#include "print/frmMas.h"
#include "shell/Icons.h"
#include "state/State.h"
#include "state/TableDescriptions.h"
#include "views/UnitPicture.h"

namespace {

constexpr int kTwipsPerPixel = 15;
constexpr int kMarginTwips = 60;  // grey left round a sheet larger than the window
constexpr int kMarginPixels = kMarginTwips / kTwipsPerPixel;
constexpr int kImageSize = 16;

using state::Sheet;

// Rounds to whole pixels or twips: 11906 twips / 15 = 793.73 gives 794.
int whole(double v) { return static_cast<int>(vb::RoundHalfEven(v)); }

// The toolbar's pictures: 1 printer, 2 two sheets, 3 vector scale, 4 magnifier with
// plus, 5 with minus, 6 empty magnifier, 7 sheet in a wide frame, 8 in a tall frame,
// 9 portrait sheet, 10 landscape sheet.
QIcon buttonImage(int n) {
    // Print and Copy look as they do on the main toolbar.
    if (n == 1) return shell::CommandIcon(QStringLiteral("Print"));
    if (n == 2) return shell::CommandIcon(QStringLiteral("Copy"));
    QPixmap pm(kImageSize, kImageSize);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QPen ink(QColor(40, 40, 40), 1.2);
    p.setPen(ink);
    // Draws white paper with grey text lines, the first 3 below the top and then every 2.5: a
    // sheet 13 high from 1.5 gets lines at 4.5, 7, 9.5 and 12. It leaves the grey pen behind, so
    // the frames of 7 and 8 are drawn before it.
    const auto sheet = [&p](QRectF r) {
        p.setBrush(Qt::white);
        p.drawRect(r);
        p.setPen(QPen(QColor(120, 120, 120), 1));
        for (double y = r.top() + 3; y < r.bottom() - 1; y += 2.5) p.drawLine(QPointF(r.left() + 2, y), QPointF(r.right() - 2, y));
    };
    // The sign chooses the mark in the lens: above zero a plus, below zero the bar alone, zero
    // none.
    const auto magnifier = [&p, &ink](int sign) {
        p.setPen(QPen(QColor(40, 40, 40), 1.6));
        p.setBrush(QColor(220, 235, 250));
        p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
        p.setPen(QPen(QColor(90, 60, 20), 2.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(9.5, 9.5), QPointF(14.5, 14.5));
        p.setPen(ink);
        if (sign != 0) p.drawLine(QPointF(3.5, 6), QPointF(8.5, 6));
        if (sign > 0) p.drawLine(QPointF(6, 3.5), QPointF(6, 8.5));
    };
    switch (n) {
        case 3:
            p.setPen(QPen(QColor(200, 30, 30), 1.6));
            p.drawLine(QPointF(2, 13), QPointF(13, 3));
            p.drawLine(QPointF(13, 3), QPointF(8.5, 4));
            p.drawLine(QPointF(13, 3), QPointF(12, 7.5));
            p.setPen(ink);
            p.drawLine(QPointF(1.5, 15), QPointF(14.5, 15));
            for (int x = 2; x <= 14; x += 3) p.drawLine(QPointF(x, 13.5), QPointF(x, 15));
            break;
        case 4: magnifier(1); break;
        case 5: magnifier(-1); break;
        case 6: magnifier(0); break;
        case 7:
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(0.5, 3.5, 15, 9));
            sheet(QRectF(1.5, 4.5, 13, 7));
            break;
        case 8:
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRectF(3.5, 0.5, 9, 15));
            sheet(QRectF(4.5, 1.5, 7, 13));
            break;
        case 9: sheet(QRectF(3.5, 1.5, 9, 13)); break;
        case 11:
        case 12: {
            // Previous and next page: a sheet with an arrow.
            sheet(QRectF(3.5, 1.5, 9, 13));
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(30, 90, 180));
            // s mirrors the triangle about x = 8: with -1 the tip lies at x = 4 and points left,
            // with 1 at x = 12 and points right.
            const double s = n == 11 ? -1 : 1;
            p.drawPolygon(
                QPolygonF({QPointF(8 - 4 * s, 4), QPointF(8 + 4 * s, 8), QPointF(8 - 4 * s, 12)}));
            break;
        }
        // Image 10, the landscape sheet, is drawn here.
        default: sheet(QRectF(1.5, 3.5, 13, 9)); break;
    }
    return QIcon(pm);
}

}  // namespace

// --- The sheet ------------------------------------------------------------------------

namespace print {

PreviewSheet::PreviewSheet(QWidget* parent) : QWidget(parent) {
    // Qt does not clear the background of such a widget, so paintEvent has to cover all of it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    surface_.BackColor = forms::vbWhite;
    surface_.Changed = [this] { update(); };
}

void PreviewSheet::setSheetSize(QSize size) {
    // At least one pixel each way, so the surface is never resized to an empty image. Widget and
    // surface keep one size, because the surface is painted unscaled.
    size = size.expandedTo(QSize(1, 1));
    resize(size);
    surface_.Resize(size);
}

void PreviewSheet::setPage(const QImage& page) {
    // The page's own size decides, and the surface follows it before taking the image.
    resize(page.size());
    surface_.Resize(page.size());
    surface_.SetImage(page.convertToFormat(QImage::Format_RGB32));
    update();
}

void PreviewSheet::setPicture(const QImage& picture, const views::MetafileDrawing& drawing) {
    picture_ = picture;
    drawing_ = drawing;
    // From here on paintEvent draws the picture instead of the surface.
    showsPicture_ = true;
    update();
}

void PreviewSheet::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!showsPicture_) {
        p.drawImage(QPointF(0, 0), surface_.Image());
        return;
    }
    // The picture is rendered into the widget's current rectangle each time, so a zoom just has to
    // resize the sheet. White goes down first, since the picture need not cover everything.
    p.fillRect(rect(), Qt::white);
    views::RenderUnitPicture(p, QRectF(rect()), picture_, drawing_);
}

void PreviewSheet::mousePressEvent(QMouseEvent* e) {
    // The handler is optional; the window sets one for each of the three mouse events.
    if (pressed) pressed(e);
}
void PreviewSheet::mouseMoveEvent(QMouseEvent* e) {
    if (moved) moved(e);
}
void PreviewSheet::mouseReleaseEvent(QMouseEvent* e) {
    if (released) released(e);
}

}  // namespace print

// --- The window -------------------------------------------------------------------------

frmViewPrint::frmViewPrint(QWidget* owner) : Form(nullptr, owner) {
    setObjectName(QStringLiteral("frmViewPrint"));
    setWindowFlags(Qt::Dialog | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);

    Toolbar = new QToolBar(this);
    Toolbar->setObjectName(QStringLiteral("Toolbar"));
    Toolbar->setIconSize(QSize(kImageSize, kImageSize));
    Toolbar->setFixedHeight(360 / kTwipsPerPixel + 4);
    mnuMenu = new QMenu(QStringLiteral("Меню"), this);
    mnuMenu->setObjectName(QStringLiteral("mnuMenu"));

    // One row describes a toolbar button and its popup item together, so both run the same
    // handler. The item names are looked up again below for the popup's order, and a name missing
    // there would give a null action.
    struct Command {
        const char* key;   // toolbar button; "" for a popup item of its own
        int image;
        const char* tip;
        const char* item;  // popup item
        const char* caption;
        void (frmViewPrint::*handler)();
    };
    // In the toolbar's order; a null handler is a separator.
    static const Command commands[] = {
        {"Print", 1, "Печать", "mnuMenuPrint", "Печать", &frmViewPrint::mnuMenuPrint_Click},
        {"Copy", 2, "Копировать", "mnuMenuCopy", "Копировать", &frmViewPrint::mnuMenuCopy_Click},
        {"", 0, "", "mnuMenuLine2", "", nullptr},
        {"Orientation", 10, "Ориентация листа", "mnuMenuOrientation", "Ориентация листа",
         &frmViewPrint::mnuMenuOrientation_Click},
        {"", 0, "", "mnuMenuLine3", "", nullptr},
        {"Mas", 3, "Масштаб векторов", "mnuMenuMas", "Масштаб векторов", &frmViewPrint::mnuMenuMas_Click},
        {"MasSeparator", 0, "", "mnuMenuLine4", "", nullptr},
        {"Plus", 4, "Увеличить", "mnuMenuPlus", "Увеличить", &frmViewPrint::mnuMenuPlus_Click},
        {"Minus", 5, "Уменьшить", "mnuMenuMinus", "Уменьшить", &frmViewPrint::mnuMenuMinus_Click},
        {"Normal", 6, "Масштаб 1:1", "muMenuMas1", "Масштаб 1:1", &frmViewPrint::muMenuMas1_Click},
        {"ViewH", 7, "По ширине страницы", "mnuMenuWidth", "По ширине страницы",
         &frmViewPrint::mnuMenuWidth_Click},
        {"ViewV", 8, "По высоте страницы", "mnuMenuHeight", "По высоте страницы",
         &frmViewPrint::mnuMenuHeight_Click},
        {"", 0, "", "", "", nullptr},
    };
    for (const Command& c : commands) {
        const QString key = QLatin1String(c.key);
        if (!c.handler) {
            QAction* s = Toolbar->addSeparator();
            // A separator with a key can be found again: Form_Load hides "MasSeparator" together
            // with the scale button.
            if (!key.isEmpty()) {
                s->setObjectName(key);
                buttons_.insert(key, s);
            }
            continue;
        }
        QAction* b = Toolbar->addAction(buttonImage(c.image), QString::fromUtf8(c.tip));
        b->setObjectName(key);
        b->setToolTip(QString::fromUtf8(c.tip));
        buttons_.insert(key, b);
        auto* item = new QAction(QString::fromUtf8(c.caption), mnuMenu);
        item->setObjectName(QLatin1String(c.item));
        items_.insert(item->objectName(), item);
        // The handler is copied into both lambdas, so they do not hold a reference to the loop's
        // row.
        const auto handler = c.handler;
        connect(b, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        connect(item, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    }
    // The popup's own order and separators.
    for (const char* name : {"mnuMenuPrint", "-", "mnuMenuCopy", "-", "mnuMenuOrientation", "-",
                             "mnuMenuMas", "-", "mnuMenuMinus", "mnuMenuPlus", "muMenuMas1",
                             "mnuMenuWidth", "mnuMenuHeight"}) {
        if (QLatin1String(name) == QLatin1String("-")) mnuMenu->addSeparator();
        else mnuMenu->addAction(items_.value(QLatin1String(name)));
    }
    // The window opens at 100 %, where a return to 1:1 has nothing to do.
    Button("Normal")->setEnabled(false);
    // Every page the paper gets, one at a time.
    QAction* previous = Toolbar->addAction(buttonImage(11), QStringLiteral("Предыдущий лист"));
    previous->setObjectName(QStringLiteral("PagePrevious"));
    buttons_.insert(previous->objectName(), previous);
    lblPage_ = new QLabel(Toolbar);
    lblPage_->setObjectName(QStringLiteral("lblPage"));
    lblPage_->setContentsMargins(6, 0, 6, 0);
    Toolbar->addWidget(lblPage_);
    QAction* next = Toolbar->addAction(buttonImage(12), QStringLiteral("Следующий лист"));
    next->setObjectName(QStringLiteral("PageNext"));
    buttons_.insert(next->objectName(), next);
    // page_ counts from 0 in this window; ShowPage keeps it in range at both ends.
    connect(previous, &QAction::triggered, this, [this] { ShowPage(page_ - 1); });
    connect(next, &QAction::triggered, this, [this] { ShowPage(page_ + 1); });

    pctBack = new QWidget(this);
    pctBack->setObjectName(QStringLiteral("pctBack"));
    pctBack->setAutoFillBackground(true);
    QPalette grey = pctBack->palette();
    grey.setColor(QPalette::Window, vb::ColorFromBgr(0x808080));
    pctBack->setPalette(grey);
    // The filter sees the background's resizes, on which the sheet must be centred and the fitted
    // zooms worked out again.
    pctBack->installEventFilter(this);
    // Both sheets share one place and size on the background. They start hidden, and Form_Load
    // shows the one that suits gPrinted.sheet.
    pctList = new print::PreviewSheet(pctBack);
    pctList->setObjectName(QStringLiteral("pctList"));
    pctList->hide();
    OLE1 = new print::PreviewSheet(pctBack);
    OLE1->setObjectName(QStringLiteral("OLE1"));
    OLE1->hide();
    for (print::PreviewSheet* sheet : {pctList, OLE1}) {
        sheet->pressed = [this, sheet](QMouseEvent* e) { sheetPressed(sheet, e); };
        sheet->moved = [this, sheet](QMouseEvent* e) { sheetMoved(sheet, e); };
        sheet->released = [this, sheet](QMouseEvent*) { sheetReleased(sheet); };
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Toolbar);
    layout->addWidget(pctBack, 1);
    resize(900, 700);

    // Comes last, since it uses the buttons and both sheets. Resizes before it ends do nothing,
    // because RefreshPage waits for loaded_.
    Form_Load();
}

// Cleared here as well as in done(), so the flag also falls when the window is destroyed without
// being closed as a dialog.
frmViewPrint::~frmViewPrint() { gViewPrintLoaded = false; }

void frmViewPrint::done(int result) {
    gViewPrintLoaded = false;
    Form::done(result);
}

void frmViewPrint::ShowModal(QWidget* owner, const QString& note) {
    auto* w = new frmViewPrint(owner);
    if (!note.isEmpty()) {
        auto* space = new QWidget(w->Toolbar);
        // The expanding spacer pushes the note to the right end of the toolbar.
        space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        w->Toolbar->addWidget(space);
        auto* label = new QLabel(note, w->Toolbar);
        label->setObjectName(QStringLiteral("lblNote"));
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        label->setContentsMargins(8, 0, 8, 0);
        w->Toolbar->addWidget(label);
    }
    // The whole screen also where no window manager maximises it.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) w->setGeometry(screen->availableGeometry());
    w->setWindowState(w->windowState() | Qt::WindowMaximized);
    w->exec();  // deletes the window as it closes
}

QList<QImage> frmViewPrint::DiagramPagePictures() {
    const forms::PrinterSurface page;
    // One pixel to 15 twips, the size of the sheet at 100 %.
    const QSize size(whole(page.PageWidthTwips() / kTwipsPerPixel), whole(page.PageHeightTwips() / kTwipsPerPixel));
    forms::PagePictures paper(size);
    print::DrawDiagramPages(paper);
    QList<QImage> pages;
    for (QImage image : paper.Pages()) {
        // 96 dpi is 3780 dots per metre after rounding, so the images carry a resolution that
        // matches the 15 twips to a pixel. The copy taken by the loop is changed and stored.
        image.setDotsPerMeterX(qRound(96 / 0.0254));
        image.setDotsPerMeterY(qRound(96 / 0.0254));
        pages.append(image);
    }
    return pages;
}

void frmViewPrint::Form_Load() {
    // The button shows the shape a click would give: 10, landscape, while the printer is set to
    // portrait, and 9 for the reverse.
    setOrientationImage(forms::printerOrientation() == forms::vbPRORPortrait ? 10 : 9);
    gZoom = 100;
    // The page size must be read before the sheets can be sized from it.
    PrinterScale();
    const QSize page(whole(static_cast<double>(m_PageWidth) / kTwipsPerPixel),
                     whole(static_cast<double>(m_PageHeight) / kTwipsPerPixel));
    pctList->setSheetSize(page);
    OLE1->setSheetSize(page);
    // In automatic mode the diagram's pages leave the scale of the sheet at 100 %.
    if (gPrinted.sheet == Sheet::Diagram || gPrinted.sheet == Sheet::ShaftLine ||
        gPrinted.sheet == Sheet::Graphik) {
        drawPages(page);
        pctList->show();
    } else if (gPrinted.sheet == Sheet::Picture) {
        const views::UnitPicture unit = views::LoadUnitPicture(views::OpenJobType());
        OLE1->setPicture(unit.image(), unit.drawing());
        OLE1->show();
    }
    const bool diagram = gPrinted.sheet == Sheet::Diagram;
    Button("Mas")->setVisible(diagram);
    Button("MasSeparator")->setVisible(diagram);
    // Read after drawPages, which may have changed gMasValue. m_Scale then keeps the value through
    // redraws at other zooms.
    m_Scale = gMasValue;
    PrintMas();
    gViewPrintLoaded = true;
    // Set at the very end: from now on resizes reach RefreshPage.
    loaded_ = true;
}

void frmViewPrint::PrintMas() {
    setWindowTitle(QStringLiteral("Предварительный просмотр (%1%)").arg(gZoom));
}

void frmViewPrint::PrinterScale() {
    // A new surface for each call, so the size is that of the printer's present orientation.
    const forms::PrinterSurface page;
    m_PageWidth = whole(page.PageWidthTwips());
    m_PageHeight = whole(page.PageHeightTwips());
}

void frmViewPrint::drawPages(QSize size) {
    // Draws all pages of the current sheet kind at `size` and replaces the stored ones. The page
    // on view keeps its number unless there are now fewer pages, when ShowPage moves to the last.
    forms::PagePictures paper(size);
    if (gPrinted.sheet == Sheet::Diagram)
        print::DrawDiagramPages(paper);
    else if (gPrinted.sheet == Sheet::ShaftLine)
        print::DrawShaftLinePages(paper, print::ShaftLineTheta());
    else if (gPrinted.sheet == Sheet::Graphik)
        print::DrawGraphikPages(paper);
    pages_ = paper.Pages();
    pageTexts_ = paper.PageTexts();
    ShowPage(page_);
}

void frmViewPrint::ShowPage(int page) {
    const int count = PageCount();
    // Kept at 0 when there are no pages; the sheet is then left as it is, both page buttons are
    // off and the label reads 1 of 1.
    page_ = std::clamp(page, 0, std::max(0, count - 1));
    if (count > 0) pctList->setPage(pages_[static_cast<size_t>(page_)]);
    if (QAction* b = Button("PagePrevious")) b->setEnabled(page_ > 0);
    if (QAction* b = Button("PageNext")) b->setEnabled(page_ + 1 < count);
    if (lblPage_)
        lblPage_->setText(QStringLiteral("Лист %1 из %2").arg(page_ + 1).arg(std::max(1, count)));
}

void frmViewPrint::RedrawDiagramPage() {
    drawPages(pctList->size());
    // The pages have just been drawn at the zoomed size. In automatic mode m_Scale is put back
    // afterwards, so that the zoom on screen does not decide the scale frmMas shows.
    if (gMasMode == 0) gMasValue = m_Scale;
}

void frmViewPrint::RefreshPage() {
    if (!loaded_) return;
    // 32-bit products, divided without rounding.
    const int widthTwips = gZoom * m_PageWidth / 100;
    const int heightTwips = m_PageHeight * gZoom / 100;
    // At 150 % a width of 11906 twips becomes 17859, which is 1191 pixels. At least one pixel is
    // kept each way.
    const QSize size(std::max(1, whole(static_cast<double>(widthTwips) / kTwipsPerPixel)),
                     std::max(1, whole(static_cast<double>(heightTwips) / kTwipsPerPixel)));
    // The sheets are resized before the drawing, because RedrawDiagramPage takes its size from
    // pctList.
    pctList->setSheetSize(size);
    OLE1->setSheetSize(size);

    if (gPrinted.sheet == Sheet::Diagram)
        RedrawDiagramPage();
    else if (gPrinted.sheet == Sheet::ShaftLine || gPrinted.sheet == Sheet::Graphik)
        drawPages(size);

    const int innerW = pctBack->width(), innerH = pctBack->height();
    // A sheet 794 pixels wide in a room of 1000 starts at 103. A larger one starts at the margin
    // of 4, so each refresh also undoes any dragging.
    const int left = size.width() > innerW ? kMarginPixels : (innerW - size.width()) / 2;
    const int top = size.height() > innerH ? kMarginPixels : (innerH - size.height()) / 2;
    pctList->move(left, top);
    OLE1->move(left, top);

    // The same limit of 50 % guards the two handlers.
    Button("ViewH")->setEnabled(fitZoom(innerW, m_PageWidth) > 50);
    Button("ViewV")->setEnabled(fitZoom(innerH, m_PageHeight) > 50);
    // The pointer depends on the sizes just set, and the popup copies the button states just set,
    // so both come last.
    showPointer();
    syncMenu();
}

int frmViewPrint::fitZoom(int innerPixels, int pageTwips) const {
    if (pageTwips <= 0) return 0;
    // Takes a margin of 60 twips off both sides: 1000 pixels are 15000 twips, less 120 is 14880,
    // which for a page of 11906 gives 125 %. An unknown page size gives 0 above, which turns the
    // fit commands off.
    return whole((static_cast<double>(innerPixels) * kTwipsPerPixel - 2 * kMarginTwips) * 100 / pageTwips);
}

void frmViewPrint::setZoom(int zoom) {
    gZoom = zoom;
    // RefreshPage ends by copying the button states to the popup, so callers set the buttons
    // before calling this.
    RefreshPage();
    PrintMas();
}

void frmViewPrint::mnuMenuPlus_Click() {
    // Goes to the next full ten: 100 becomes 110, and a fitted 125 becomes 130. The button goes
    // off once 200 is reached.
    const int zoom = gZoom / 10 * 10 + 10;
    Button("Normal")->setEnabled(zoom != 100);
    Button("Minus")->setEnabled(true);
    Button("Plus")->setEnabled(zoom < 200);
    setZoom(zoom);
}

void frmViewPrint::mnuMenuMinus_Click() {
    // Ten below the full ten: 100 becomes 90, and a fitted 125 becomes 110. At 60 the button is
    // still on, at 50 it goes off.
    const int zoom = gZoom / 10 * 10 - 10;
    Button("Normal")->setEnabled(zoom != 100);
    Button("Plus")->setEnabled(true);
    Button("Minus")->setEnabled(zoom >= 51);
    setZoom(zoom);
}

void frmViewPrint::muMenuMas1_Click() {
    Button("Plus")->setEnabled(true);
    Button("Minus")->setEnabled(true);
    Button("Normal")->setEnabled(false);
    setZoom(100);
}

void frmViewPrint::mnuMenuWidth_Click() {
    const int zoom = fitZoom(pctBack->width(), m_PageWidth);
    // The command is offered only for a fit above 50 %; the popup may still be open.
    if (zoom <= 50) return;
    for (const char* key : {"Plus", "Minus", "Normal"}) Button(QLatin1String(key))->setEnabled(true);
    setZoom(zoom);
}

void frmViewPrint::mnuMenuHeight_Click() {
    const int zoom = fitZoom(pctBack->height(), m_PageHeight);
    if (zoom <= 50) return;
    for (const char* key : {"Plus", "Minus", "Normal"}) Button(QLatin1String(key))->setEnabled(true);
    setZoom(zoom);
}

void frmViewPrint::setOrientationImage(int image) {
    orientationImage_ = image;
    Button("Orientation")->setIcon(buttonImage(image));
}

void frmViewPrint::mnuMenuOrientation_Click() {
    const bool landscape = forms::printerOrientation() == forms::vbPRORLandscape;
    forms::setPrinterOrientation(landscape ? forms::vbPRORPortrait : forms::vbPRORLandscape);
    // The order matters: the new orientation gives the page size, the size gives m_Scale, and
    // RefreshPage uses both, writing m_Scale into gMasValue in automatic mode.
    PrinterScale();
    setOrientationImage(landscape ? 10 : 9);
    // The scale in automatic mode is that of the sheet in its new shape.
    if (gPrinted.sheet == Sheet::Diagram && gMasMode == 0)
        m_Scale = print::SheetScale(m_PageWidth, m_PageHeight);
    RefreshPage();
}

void frmViewPrint::mnuMenuMas_Click() {
    if (gPrinted.sheet != Sheet::Diagram) return;
    // The dialog calls RedrawDiagramPage on this window while it is open, so changes of scale show
    // behind it at once.
    frmMas::ShowModal(this);
}

void frmViewPrint::mnuMenuCopy_Click() {
    forms::Clipboard& clipboard = forms::clipboard();
    if (gPrinted.sheet == Sheet::Picture) {
        // The picture is copied as it was loaded, whatever the zoom; a null one leaves the
        // clipboard untouched. The other sheets are copied below as the page on view, at its
        // present zoom.
        if (!OLE1->picture().isNull()) clipboard.SetImage(OLE1->picture());
        return;
    }
    clipboard.Clear();
    clipboard.SetImage(pctList->surface().Image());
}

void frmViewPrint::mnuMenuPrint_Click() {
    // The sheet kind chooses the print routine. The preview's page images are not handed over, so
    // the zoom and the page on view do not matter.
    if (gPrinted.sheet == Sheet::Diagram)
        print::PrintDiagram();
    else if (gPrinted.sheet == Sheet::ShaftLine)
        print::PrintShaftLine();
    else if (gPrinted.sheet == Sheet::Graphik)
        print::PrintGraphik();
}

void frmViewPrint::syncMenu() {
    // Every name here must exist among the buttons and the popup items, as both are used without a
    // null check.
    static const char* const pairs[][2] = {
        {"Print", "mnuMenuPrint"}, {"Copy", "mnuMenuCopy"},   {"Orientation", "mnuMenuOrientation"},
        {"Mas", "mnuMenuMas"},     {"Plus", "mnuMenuPlus"},   {"Minus", "mnuMenuMinus"},
        {"Normal", "muMenuMas1"},  {"ViewH", "mnuMenuWidth"}, {"ViewV", "mnuMenuHeight"}};
    for (const auto& pair : pairs) {
        const QAction* button = Button(QLatin1String(pair[0]));
        // A button hidden for this kind of sheet also turns its popup item off, as happens to the
        // vector scale outside the diagram.
        MenuItem(QLatin1String(pair[1]))->setEnabled(button->isEnabled() && button->isVisible());
    }
}

bool frmViewPrint::eventFilter(QObject* watched, QEvent* e) {
    if (watched == pctBack && e->type() == QEvent::Resize) RefreshPage();
    // The event goes on to its normal handling; the filter just listens.
    return QDialog::eventFilter(watched, e);
}

void frmViewPrint::changeEvent(QEvent* e) {
    Form::changeEvent(e);
    // The printer may have been changed while another window was active, so its name is read again
    // on each activation.
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        Button("Print")->setToolTip(QStringLiteral("Печать (") + forms::printerDeviceName() + u')');
}

// --- Dragging ---------------------------------------------------------------------------

void frmViewPrint::showPointer() {
    // Both sheets have one size, so pctList answers for OLE1 too. The hand appears as soon as the
    // sheet is larger than the background in one direction.
    const bool fits = pctList->width() <= pctBack->width() && pctList->height() <= pctBack->height();
    const QCursor cursor = fits ? Qt::ArrowCursor : m_Dragging ? Qt::ClosedHandCursor : Qt::OpenHandCursor;
    pctList->setCursor(cursor);
    OLE1->setCursor(cursor);
}

void frmViewPrint::sheetPressed(print::PreviewSheet* sheet, QMouseEvent* e) {
    if (e->button() == Qt::RightButton) {
        // The picture's container is switched off for good: its object never gets a menu.
        if (sheet == OLE1) OLE1->setEnabled(false);
        else {
            // Brought up to date just before opening, so the items match the buttons at this
            // moment.
            syncMenu();
            mnuMenu->popup(e->globalPosition().toPoint());
        }
        return;
    }
    if (e->button() != Qt::LeftButton) return;
    m_Dragging = true;
    // The grab point is kept in the sheet's own coordinates, which sheetMoved relies on.
    m_Grab = e->position().toPoint();
    showPointer();
}

void frmViewPrint::sheetMoved(print::PreviewSheet* sheet, QMouseEvent* e) {
    if (!m_Dragging) return;
    // The position is relative to the sheet, which moves along with the pointer, so the difference
    // is what is still to be travelled and m_Grab stays as it was.
    const QPoint travel = e->position().toPoint() - m_Grab;
    const auto place = [](int at, int travelled, int size, int inner) {
        // A direction in which the sheet fits keeps its centred place. Otherwise a margin of 4
        // pixels may show at either edge: 1191 pixels in a room of 1000 can lie between -195 and
        // 4. The lower bound stays below the upper because the sheet is larger here.
        if (size <= inner) return at;
        return std::clamp(at + travelled, inner - size - kMarginPixels, kMarginPixels);
    };
    sheet->move(place(sheet->x(), travel.x(), sheet->width(), pctBack->width()),
                place(sheet->y(), travel.y(), sheet->height(), pctBack->height()));
}

void frmViewPrint::sheetReleased(print::PreviewSheet*) {
    // The flag falls before the pointer is chosen, so the closed hand opens again.
    m_Dragging = false;
    showPointer();
}
