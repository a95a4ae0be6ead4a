// The print preview of the graphic views and its scale window, driven as the user
// drives them: zoom steps and fits with the buttons they leave available, the page's
// orientation, dragging, copying and printing the sheet; and direct printing of the
// views with the flags and the clipboard left as they were.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>

#include "PrintFixture.h"
#include "ReportSupport.h"
#include "dao/Vb.h"
#include "forms/Clipboard.h"
#include "frame/JobListSupport.h"
#include "print/DirectPrint.h"
#include "print/PrintDispatch.h"
#include "print/frmMas.h"
#include "print/frmViewPrint.h"
#include "state/TableDescriptions.h"
#include "tables/TablesFixture.h"
#include "views/UnitPicture.h"
#include "views/ViewCommands.h"

namespace {

const state::Sheet kDiagram = state::Sheet::Diagram;

// The program on a job with two shown runs and their regimes, the print and view
// commands installed.
class ViewPrint : public PrintFixture {
protected:
    // The base fixture runs first because the statements below need its key_. Only point 1 is left
    // visible, under the name that the printed legend is later searched for.
    void SetUp() override {
        PrintFixture::SetUp();
        prepare("UPDATE Config SET Name1='Опора 1', Visible1=1, Visible2=0, Visible3=0, Visible4=0, "
                "Visible5=0, Visible6=0, Visible7=0, Visible8=0 WHERE Key=?",
                {key_});
        // Run 1 gets amplitude 40 at angle 30 and run 2 gets 80 at 60. Each has its own regime
        // text, which the print tests look for as "1 - Холостой ход" and "2 - Номинал".
        for (int n : {1, 2}) {
            prepare("INSERT INTO Vectors (N, A1, F1, View, Direction, Key) VALUES (?, ?, ?, 1, 1, ?)",
                    {n, 40.0 * n, 30 * n, key_});
            prepare("INSERT INTO Mode (N, Mode, Key) VALUES (?, ?, ?)",
                    {n, n == 1 ? "Холостой ход" : "Номинал", key_});
        }
    }
    void TearDown() override {
        // preview_ is a QPointer, so it is null when no window was opened or the window is already
        // gone, and deleting it does no harm. The window goes before the base fixture takes down
        // what it was opened on.
        delete preview_;
        PrintFixture::TearDown();
    }

    // The preview of `sheet` shown (not modal) with a back area of the size given.
    frmViewPrint* preview(state::Sheet sheet, QSize back = QSize(900, 700)) {
        // The constructor is not told which sheet to show, so gPrinted must be set before the
        // window is created.
        gPrinted = {sheet, nullptr};
        preview_ = new frmViewPrint;
        // Without this, close() would schedule the window for deletion while a test still holds
        // the pointer. TearDown deletes it instead.
        preview_->setAttribute(Qt::WA_DeleteOnClose, false);
        // The toolbar's real height is not known until the window has been laid out, so the hint
        // serves for the first showing and the size is corrected afterwards.
        preview_->resize(back.width(), back.height() + preview_->Toolbar->sizeHint().height());
        preview_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(preview_));
        // The layout gives the toolbar its height; the back area takes the rest.
        preview_->resize(back.width(), back.height() + preview_->Toolbar->height());
        // Lets the resize reach the child widgets before a test reads their sizes.
        QApplication::processEvents();
        return preview_;
    }
    bool enabled(const char* key) const { return preview_->Button(key)->isEnabled(); }

    QPointer<frmViewPrint> preview_;
};

// --- Zoom, fits and the buttons they leave -----------------------------------------------

struct ZoomCase {
    // A sequence of commands starting from the opening zoom, then the zoom expected at its end and
    // which of the in, out and one-to-one buttons are still available.
    const char* name;
    const char* commands;  // + in, - out, 1 one-to-one, W fit width, H fit height
    int zoom;
    bool plus, minus, normal;
};

std::ostream& operator<<(std::ostream& os, const ZoomCase& c) { return os << c.name; }

