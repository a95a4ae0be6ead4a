#include <gtest/gtest.h>

#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "forms/Printer.h"
#include "support/TestSupport.h"
#include "forms/Surface.h"

using namespace forms;

namespace {


// --- Pens ---------------------------------------------------------------------------

struct PenCase {
    int width;
    int style;
    Qt::PenStyle qtStyle;  // CustomDashLine for the dashed ones
    QList<qreal> dashes;
    int qtWidth;
    int density = 1;  // the target's pixels to one of the screen's: 6 on paper
};

class OldPenTest : public ::testing::TestWithParam<PenCase> {};

TEST_P(OldPenTest, DrawsAsTheOldSystemDid) {
    const PenCase& c = GetParam();
    const QPen pen = OldPen(0x0000FF, c.width, c.style, c.density);
    EXPECT_EQ(pen.style(), c.qtStyle);
    if (c.qtStyle == Qt::NoPen) return;
    EXPECT_EQ(pen.width(), c.qtWidth);
    EXPECT_EQ(pen.color(), QColor(255, 0, 0));
    if (c.qtStyle == Qt::CustomDashLine) {
        EXPECT_EQ(pen.dashPattern(), c.dashes);
        // Dots stay dots: no round end closes a gap.
        EXPECT_EQ(pen.capStyle(), Qt::FlatCap);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Styles, OldPenTest,
    ::testing::Values(PenCase{1, vbSolid, Qt::SolidLine, {}, 1},
                      PenCase{1, vbDash, Qt::CustomDashLine, {18, 6}, 1},
                      PenCase{1, vbDot, Qt::CustomDashLine, {3, 3}, 1},
                      PenCase{1, vbDashDot, Qt::CustomDashLine, {9, 6, 3, 6}, 1},
                      PenCase{1, vbDashDotDot, Qt::CustomDashLine, {9, 3, 3, 3, 3, 3}, 1},
                      // wider than 1 on the screen: solid whatever the style
                      PenCase{2, vbDash, Qt::SolidLine, {}, 2},
                      PenCase{5, vbDashDotDot, Qt::SolidLine, {}, 5},
                      // on paper a pen of a screen pixel has the screen's dashes; a wider
                      // one keeps its style, its dashes as much longer as it is wider
                      PenCase{5, vbDot, Qt::CustomDashLine, {3.0 * 6 / 5, 3.0 * 6 / 5}, 5, 6},
                      PenCase{10, vbDot, Qt::CustomDashLine, {3, 3}, 10, 6},
                      PenCase{10, vbDash, Qt::CustomDashLine, {18, 6}, 10, 6},
                      PenCase{15, vbDashDot, Qt::CustomDashLine, {9, 6, 3, 6}, 15, 6},
                      PenCase{30, vbSolid, Qt::SolidLine, {}, 30, 6},
                      // width 0 is 1; an unknown style is solid; 5 draws nothing
                      PenCase{0, vbDot, Qt::CustomDashLine, {3, 3}, 1},
                      PenCase{1, -1, Qt::SolidLine, {}, 1},
                      PenCase{1, vbInsideSolid, Qt::SolidLine, {}, 1},
                      PenCase{3, vbInvisible, Qt::NoPen, {}, 0}));

// --- Window picture ------------------------------------------------------------------

QImage gradient(QSize size) {
    QImage img(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) img.setPixelColor(x, y, QColor(x % 256, y % 256, 90));
    return img;
}

// A window picture cleared to the gradient as its background.
void overGradient(PictureSurface& pic) {
    pic.SetPicture(gradient(pic.Size()));
    pic.Cls();
}

// The image a plain painter draws the expected picture on: the picture's background
// at the picture's density.
QImage expectedSheet(QSize size) {
    QImage e = gradient(size);
    e.setDotsPerMeterX(3780);
    e.setDotsPerMeterY(3780);
    return e;
}

// A plain painter set as a window picture's own: shapes unsmoothed, text smoothed.
void likeThePicture(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);
}

TEST(PictureSurfaceTest, ClsRestoresTheBackgroundPictureOrTheBackColour) {
    PictureSurface pic(QSize(120, 80));
    pic.BackColor = 0x00FF00;
    pic.Cls();
    EXPECT_EQ(pic.Point(10, 10), 0x00FF00);

    pic.SetPicture(gradient(QSize(120, 80)));
    pic.ForeColor = vbBlack;
    pic.DrawWidth = 3;
    pic.Line(0, 40, 119, 40);
    EXPECT_EQ(pic.Point(60, 40), vbBlack);
    pic.CurrentX = 7;
    pic.Cls();
    EXPECT_EQ(pic.Image(), gradient(QSize(120, 80)));
    EXPECT_EQ(pic.CurrentX, 0);

    // The sheet: white, whatever picture the surface had.
    MakeSheet(pic);
    EXPECT_EQ(pic.Point(60, 40), vbWhite);
}

// The measuring ray: an inverted line drawn twice leaves the picture as it was, over a
// gradient and over lines of any colour.
TEST(PictureSurfaceTest, InvertedLineDrawnTwiceLeavesNothing) {
    PictureSurface pic(QSize(200, 150));
    pic.SetPicture(gradient(QSize(200, 150)));
    pic.Cls();
    pic.ForeColor = 0x3366CC;
    pic.DrawWidth = 4;
    pic.Line(0, 0, 199, 149);
    const QImage before = pic.Image();

    pic.DrawMode = vbInvert;
    pic.ForeColor = vbWhite;
    pic.DrawWidth = 1;
    pic.MoveTo(100, 75);
    pic.LineTo(180, 20);
    const QImage drawn = pic.Image();
    EXPECT_NE(drawn, before);
    // Inverted, not painted white: the pixel under the ray is the complement.
    const QColor under = before.pixelColor(140, 48), now = drawn.pixelColor(140, 48);
    const QColor expected(255 - under.red(), 255 - under.green(), 255 - under.blue());
    bool found = false;
    for (int y = 44; y <= 52 && !found; ++y) {
        const QColor b = before.pixelColor(140, y), d = drawn.pixelColor(140, y);
        found = d == QColor(255 - b.red(), 255 - b.green(), 255 - b.blue()) && b != d;
    }
    EXPECT_TRUE(found) << under.name().toStdString() << " " << now.name().toStdString() << " "
                       << expected.name().toStdString();

    pic.MoveTo(100, 75);
    pic.LineTo(180, 20);
    EXPECT_EQ(pic.Image(), before);
    // A ray of no length draws nothing.
    pic.MoveTo(100, 75);
    pic.LineTo(100, 75);
    EXPECT_EQ(pic.Image(), before);
}

// Ellipses on a window picture look the same wherever they land and however often
// the same kind comes back: every one is compared with the same ellipse drawn
// straight onto a plain image with the old pen, over the gradient.
struct EllipseCase {
    const char* name;
    QRect box;
    int width;
    int style;
    int fillStyle;
};

void PrintTo(const EllipseCase& c, std::ostream* os) { *os << c.name; }

class PictureEllipse : public ::testing::TestWithParam<EllipseCase> {};

TEST_P(PictureEllipse, IsDrawnAsThePenDrawsItAnywhere) {
    const EllipseCase& c = GetParam();
    const QSize size(260, 200);
    PictureSurface pic(size);
    overGradient(pic);
    QImage expected = gradient(size);
    QPainter p(&expected);
    p.setRenderHint(QPainter::Antialiasing, false);
    pic.ForeColor = 0x3366CC;
    pic.FillColor = 0x00AA00;
    pic.DrawWidth = c.width;
    pic.DrawStyle = c.style;
    pic.FillStyle = c.fillStyle;
    p.setPen(OldPen(pic.ForeColor, c.width, c.style));
    p.setBrush(c.fillStyle == vbFSTransparent ? QBrush(Qt::NoBrush) : QBrush(QColor(0, 0xAA, 0)));
    // The same ellipse at several places, the first and last at the picture's edges.
    for (const QPoint at : {QPoint(0, 0), QPoint(37, 11), QPoint(120, 90), QPoint(37, 150),
                            QPoint(size.width() - c.box.width() / 2, size.height() - 3)}) {
        const QRect b = c.box.translated(at);
        pic.Ellipse(b.left(), b.top(), b.right() + 1, b.bottom() + 1);
        p.drawEllipse(QRectF(QPointF(b.left(), b.top()), QPointF(b.right() + 1, b.bottom() + 1)));
    }
    p.end();
    EXPECT_EQ(pic.Image(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PictureEllipse,
    ::testing::Values(EllipseCase{"RunDot", QRect(0, 0, 2, 2), 2, vbSolid, vbFSSolid},
                      EllipseCase{"RunDotPrinterPen", QRect(0, 0, 2, 2), 10, vbSolid, vbFSSolid},
                      EllipseCase{"HollowDashed", QRect(0, 0, 25, 13), 1, vbDash, vbFSTransparent},
                      EllipseCase{"WidePenFilled", QRect(0, 0, 31, 31), 4, vbSolid, vbFSSolid},
                      EllipseCase{"LargeCircle", QRect(0, 0, 120, 80), 2, vbDot, vbFSTransparent}),
    [](const auto& info) { return std::string(info.param.name); });

// Lines on a window picture: however the surface hands them to the painter, they come
// out as a plain QPainter draws them one by one, in order with the shapes and text
// between them, and a pixel read back already shows the lines drawn before it.
struct LinesCase {
    const char* name;
    int width;
    int style;
};

void PrintTo(const LinesCase& c, std::ostream* os) { *os << c.name; }

class PictureLines : public ::testing::TestWithParam<LinesCase> {};

TEST_P(PictureLines, AreDrawnInOrderAsThePainterDrawsThem) {
    const LinesCase& c = GetParam();
    const QSize size(240, 180);
    PictureSurface pic(size);
    overGradient(pic);
    QImage expected = expectedSheet(size);
    QPainter p(&expected);
    likeThePicture(p);
    const auto line = [&](int color, int width, QPoint a, QPoint b) {
        pic.ForeColor = color;
        pic.DrawWidth = width;
        pic.DrawStyle = c.style;
        pic.MoveTo(a.x(), a.y());
        pic.LineTo(b.x(), b.y());
        p.setPen(OldPen(color, width, c.style));
        p.drawLine(a, b);
    };
    // A star of crossing lines in one pen, then in a second colour over it.
    for (int i = 0; i < 6; ++i) line(0x3366CC, c.width, QPoint(120, 90), QPoint(20 + 40 * i, i % 2 ? 10 : 170));
    for (int i = 0; i < 3; ++i) line(0x00AA00, c.width, QPoint(10, 20 + 60 * i), QPoint(230, 160 - 50 * i));
    EXPECT_EQ(pic.Point(10, 20), 0x00AA00) << "the last line shows before anything else is drawn";
    // Text across the lines, then lines across the text.
    pic.ForeColor = 0x0000FF;
    pic.TextOut(90, 80, QStringLiteral("123,5/270°"));
    p.setFont(pic.CurrentFont());
    p.setPen(QColor(0xFF, 0, 0));
    p.drawText(QPointF(90, 80 + QFontMetricsF(pic.CurrentFont(), &expected).ascent()),
               QStringLiteral("123,5/270°"));
    line(0x3366CC, c.width + 1, QPoint(80, 85), QPoint(170, 95));
    line(0x3366CC, c.width, QPoint(95, 70), QPoint(100, 100));
    p.end();
    EXPECT_EQ(pic.Image(), expected);
}

INSTANTIATE_TEST_SUITE_P(Pens, PictureLines,
                         ::testing::Values(LinesCase{"Thin", 1, vbSolid}, LinesCase{"Wide", 3, vbSolid},
                                           LinesCase{"Dashed", 1, vbDash},
                                           LinesCase{"DashDotDot", 1, vbDashDotDot},
                                           LinesCase{"WideDotted", 2, vbDot}),
                         [](const auto& info) { return std::string(info.param.name); });

// Text on a window picture: each line lands exactly where and as a plain QPainter
// writes it at the surface's baseline, also when the same line comes back.
struct TextCase {
    const char* name;
    const char* font;
    double size;
    bool bold;
    const char* line;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class PictureText : public ::testing::TestWithParam<TextCase> {};

TEST_P(PictureText, IsWrittenAsThePainterWritesIt) {
    const TextCase& c = GetParam();
    const QSize size(300, 160);
    PictureSurface pic(size);
    overGradient(pic);
    pic.FontName = QString::fromUtf8(c.font);
    pic.FontSize = c.size;
    pic.FontBold = c.bold;
    pic.ForeColor = 0x3366CC;
    const QString line = QString::fromUtf8(c.line);
    QImage expected = expectedSheet(size);
    QPainter p(&expected);
    likeThePicture(p);
    for (const QPoint at : {QPoint(0, 0), QPoint(41, 17), QPoint(41, 90), QPoint(250, 140)}) {
        pic.TextOut(at.x(), at.y(), line);
        p.setFont(pic.CurrentFont());
        p.setPen(QColor(0xCC, 0x66, 0x33));
        p.drawText(QPointF(at.x(), at.y() + QFontMetricsF(pic.CurrentFont(), &expected).ascent()), line);
    }
    p.end();
    EXPECT_NE(expected, gradient(size)) << "something was written";
    EXPECT_EQ(pic.Image(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, PictureText,
    ::testing::Values(TextCase{"RunNumber", "Arial", 8, false, "17"},
                      TextCase{"Value", "Arial", 8, false, "123,5/270°"},
                      TextCase{"BoldCyrillic", "Arial Cyr", 12, true, "Подшипник №3"},
                      TextCase{"Small", "MS Sans Serif", 6, false, "ϕ 0,25"}),
    [](const auto& info) { return std::string(info.param.name); });

// Text written right after a line of its colour, in whatever pen the line took, is the
// text a plain pen of that colour writes.
TEST(PictureSurfaceTest, TextAfterALineOfItsColourIsWrittenAsAlone) {
    const QSize size(200, 120);
    for (const auto& [width, style] : {std::pair{1, vbSolid}, std::pair{3, vbSolid}, std::pair{1, vbDash}}) {
        PictureSurface pic(size);
        overGradient(pic);
        pic.ForeColor = 0x3366CC;
        pic.DrawWidth = width;
        pic.DrawStyle = style;
        QImage expected = expectedSheet(size);
        QPainter p(&expected);
        likeThePicture(p);
        p.setFont(pic.CurrentFont());
        for (const int y : {10, 60}) {
            pic.MoveTo(5, y);
            pic.LineTo(190, y + 30);
            pic.TextOut(20, y, QStringLiteral("45,2/123°"));
            p.setPen(OldPen(0x3366CC, width, style));
            p.drawLine(QPointF(5, y), QPointF(190, y + 30));
            p.setPen(QColor(0xCC, 0x66, 0x33));
            p.drawText(QPointF(20, y + QFontMetricsF(pic.CurrentFont(), &expected).ascent()), QStringLiteral("45,2/123°"));
        }
        p.end();
        EXPECT_EQ(pic.Image(), expected) << width << " " << style;
    }
}

// A picture drawn only in the strips other windows leave in view changes those strips
// exactly as a painter clipped to them would, and not one pixel outside: dots, wide
// lines and labels wholly outside, across a strip's edge and between two strips.
TEST(PictureSurfaceTest, DrawnInStripsChangesTheStripsAlone) {
    const QSize size(260, 200);
    const QRegion strips = QRegion(0, 0, 260, 14) + QRegion(0, 14, 9, 186) + QRegion(200, 150, 60, 50);
    PictureSurface pic(size);
    overGradient(pic);
    pic.SetClip(strips);
    QImage expected = expectedSheet(size);
    QPainter p(&expected);
    likeThePicture(p);
    p.setClipRegion(strips);
    p.setFont(pic.CurrentFont());
    const QString label = QStringLiteral("77");
    const qreal ascent = QFontMetricsF(pic.CurrentFont(), &expected).ascent();
    // Run dots, a wide vector and a label at each place: inside a strip, across an
    // edge, in the middle of the covered part, and a line from one strip to another.
    for (const QPoint at : {QPoint(100, 5), QPoint(5, 100), QPoint(120, 90), QPoint(60, 14), QPoint(7, 40),
                            QPoint(199, 149), QPoint(180, 170)}) {
        pic.ForeColor = 0x3366CC;
        pic.FillColor = 0x3366CC;
        pic.FillStyle = vbFSSolid;
        pic.DrawStyle = vbSolid;
        pic.DrawWidth = 2;
        pic.Ellipse(at.x() - 1, at.y() - 1, at.x() + 1, at.y() + 1);
        p.setPen(OldPen(0x3366CC, 2, vbSolid));
        p.setBrush(QColor(0xCC, 0x66, 0x33));
        p.drawEllipse(QRectF(QPointF(at.x() - 1, at.y() - 1), QPointF(at.x() + 1, at.y() + 1)));
        pic.DrawWidth = 3;
        pic.MoveTo(130, 100);
        pic.LineTo(at.x(), at.y());
        p.setPen(OldPen(0x3366CC, 3, vbSolid));
        p.drawLine(QPoint(130, 100), at);
        pic.ForeColor = 0x00AA00;
        pic.TextOut(at.x() + 3, at.y() - 6, label);
        p.setPen(QColor(0, 0xAA, 0));
        p.drawText(QPointF(at.x() + 3, at.y() - 6 + ascent), label);
    }
    p.end();
    pic.SetClip(QRegion());
    const QImage drawn = pic.Image();
    EXPECT_NE(expected, gradient(size)) << "something was drawn";
    EXPECT_EQ(drawn, expected);
}

// An image put back while the picture is drawn in strips takes the strips alone, and
// the whole picture once it is drawn whole again.
TEST(PictureSurfaceTest, AnImagePutBackInStripsTakesTheStripsAlone) {
    const QSize size(260, 200);
    const QRegion strips = QRegion(0, 0, 260, 14) + QRegion(0, 14, 9, 186) + QRegion(200, 150, 60, 50);
    PictureSurface pic(size);
    overGradient(pic);
    QImage layer(size, QImage::Format_RGB32);
    layer.fill(QColor(200, 10, 10));
    pic.SetClip(strips);
    pic.SetImage(layer);
    pic.SetClip(QRegion());
    QImage expected = expectedSheet(size);
    {
        QPainter p(&expected);
        p.setClipRegion(strips);
        p.fillRect(expected.rect(), QColor(200, 10, 10));
    }
    EXPECT_EQ(pic.Image(), expected);
    pic.SetImage(layer);
    EXPECT_EQ(pic.Image().convertToFormat(QImage::Format_RGB32), layer);
}

TEST(PictureSurfaceTest, ShapesTextAndScaleUnits) {
    PictureSurface pic(QSize(300, 200));
    pic.BackColor = vbWhite;
    pic.Cls();
    EXPECT_DOUBLE_EQ(pic.ScaleWidth(), 300);

    // A filled ellipse in FillColor with the pen's outline; a hollow one is not filled.
    pic.FillStyle = vbFSSolid;
    pic.FillColor = 0xFF0000;  // blue
    pic.ForeColor = vbBlack;
    pic.Ellipse(10, 10, 50, 50);
    EXPECT_EQ(pic.Point(30, 30), 0xFF0000);
    pic.FillStyle = vbFSTransparent;
    pic.Ellipse(60, 10, 100, 50);
    EXPECT_EQ(pic.Point(80, 30), vbWhite);

    // Twips: 15 to a pixel on a picture.
    pic.ScaleMode = vbTwips;
    EXPECT_DOUBLE_EQ(pic.ScaleWidth(), 4500);
    pic.ForeColor = 0x0000FF;
    pic.PSet(150 * 15, 150 * 15);
    pic.ScaleMode = vbPixels;
    EXPECT_EQ(pic.Point(150, 150), 0x0000FF);

    // Text in ForeColor, top-left at the point; Print moves down by one line each.
    pic.ForeColor = vbBlack;
    pic.FontSize = 12;
    const double h = pic.TextHeight("Размер окна");
    EXPECT_GT(h, 10);
    EXPECT_DOUBLE_EQ(pic.TextHeight("a\r\nb"), 2 * h);
    EXPECT_GT(pic.TextWidth("Размер окна"), pic.TextWidth("Размер"));
    pic.CurrentX = 20;
    pic.CurrentY = 100;
    pic.Print("ЖЖЖ\nЖЖЖ");
    EXPECT_DOUBLE_EQ(pic.CurrentY, 100 + 2 * h);
    EXPECT_DOUBLE_EQ(pic.CurrentX, 0);
    const QImage img = pic.Image();
    int dark = 0;
    for (int y = 100; y < 100 + static_cast<int>(h); ++y)
        for (int x = 20; x < 20 + static_cast<int>(pic.TextWidth("ЖЖЖ")); ++x)
            if (img.pixelColor(x, y).lightness() < 128) ++dark;
    EXPECT_GT(dark, 10);
}

// --- Printer ---------------------------------------------------------------------------

class PrinterSurfaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        pdf_ = dir_.filePath("page.pdf");
        setPrinterOutputFile(pdf_);
        printer().setPageSize(QPageSize(QPageSize::A4));
        printer().setPageMargins(QMarginsF(0, 0, 0, 0));
    }
    void TearDown() override {
        setPrinterOrientation(vbPRORPortrait);
        clearPrinterOverride();
    }
    QTemporaryDir dir_;
    QString pdf_;
};

TEST_F(PrinterSurfaceTest, FixedResolutionPagesAndText) {
    PrinterSurface p;
    // A printer starts in twips; A4 is 210 mm = 11906 twips wide.
    EXPECT_EQ(p.ScaleMode, vbTwips);
    EXPECT_NEAR(p.PageWidthTwips(), 11906, 10);
    EXPECT_NEAR(p.ScaleWidth(), p.PageWidthTwips(), 0.01);
    p.ScaleMode = vbPixels;
    EXPECT_NEAR(p.ScaleWidth(), p.PageWidthTwips() * 576.0 / 1440, 1e-6);
    EXPECT_FALSE(p.Started());

    // Text keeps its proportion to the page: 8 points are six screen-sized heights.
    PictureSurface screen(QSize(100, 100));
    p.FontSize = screen.FontSize = 8;
    EXPECT_NEAR(p.TextHeight("1") / screen.TextHeight("1"), 6.0, 0.7);
    EXPECT_FALSE(p.Started()) << "measuring must not start a document";

    // The left half of the first page black; a second page with text.
    p.FillStyle = vbFSSolid;
    p.FillColor = vbBlack;
    p.Rectangle(0, 0, static_cast<int>(p.ScaleWidth() / 2), static_cast<int>(p.ScaleHeight()));
    p.FontSize = 12;
    p.ForeColor = vbBlack;
    p.NewPage();
    p.TextOut(200, 200, "Векторная диаграмма");
    p.EndDoc();
    EXPECT_FALSE(p.Failed());

    const QString info = testsupport::runTool("pdfinfo", {pdf_});
    if (info.isEmpty()) GTEST_SKIP() << "poppler-utils not installed";
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+2\\b"))) << info.toStdString();
    EXPECT_TRUE(testsupport::runTool("pdftotext", {pdf_, "-"}).contains("Векторная диаграмма"));

    const QString png = dir_.filePath("page");
    testsupport::runTool("pdftoppm", {"-r", "20", "-f", "1", "-l", "1", "-png", "-singlefile", pdf_, png});
    const QImage page(png + ".png");
    ASSERT_FALSE(page.isNull());
    const int w = page.width(), h = page.height();
    EXPECT_LT(page.pixelColor(w / 4, h / 2).lightness(), 60);
    EXPECT_GT(page.pixelColor(3 * w / 4, h / 2).lightness(), 200);
    EXPECT_GT(page.pixelColor(w / 2 + 3, h / 2).lightness(), 200);
    EXPECT_LT(page.pixelColor(w / 2 - 3, h / 2).lightness(), 60);
}

TEST_F(PrinterSurfaceTest, NoPrinterDrawsNothingAndSaysSo) {
    simulateNoPrinter();
    PrinterSurface p;
    p.TextOut(10, 10, "x");
    p.NewPage();
    EXPECT_TRUE(p.Failed());
    EXPECT_FALSE(p.Started());
    p.EndDoc();
}

// --- Recording --------------------------------------------------------------------------

TEST(RecordingSurfaceTest, RecordsEveryCallWithItsPen) {
    RecordingSurface r(400, 300);
    r.FontSize = 8;
    EXPECT_DOUBLE_EQ(r.TextWidth("12345"), 30);
    EXPECT_DOUBLE_EQ(r.TextHeight("1"), 10);
    r.FontSize = 16;
    EXPECT_DOUBLE_EQ(r.TextWidth("12"), 24);

    r.ForeColor = 0x123456;
    r.DrawWidth = 3;
    r.DrawStyle = vbDot;
    r.MoveTo(1, 2);
    r.LineTo(3, 4);
    r.ScaleMode = vbTwips;
    r.Line(15, 30, 150, 300);  // twips -> pixels
    r.Cls();
    r.TextOut(5, 6, "Пуск");

    const auto& ops = r.Ops();
    ASSERT_EQ(ops.size(), 4u);
    EXPECT_EQ(ops[0].kind, RecordingSurface::Kind::Line);
    EXPECT_EQ(ops[0].from, QPointF(1, 2));
    EXPECT_EQ(ops[0].to, QPointF(3, 4));
    EXPECT_EQ(ops[0].color, 0x123456);
    EXPECT_EQ(ops[0].width, 3);
    EXPECT_EQ(ops[0].style, vbDot);
    EXPECT_EQ(ops[1].from, QPointF(1, 2));
    EXPECT_EQ(ops[1].to, QPointF(10, 20));
    EXPECT_EQ(ops[2].kind, RecordingSurface::Kind::Clear);
    ASSERT_EQ(r.Texts("Пуск").size(), 1u);
    EXPECT_EQ(r.Texts("Пуск")[0].from, QPointF(5, 6));
    EXPECT_DOUBLE_EQ(r.Texts("Пуск")[0].fontSize, 16);
}

}  // namespace