class PreviewZoom : public ViewPrint, public ::testing::WithParamInterface<ZoomCase> {};

// The zoom is kept in gZoom, and the title, toolbar, popup and sheet size must agree with it after
// the last command. Plus is off at 200, Minus at 50 and Normal at 100.
TEST_P(PreviewZoom, StepsAndFitsFollowTheirRules) {
    const ZoomCase& c = GetParam();
    start();
    // A back area whose width fits the page at 87 %: (w − 120 twips) × 100 / page = 87.
    gPrinted = {kDiagram, nullptr};
    const forms::PrinterSurface page;
    // The fit formula solved for the width, in pixels of 15 twips. It is rounded up because a
    // narrower area would fit only 86 %. For a page of 11906 twips, (10358.22 + 120) / 15 = 698.55
    // gives 699 pixels; back again, (10485 - 120) × 100 / 11906 = 87.06, that is 87 %.
    const int width = static_cast<int>(std::ceil((0.87 * std::round(page.PageWidthTwips()) + 120) / 15));
    frmViewPrint* w = preview(kDiagram, QSize(width, 300));
    for (const char* k = c.commands; *k; ++k) {
        switch (*k) {
            case '+': w->Button("Plus")->trigger(); break;
            case '-': w->Button("Minus")->trigger(); break;
            case '1': w->Button("Normal")->trigger(); break;
            // The button names run across the command letters: ViewH fits the width and ViewV the
            // height.
            case 'W': w->Button("ViewH")->trigger(); break;
            default: w->Button("ViewV")->trigger(); break;
        }
    }
    EXPECT_EQ(gZoom, c.zoom);
    EXPECT_EQ(w->windowTitle(), QString("Предварительный просмотр (%1%)").arg(c.zoom));
    EXPECT_EQ(enabled("Plus"), c.plus);
    EXPECT_EQ(enabled("Minus"), c.minus);
    EXPECT_EQ(enabled("Normal"), c.normal);
    // The popup offers what the toolbar offers.
    EXPECT_EQ(w->MenuItem("mnuMenuPlus")->isEnabled(), c.plus);
    EXPECT_EQ(w->MenuItem("mnuMenuMinus")->isEnabled(), c.minus);
    EXPECT_EQ(w->MenuItem("muMenuMas1")->isEnabled(), c.normal);
    // The sheet is the page at the zoom: (zoom × page twips / 100) / 15 pixels.
    EXPECT_NEAR(w->pctList->width(), c.zoom * w->PageWidth() / 100 / 15.0, 1);
}

// Steps run in tens, from 100 down to 50 in five and up to 200 in ten. From a fitted zoom a step
// first drops to the ten below and then moves: 87 becomes 80, so in gives 90 and out gives 70. A
// fit in between leaves Normal available even though no step was taken.
INSTANTIATE_TEST_SUITE_P(
    Sequences, PreviewZoom,
    ::testing::Values(ZoomCase{"Opening", "", 100, true, true, false},
                      ZoomCase{"OutToFifty", "-----", 50, true, false, true},
                      ZoomCase{"InToTwoHundred", "++++++++++", 200, false, true, true},
                      ZoomCase{"InAndOutBackToHundred", "+-", 100, true, true, false},
                      ZoomCase{"OutAndInBackToHundred", "-+", 100, true, true, false},
                      ZoomCase{"FitWidth", "W", 87, true, true, true},
                      ZoomCase{"FitThenIn", "W+", 90, true, true, true},
                      ZoomCase{"FitThenOut", "W-", 70, true, true, true},
                      ZoomCase{"StepsAfterTheBound", "-----+", 60, true, true, true},
                      ZoomCase{"OneToOneAfterAFit", "W1", 100, true, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ViewPrint, AWindowTooSmallForAFitOffersNoFit) {
    start();
    // For a page 11906 twips wide, an area of 300 pixels would fit (4500 - 120) × 100 / 11906,
    // about 36 %, which is below the 50 % where Minus stops.
    frmViewPrint* w = preview(kDiagram, QSize(300, 200));
    EXPECT_FALSE(enabled("ViewH"));
    EXPECT_FALSE(enabled("ViewV"));
    EXPECT_FALSE(w->MenuItem("mnuMenuWidth")->isEnabled());
    EXPECT_FALSE(w->MenuItem("mnuMenuHeight")->isEnabled());
    // The handler is called directly because triggering a disabled action would not reach it. It
    // must therefore check for itself that the fit is possible.
    w->mnuMenuWidth_Click();  // a popup still open: nothing happens
    EXPECT_EQ(gZoom, 100);
}

// --- Orientation, the sheets, dragging -------------------------------------------------

TEST_F(ViewPrint, TwoTurnsOfThePageRestoreTheSettingForTheWholeProgram) {
    start();
    frmViewPrint* w = preview(kDiagram);
    // Moves the zoom off its opening value, so that the 110 expected after both turns shows that
    // turning keeps it.
    w->Button("Plus")->trigger();
    const int width = w->PageWidth(), height = w->PageHeight();
    EXPECT_EQ(w->OrientationImage(), 10);  // shows what a click turns to
    // The turn changes the printer's setting itself, not just the preview. The page width and
    // height change places, and the picture on the button changes with them.
    w->Button("Orientation")->trigger();
    EXPECT_EQ(forms::printerOrientation(), forms::vbPRORLandscape);
    EXPECT_EQ(w->OrientationImage(), 9);
    EXPECT_EQ(w->PageWidth(), height);
    EXPECT_EQ(w->PageHeight(), width);
    EXPECT_GT(w->pctList->width(), w->pctList->height());
    w->MenuItem("mnuMenuOrientation")->trigger();
    EXPECT_EQ(forms::printerOrientation(), forms::vbPRORPortrait);
    EXPECT_EQ(w->OrientationImage(), 10);
    EXPECT_EQ(w->PageWidth(), width);
    EXPECT_EQ(gZoom, 110);

    // Turned once more and closed, the page stays turned for everything printed later.
    w->Button("Orientation")->trigger();
    w->close();
    EXPECT_EQ(forms::printerOrientation(), forms::vbPRORLandscape);
}

// What the preview shows for each kind of view. The drawn views use pctList and the unit picture
// uses OLE1; a view without a sheet shows neither.
struct SheetCase {
    const char* caption;
    state::Sheet printed;
    bool sheet;    // pctList shown
    bool picture;  // OLE1 shown
    bool mas;      // the scale window is offered
};

std::ostream& operator<<(std::ostream& os, const SheetCase& c) { return os << c.caption; }

class PreviewSheets : public ViewPrint, public ::testing::WithParamInterface<SheetCase> {};

// gViewPrintLoaded has to follow the window's life: true once it is open and false after it is
// closed. The scale button goes together with its separator, while the popup item stays in place
// and is merely disabled.
TEST_P(PreviewSheets, EachViewHasItsSheetAndOnlyTheDiagramItsScale) {
    const SheetCase& c = GetParam();
    start();
    frmViewPrint* w = preview(c.printed);
    EXPECT_EQ(gViewPrintLoaded, true);
    EXPECT_EQ(w->pctList->isVisible(), c.sheet);
    EXPECT_EQ(w->OLE1->isVisible(), c.picture);
    EXPECT_EQ(w->Button("Mas")->isVisible(), c.mas);
    EXPECT_EQ(w->Button("MasSeparator")->isVisible(), c.mas);
    EXPECT_EQ(w->MenuItem("mnuMenuMas")->isEnabled(), c.mas);
    w->close();
    EXPECT_FALSE(gViewPrintLoaded);
}

INSTANTIATE_TEST_SUITE_P(
    Captions, PreviewSheets,
    ::testing::Values(SheetCase{"Векторная диаграмма", kDiagram, true, false, true},
                      SheetCase{"Линия вала", state::Sheet::ShaftLine, true, false, false},
                      SheetCase{"График", state::Sheet::Graphik, true, false, false},
                      SheetCase{"Схема агрегата", state::Sheet::Picture, false, true, false},
                      SheetCase{"Таблица векторов", state::Sheet::None, false, false, false}));

TEST_F(ViewPrint, ASheetLargerThanTheWindowIsDraggedWithinItsMargins) {
    start();
    frmViewPrint* w = preview(kDiagram, QSize(500, 400));
    QWidget* sheet = w->pctList;
    EXPECT_EQ(sheet->pos(), QPoint(4, 4));  // 60 twips of grey
    EXPECT_EQ(sheet->cursor().shape(), Qt::OpenHandCursor);
    // The points are relative to the sheet. The pull goes far beyond the window on purpose, so the
    // position reached is decided by the limit: the right and bottom edges stop 4 pixels inside
    // the back area.
    QTest::mousePress(sheet, Qt::LeftButton, {}, QPoint(200, 200));
    EXPECT_EQ(sheet->cursor().shape(), Qt::ClosedHandCursor);
    QTest::mouseMove(sheet, QPoint(-5000, -5000));
    QTest::mouseRelease(sheet, Qt::LeftButton, {}, QPoint(-5000, -5000));
    EXPECT_EQ(sheet->x() + sheet->width(), w->pctBack->width() - 4);
    EXPECT_EQ(sheet->y() + sheet->height(), w->pctBack->height() - 4);

    // Made smaller than the window, it is centred and stays there.
    for (int i = 0; i < 5; ++i) w->Button("Minus")->trigger();
    w->resize(1400, 1200);
    QApplication::processEvents();
    const QPoint centred((w->pctBack->width() - sheet->width()) / 2, (w->pctBack->height() - sheet->height()) / 2);
    EXPECT_EQ(sheet->pos(), centred);
    EXPECT_EQ(sheet->cursor().shape(), Qt::ArrowCursor);
    // The same gesture as before, on a sheet that now fits: it must neither move nor show a closed
    // hand.
    QTest::mousePress(sheet, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseMove(sheet, QPoint(80, 90));
    QTest::mouseRelease(sheet, Qt::LeftButton, {}, QPoint(80, 90));
    EXPECT_EQ(sheet->pos(), centred);
}

TEST_F(ViewPrint, TheUnitPictureIsSwitchedOffByTheRightButtonAndPrintsNothing) {
    start();
    // The window is kept small so that the picture would have room to be dragged. Otherwise an
    // unchanged position would prove nothing.
    frmViewPrint* w = preview(state::Sheet::Picture, QSize(400, 300));
    QTest::mousePress(w->OLE1, Qt::RightButton, {}, QPoint(10, 10));
    // The right button disables the picture, and both dragging and printing respect that: the
    // position stays the same and no output file appears.
    EXPECT_FALSE(w->OLE1->isEnabled());
    const QPoint at = w->OLE1->pos();
    QTest::mousePress(w->OLE1, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(w->OLE1, QPoint(0, 0));
    EXPECT_EQ(w->OLE1->pos(), at);
    w->Button("Print")->trigger();
    EXPECT_FALSE(QFile::exists(dir_.file("print.pdf")));
}

TEST_F(ViewPrint, AMetafileUnitPictureIsDrawnAnewAtTheSheetsSize) {
    start();
    QFile file(QStringLiteral(KORVANTA_METAFILES "/draw.emf"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    views::UnitPicture stored;
    stored.kind = views::UnitPicture::Kind::Embedded;
    stored.bytes = file.readAll();
    // The picture is stored for the open job before the preview is created, so that the preview
    // finds it when it loads.
    ASSERT_TRUE(views::SaveUnitPicture(views::OpenJobType(), stored));

    frmViewPrint* w = preview(state::Sheet::Picture);
    for (int i = 0; i < 5; ++i) w->Button("Plus")->trigger();
    QApplication::processEvents();
    // Both images are brought to the same format, so the comparison below is about their pixels.
    const QImage shown = w->OLE1->grab().toImage().convertToFormat(QImage::Format_RGB32);

    // As vectors at the sheet's size, not its own small bitmap enlarged.
    QImage sharp(shown.size(), QImage::Format_RGB32);
    // A new QImage has undefined contents, so the background must be filled before drawing.
    sharp.fill(Qt::white);
    {
        // The block ends the painter before the image is compared.
        QPainter p(&sharp);
        const views::UnitPicture unit = views::LoadUnitPicture(views::OpenJobType());
        views::RenderUnitPicture(p, QRectF(sharp.rect()), unit.image(), unit.drawing());
    }
    EXPECT_EQ(shown, sharp);
    w->close();
}

// --- Copy and print ----------------------------------------------------------------------

TEST_F(ViewPrint, CopyPutsTheSheetAsDrawnAtItsZoom) {
    start();
    forms::ScopedMemoryClipboard clipboard;
    frmViewPrint* w = preview(state::Sheet::Graphik);
    w->Button("Plus")->trigger();
    w->Button("Copy")->trigger();
    // The copy has the sheet's size at 110 %, so what is copied follows the zoom rather than the
    // paper.
    EXPECT_EQ(clipboard->GetImage().size(), w->pctList->size());
    EXPECT_FALSE(clipboard->GetImage().isNull());
}

TEST_F(ViewPrint, DiagramPrintedFromThePreviewCarriesItsLegendOnPaper) {
    start();
    open(kVectors);
    main_->findChild<QAction*>("mnuViewDiagram")->trigger();
    QApplication::processEvents();
    gMasMode = 1;
    gMasValue = 0.125;
    // Set up before the menu item is triggered, because the preview opened there is modal and the
    // trigger does not return until the dialog is rejected.
    OnDialog<frmViewPrint> act([](frmViewPrint& p) {
        EXPECT_TRUE(gViewPrintLoaded);
        p.Button("Plus")->trigger();
        p.Button("Print")->trigger();
        // The flag is up only during printing and must be down again while the preview is still
        // open.
        EXPECT_FALSE(gPrintDirect);
        p.reject();
    });
    main_->mnuFilePrintView->trigger();
    EXPECT_EQ(act.times(), 1);
    EXPECT_EQ(gPrinted.sheet, kDiagram);
    EXPECT_FALSE(gViewPrintLoaded);
    EXPECT_EQ(gZoom, 110);  // kept after the window closed
    const QString text = pdfText(dir_.file("print.pdf"));
    // The checks that do not read the paper come first, so they count even where the text of the
    // PDF cannot be extracted.
    if (text.isEmpty()) GTEST_SKIP() << "pdftotext not installed";
    EXPECT_TRUE(text.contains("ВЕКТОРНАЯ ДИАГРАММА"));
    EXPECT_TRUE(text.contains("Таблицы"));  // the job's remark in the header
    EXPECT_TRUE(text.contains("Направление: Вертикальное"));
    // The value set by hand above, 0.125, printed with a decimal comma.
    EXPECT_TRUE(text.contains("Масштаб: 0,125 мм"));
    EXPECT_TRUE(text.contains("2 - Номинал"));
    EXPECT_TRUE(text.contains("Опора 1"));
}

TEST_F(ViewPrint, AutomaticScaleOnPaperIsTheOneTheSheetShowed) {
    start();
    gMasMode = 0;
    frmViewPrint* w = preview(kDiagram);
    w->Button("Plus")->trigger();
    w->Button("Print")->trigger();
    EXPECT_EQ(gMasMode, 0);
    const QString text = pdfText(dir_.file("print.pdf"));
    if (text.isEmpty()) GTEST_SKIP() << "pdftotext not installed";
    // The paper has a different size from the zoomed sheet, so a scale worked out for it could
    // differ. The printed legend must give the scale of the sheet on screen.
    EXPECT_TRUE(text.contains("Масштаб: " + vb::DoubleText(w->SheetScale()) + " мм")) << text.toStdString();
}

TEST_F(ViewPrint, ShaftLineAndChartPrintFromTheFileMenu) {
    start();
    forms::ScopedMemoryClipboard clipboard;
    // Something of the user's is put on the clipboard first, so that any use of it by the printing
    // would show.
    clipboard->SetText("что было у пользователя");
    main_->findChild<QAction*>("mnuViewGraphik")->trigger();
    QApplication::processEvents();
    // The view opened last decides what this item prints: the chart here and the shaft line
    // further down, both into the same output file.
    main_->mnuFilePrint->trigger();
    EXPECT_EQ(gPrinted.sheet, state::Sheet::Graphik);
    EXPECT_EQ(clipboard->GetText(), "что было у пользователя");  // the chart never passes through it
    QString text = pdfText(dir_.file("print.pdf"));
    if (text.isEmpty()) GTEST_SKIP() << "pdftotext not installed";
    EXPECT_TRUE(text.contains("1 - Холостой ход"));
    EXPECT_TRUE(text.contains("Корванта v"));

    main_->findChild<QAction*>("mnuViewLine")->trigger();
    QApplication::processEvents();
    main_->mnuFilePrint->trigger();
    EXPECT_FALSE(gPrintDirect);
    text = pdfText(dir_.file("print.pdf"));
    EXPECT_TRUE(text.contains("ЛИНИЯ ВАЛА"));
}

TEST_F(ViewPrint, APrinterThatRefusesIsToldAndTheFlagComesDown) {
    start();
    forms::simulateNoPrinter();
    for (void (*print)() : {print::PrintDiagram, print::PrintShaftLine, print::PrintGraphik}) {
        // Emptied before each print, so the count of one below belongs to this call alone.
        user_->clear();
        print();
        EXPECT_FALSE(gPrintDirect);
        // Stops the test before messages()[0] is read from an empty list.
        ASSERT_EQ(messages().size(), 1);
        EXPECT_EQ(messages()[0].title, "Печать");
    }
    user_->clear();
    // The unit picture stays silent even without a printer, unlike the three drawn sheets.
    print::PrintPicture();
    EXPECT_TRUE(messages().isEmpty());
}

// --- The scale window ----------------------------------------------------------------------

struct MasCase {
    // The scale mode and value before opening, the option clicked, and the state expected
    // afterwards. Mode 0 is automatic and 1 by hand; scroll counts thousandths, so 125 stands for
    // 0,125.
    const char* name;
    int modeBefore;
    double valueBefore;
    int choose;  // the option clicked after opening; -1 none
    int mode;
    int scroll;
    bool enabled;  // the value, its label and its scroll bar
    double value;
    const char* label;
    bool message;
};

std::ostream& operator<<(std::ostream& os, const MasCase& c) { return os << c.name; }

class ScaleWindow : public ViewPrint, public ::testing::WithParamInterface<MasCase> {};

// The window on its own (no sheet to redraw), so the value is what the case gives.
TEST_P(ScaleWindow, ModeValueAndControls) {
    const MasCase& c = GetParam();
    // The window takes its first state from these two globals, so they are set before it is
    // created.
    gMasMode = c.modeBefore;
    gMasValue = c.valueBefore;
    frmMas mas(nullptr);
    // The window lives on the stack, so it must not delete itself when closed.
    mas.setAttribute(Qt::WA_DeleteOnClose, false);
    if (c.choose >= 0) mas.optMas[c.choose]->click();
    EXPECT_EQ(gMasMode, c.mode);
    EXPECT_TRUE(mas.optMas[c.mode]->isChecked());
    EXPECT_TRUE(mas.optMas[c.mode]->font().bold());
    // With two options, 1 - mode is the one not chosen. Bold type must move along with the choice.
    EXPECT_FALSE(mas.optMas[1 - c.mode]->font().bold());
    EXPECT_EQ(mas.vscEd->value(), c.scroll);
    EXPECT_EQ(mas.vscEd->isEnabled(), c.enabled);
    EXPECT_EQ(mas.lblEd->isEnabled(), c.enabled);
    EXPECT_EQ(mas.lblEdI->isEnabled(), c.enabled);
    EXPECT_DOUBLE_EQ(gMasValue, c.value);
    EXPECT_EQ(mas.lblEd->text(), c.label);
    const auto shown = messages();
    ASSERT_EQ(shown.size(), c.message ? 1 : 0);
    if (c.message) {
        EXPECT_EQ(shown[0].title, "Масштаб");
        EXPECT_EQ(shown[0].text, "Значение масштаба слишком велико, регулировка масштаба в ручную невозможно.");
    }
}

// By hand, the scale is rounded to thousandths: 0.0875 gives 87.5, then 88 and 0.088. The least is
// one step, so 0.0003 becomes 0.001. From 100 upwards the change is refused with a message and the
// mode returns to automatic, leaving the value as it was. Going back to automatic disables the
// scroll bar but leaves its position at 200.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScaleWindow,
    ::testing::Values(MasCase{"OpensAutomatic", 0, 0.125, -1, 0, 1, false, 0.125, "0,125", false},
                      MasCase{"HandTakesTheScale", 0, 0.125, 1, 1, 125, true, 0.125, "0,125", false},
                      MasCase{"HandRoundsToThousandths", 0, 0.0875, 1, 1, 88, true, 0.088, "0,088", false},
                      MasCase{"HandAtOne", 0, 1.0, 1, 1, 1000, true, 1.0, "1", false},
                      MasCase{"HandAtHundredRefused", 0, 100.0, 1, 0, 1, false, 100.0, "100", true},
                      MasCase{"HandAboveHundredRefused", 0, 250.5, 1, 0, 1, false, 250.5, "250,5", true},
                      MasCase{"TinyScaleTakesTheLeast", 0, 0.0003, 1, 1, 1, true, 0.001, "0,001", false},
                      MasCase{"ReopenedByHand", 1, 0.2, -1, 1, 200, true, 0.2, "0,2", false},
                      MasCase{"BackToAutomatic", 1, 0.2, 0, 0, 200, false, 0.2, "0,2", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ViewPrint, ScaleStepsRedrawTheSheetWithinTheirBounds) {
    start();
    gMasMode = 0;
    frmViewPrint* w = preview(kDiagram);
    const double sheetScale = w->SheetScale();
    // Makes sure the sheet's own scale lies above the least value, so that the change to manual
    // starts from it and not from the lower limit.
    ASSERT_GT(sheetScale, 0.001);
    frmMas mas(w);
    mas.setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_EQ(mas.lblEd->text(), vb::DoubleText(sheetScale));
    // By hand from the scale in force: the sheet's own.
    mas.optMas[1]->click();
    const int start = mas.vscEd->value();
    EXPECT_EQ(start, static_cast<int>(std::lround(sheetScale * 1000)));
    // Taken before the step, so that the comparison shows the sheet really was redrawn with the
    // new scale.
    const QImage before = w->pctList->surface().Image();
    mas.vscEd->triggerAction(QAbstractSlider::SliderSingleStepAdd);  // the lower arrow
    EXPECT_DOUBLE_EQ(gMasValue, (start + 1) / 1000.0);
    EXPECT_EQ(mas.lblEd->text(), vb::DoubleText((start + 1) / 1000.0));
    EXPECT_NE(w->pctList->surface().Image(), before);
    // Values outside the range are held at its ends: 0 becomes 1, or 0.001, and 1000000 becomes
    // 100000, or 100. The scroll bar can thus reach 100, although changing to manual at that scale
    // is refused.
    mas.vscEd->setValue(0);
    EXPECT_DOUBLE_EQ(gMasValue, 0.001);
    mas.vscEd->setValue(1000000);
    EXPECT_DOUBLE_EQ(gMasValue, 100.0);
    // Back to automatic: the sheet's own scale again, the value controls off.
    mas.optMas[0]->click();
    EXPECT_EQ(gMasMode, 0);
    // After 100 by hand, the automatic mode must work out the sheet's scale again instead of
    // keeping the last value.
    EXPECT_DOUBLE_EQ(gMasValue, sheetScale);
    EXPECT_FALSE(mas.vscEd->isEnabled());
}

}  // namespace
