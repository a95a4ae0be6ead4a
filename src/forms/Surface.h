#pragma once

// Drawing surfaces: one vocabulary for everything the views draw on, so that one
// drawing routine serves the window pictures, the print preview's sheet, the printer
// and the tests.
//
// The vocabulary is that of the old picture box and printer object:
//
//   properties   ForeColor (&HBBGGRR), DrawWidth, DrawStyle, FillStyle, FillColor,
//                DrawMode, FontName, FontSize (points), FontBold, FontItalic,
//                FontUnderline, FontStrikethru, CurrentX, CurrentY, ScaleMode
//   measures     ScaleWidth(), ScaleHeight(), TextWidth(), TextHeight()  (scale units)
//   device calls MoveTo, LineTo, Ellipse, Rectangle, TextOut             (pixels)
//   methods      Cls, Line, Circle, PSet, Point, Print, PaintPicture     (scale units)
//
// Two kinds of coordinates, as before: the device calls take the target's pixels
// whatever ScaleMode says; the methods and the measures work in ScaleMode's unit
// (vbPixels or vbTwips). A drawing routine that sets ScaleMode = vbPixels, as the views
// do, sees one unit everywhere.
//
// Every call reads the properties as they are at that moment: the pen is ForeColor,
// DrawWidth and DrawStyle (see OldPen), shapes are filled with FillColor unless
// FillStyle is vbFSTransparent, text is drawn in ForeColor with its top-left corner at
// the point given and a transparent background. DrawMode = vbInvert makes lines and
// shapes invert the pixels under them, so drawing the same line twice takes it away
// (the measuring ray of the vector diagram); only pictures can invert, the printer
// draws normally.
//
// Targets
// -------
//   PictureSurface   a window's picture: a kept image at 96 pixels per inch that the
//                    window shows (PictureBox) and that survives being covered, over a
//                    background picture (Picture) or the back colour; Cls restores that
//                    background. The print preview's sheet is a PictureSurface with a
//                    white back colour and no picture (MakeSheet).
//   PrinterSurface   the program's printer (forms::printer()) at a fixed 576 logical
//                    pixels per inch, six times the screen's, whatever the device: the
//                    pixel constants of the drawings keep their proportions on paper.
//                    Page size in twips, NewPage, EndDoc. Starts in twips, as a printer
//                    object did.
//   PagePictures     the printer's pages as pictures of any size (the print preview):
//                    drawn and measured as on the printer, then scaled, page by page.
//   RecordingSurface the tests' target: remembers every call with the properties it
//                    was made with; text measures are fixed and simple.
//
// A routine draws into the surface when the data change, and PictureBox::paintEvent
// only shows the kept image. The one exception is a drawing put off while the box was
// covered by other windows (Covered), or drawn only in the strips they left in view
// (PictureSurface::SetClip): BeforePaint lets its owner bring the image up to date as
// the box comes into view, before it is shown.
//
//     forms::PictureSurface& pic = picVectors->surface();
//     pic.ScaleMode = forms::vbPixels;
//     pic.Cls();
//     pic.ForeColor = 0x0000FF;  // red
//     pic.DrawWidth = 2;
//     pic.MoveTo(10, 10);
//     pic.LineTo(100, 50);
//     pic.TextOut(10, 60, QStringLiteral("Режим 1"));
//     pic.Refresh();

#include <QBrush>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QLineF>
#include <QPagedPaintDevice>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <QRegion>
#include <QSizeF>
#include <QStaticText>
#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QPainter;

namespace forms {

// ScaleMode
inline constexpr int vbTwips = 1;
inline constexpr int vbPixels = 3;
// DrawStyle (a program line-style code c is DrawStyle c − 1)
inline constexpr int vbSolid = 0;
inline constexpr int vbDash = 1;
inline constexpr int vbDot = 2;
inline constexpr int vbDashDot = 3;
inline constexpr int vbDashDotDot = 4;
inline constexpr int vbInvisible = 5;
inline constexpr int vbInsideSolid = 6;
// FillStyle
inline constexpr int vbFSSolid = 0;
inline constexpr int vbFSTransparent = 1;
// DrawMode
inline constexpr int vbInvert = 6;
inline constexpr int vbCopyPen = 13;
// Colours (&HBBGGRR)
inline constexpr int vbBlack = 0x000000;
inline constexpr int vbWhite = 0xFFFFFF;

inline constexpr int kTwipsPerInch = 1440;

// The pen the old system drew with: width below 1 counts as 1; on the screen a pen
// wider than 1 is solid whatever its style; DrawStyle 1…4 are dash, dot, dash-dot and
// dash-dot-dot with the old system's dash lengths, 5 draws nothing, anything else is
// solid. Wide pens have round ends and joins.
//
// `density` is how many of the target's pixels stand for one of the screen's (6 on the
// printer): a pen up to that wide is still a one-pixel pen of the screen, keeps its
// style, and its dashes are as long on paper as on the screen. A wider pen on paper
// keeps its style too, its dashes and gaps longer by as much as it is wider, so they
// keep the screen's proportions.
QPen OldPen(int bgrColor, int width, int drawStyle, int density = 1);

class Surface {
public:
    virtual ~Surface();
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    // --- Properties (read by every call) ---
    int ScaleMode = vbPixels;
    int ForeColor = vbBlack;
    int DrawWidth = 1;
    int DrawStyle = vbSolid;
    int FillStyle = vbFSTransparent;
    int FillColor = vbBlack;
    int DrawMode = vbCopyPen;
    QString FontName = QStringLiteral("Arial");
    double FontSize = 8.25;
    bool FontBold = false;
    bool FontItalic = false;
    bool FontUnderline = false;
    bool FontStrikethru = false;
    double CurrentX = 0;  // scale units; where Print writes next
    double CurrentY = 0;

    // --- Measures, in scale units ---
    double ScaleWidth() const;
    double ScaleHeight() const;
    // Of the text in the current font; a text of several lines (CR LF or LF) is as
    // wide as its widest line and as high as all its lines.
    double TextWidth(const QString& text) const;
    double TextHeight(const QString& text) const;
    // Logical pixels per inch of this target.
    virtual double Dpi() const { return 96.0; }
    // The target's pixels that stand for one of the screen's (see OldPen).
    int Density() const;
    // Ends the page and starts the next one on a target that has pages; false (and
    // nothing happens) on the others.
    virtual bool NewPage() { return false; }

    // --- Device calls, in the target's pixels ---
    void MoveTo(int x, int y);
    void LineTo(int x, int y);  // from the last MoveTo/LineTo point; nothing when equal
    void Ellipse(int left, int top, int right, int bottom);
    void Rectangle(int left, int top, int right, int bottom);
    void TextOut(int x, int y, const QString& text);

    // --- Methods, in scale units ---
    // Clears to the background; CurrentX and CurrentY go back to 0.
    void Cls();
    // Line from (x1, y1) to (x2, y2); the current point becomes (x2, y2).
    void Line(double x1, double y1, double x2, double y2);
    // Circle of radius r (scale units of the width) around (x, y).
    void Circle(double x, double y, double r);
    // One dot of DrawWidth in ForeColor.
    void PSet(double x, double y);
    // The colour (&HBBGGRR) of the pixel under (x, y); -1 outside or on the printer.
    int Point(double x, double y) const;
    // Text at (CurrentX, CurrentY); then CurrentX = 0 and CurrentY moves below it.
    void Print(const QString& text);
    // The picture with its top-left at (x, y), at its own size (in pixels of this
    // target) or stretched to width w and height h when both are positive.
    void PaintPicture(const QImage& picture, double x, double y, double w = -1, double h = -1);
    // Shows what was drawn (window pictures); nothing elsewhere.
    virtual void Refresh() {}

    // Scale units <-> the target's pixels for the current ScaleMode.
    double PixelsPerUnit() const;

    // The font the properties describe, sized for this target's pixels.
    QFont CurrentFont() const;

protected:
    Surface() = default;

    // Size of the drawing area in the target's pixels.
    virtual QSizeF PixelSize() const = 0;
    // Text size in the target's pixels, one line.
    virtual QSizeF MeasureLine(const QString& line) const;

    // What each target does; coordinates in the target's pixels.
    virtual void DoClear() = 0;
    virtual void DoLine(QPointF from, QPointF to) = 0;
    virtual void DoEllipse(const QRectF& box) = 0;
    virtual void DoRectangle(const QRectF& box) = 0;
    virtual void DoText(QPointF topLeft, const QString& line) = 0;
    virtual void DoPixel(QPointF at) = 0;
    virtual int DoPoint(QPointF) const { return -1; }
    virtual void DoImage(const QRectF& box, const QImage& picture) = 0;

private:
    QPoint gdiPos_;
    // The font last asked for: the diagram asks for it with every label.
    struct FontMade {
        QString name;
        int pixelSize;
        bool bold, italic, underline, strikethru;
        QFont font;
    };
    mutable std::optional<FontMade> font_;
};

// Common drawing through a QPainter, for the picture and the printer.
class PainterSurface : public Surface {
protected:
    PainterSurface() = default;

    // The painter to draw with, or nullptr when the target cannot be drawn on.
    virtual QPainter* Painter() = 0;
    // The device text is measured for.
    virtual QPaintDevice* Device() const = 0;

    QSizeF MeasureLine(const QString& line) const override;
    void DoLine(QPointF from, QPointF to) override;
    void DoEllipse(const QRectF& box) override;
    void DoRectangle(const QRectF& box) override;
    void DoText(QPointF topLeft, const QString& line) override;
    void DoPixel(QPointF at) override;
    void DoImage(const QRectF& box, const QImage& picture) override;

    // One line of text with its top-left corner at topLeft, the painter's font and pen
    // set.
    virtual void DrawTextLine(QPainter& p, QPointF topLeft, const QString& line);
    // True when nothing drawn inside `box` can reach the pixels this drawing changes.
    virtual bool OutOfView(const QRectF&) const { return false; }

    // Draws the lines kept back so far; everything that draws or reads the target
    // otherwise, or ends drawing, calls it first.
    void FlushLines();
    // The painter was ended: a new one starts with its own font.
    void PainterEnded() { fontSet_.reset(); }

private:
    QPainter* ready(bool shape);
    const QPen& pen();
    // Solid lines of one pen that follow one another go to the painter together (the
    // diagram's vectors and arrows come by the hundred); dashed one-pixel pens would
    // carry their pattern over from line to line, so they draw one at a time.
    std::vector<QLineF> lines_;
    QPen linesPen_;
    // The pen and brush last made from the properties, and the text pen: made again
    // only when the properties change, so the painter sees the same pen and keeps it.
    struct PenMade {
        int color, width, style;
        QPen pen;
    };
    std::optional<PenMade> pen_;
    struct BrushMade {
        bool filled;
        int color;
        QBrush brush;
    };
    std::optional<BrushMade> brush_;
    std::optional<std::pair<int, QPen>> textPen_;
    // The font last given to the painter, which keeps it: setting it again resolves it
    // anew, and the diagram writes its labels by the hundred.
    std::optional<QFont> fontSet_;
    // The metrics of the last font measured, for the device they were measured on.
    struct MetricsMade {
        QPaintDevice* device;
        QPoint dpi;
        QFont font;
        QFontMetricsF metrics;
        // Widths asked for again and again (a drawing measures the same labels each time):
        // a diagram's hundreds of labels, found by one hash and a probe of slots.
        QHash<QString, qreal> widths;
    };
    mutable std::optional<MetricsMade> metrics_;
};

// A window's picture with its kept image.
class PictureSurface : public PainterSurface {
public:
    explicit PictureSurface(QSize size = QSize(1, 1));
    ~PictureSurface() override;

    // What Cls leaves: the background picture over the back colour.
    int BackColor = 0xF0F0F0;  // the system's button face
    void SetPicture(const QImage& picture);  // a null image removes it
    const QImage& Picture() const { return picture_; }

    // The kept image as drawn so far.
    QImage Image();
    // Puts back an image taken from a surface of this size by Image(): what was drawn
    // then stands again, as though drawn anew.
    void SetImage(const QImage& image);
    // New size: the image is cleared to the background.
    void Resize(QSize size);
    QSize Size() const { return image_.size(); }

    // Draws only inside `region` until it is set back to an empty one; the pixels
    // outside keep what they had. A window of which other windows leave a few strips
    // in view draws just those.
    void SetClip(const QRegion& region);
    bool Clipped() const { return !clip_.isEmpty(); }

    void Refresh() override;
    // Called after drawing once the picture is to be shown again (PictureBox repaints).
    std::function<void()> Changed;

protected:
    QSizeF PixelSize() const override { return QSizeF(image_.size()); }
    QPainter* Painter() override;
    QPaintDevice* Device() const override { return const_cast<QImage*>(&image_); }
    void DoClear() override;
    void DoEllipse(const QRectF& box) override;
    void DrawTextLine(QPainter& p, QPointF topLeft, const QString& line) override;
    int DoPoint(QPointF at) const override;
    bool OutOfView(const QRectF& box) const override;

private:
    void endPainting();

    QImage image_;
    QImage picture_;
    QRegion clip_;
    QRectF clipBounds_;
    std::unique_ptr<QPainter> painter_;
    // Small ellipses drawn once per size, pen and fill (see DoEllipse).
    struct StampKey {
        int w, h, color, width, style, fillStyle, fillColor;
        auto operator<=>(const StampKey&) const = default;
    };
    struct Stamp {
        QImage image;
        std::vector<std::pair<QPoint, QRgb>> dots;  // its opaque pixels
        bool opaque;  // nothing but opaque pixels and holes
    };
    std::map<StampKey, Stamp> stamps_;
    // Lines of text laid out once, by font and text.
    std::vector<std::pair<QFont, QHash<QString, QStaticText>>> texts_;
};

// The print preview's sheet: white, no picture.
void MakeSheet(PictureSurface& surface);

// The program's printer. The document starts with the first thing drawn (or
// NewPage) and ends with EndDoc or when the surface goes.
class PrinterSurface : public PainterSurface {
public:
    static constexpr double kDpi = 576.0;

    // Draws on `printer` (a print job's device), forms::printer() when none is given.
    explicit PrinterSurface(QPagedPaintDevice* printer = nullptr);
    ~PrinterSurface() override;

    double Dpi() const override { return kDpi; }
    // The printable area of the page in the printer's current orientation.
    double PageWidthTwips() const;
    double PageHeightTwips() const;

    bool NewPage() override;
    void EndDoc();
    // True once the printer refused to start the document (nothing is drawn then).
    bool Failed() const { return failed_; }
    // True between the first thing drawn and EndDoc.
    bool Started() const { return painter_ != nullptr; }

protected:
    QSizeF PixelSize() const override;
    QPainter* Painter() override;
    QPaintDevice* Device() const override;
    void DoClear() override {}

private:
    QPagedPaintDevice* printer_;
    std::unique_ptr<QPainter> painter_;
    bool failed_ = false;
};

// The printer's pages drawn as pictures (the print preview's sheets): the page of the
// printer, in the printer's logical pixels and measured on the printer, so a picture is
// what the paper shows, scaled to the picture's size. Lines are drawn unsmoothed, so a
// hairline of the paper stays one pixel wide at any size.
class PagePictures : public PainterSurface {
public:
    // Pictures of `size` pixels for each page of `layout` (forms::printer() when none).
    explicit PagePictures(QSize size, QPagedPaintDevice* layout = nullptr);
    ~PagePictures() override;

    double Dpi() const override { return PrinterSurface::kDpi; }
    bool NewPage() override;
    // The pages drawn so far; the first is there (white) even when nothing was drawn.
    const std::vector<QImage>& Pages();
    // The texts written on each page, in the order written.
    const std::vector<QStringList>& PageTexts() const { return texts_; }

protected:
    QSizeF PixelSize() const override;
    QPainter* Painter() override;
    QPaintDevice* Device() const override { return layout_; }
    void DoClear() override;
    void DoText(QPointF topLeft, const QString& line) override;

private:
    void endPage();

    QPagedPaintDevice* layout_;
    QSize size_;
    std::vector<QImage> pages_;
    std::vector<QStringList> texts_;
    std::unique_ptr<QPainter> painter_;
};

// The tests' target: every call with the properties it was made with.
class RecordingSurface : public Surface {
public:
    enum class Kind { Clear, Line, Ellipse, Rectangle, Text, Pixel, Image };
    struct Op {
        Kind kind;
        QPointF from;  // line start, text corner, pixel; box's top-left
        QPointF to;    // line end; box's bottom-right
        QString text;
        int color;
        int width;
        int style;
        int fillStyle;
        int drawMode;
        double fontSize;
    };

    // A drawing area of width × height pixels.
    RecordingSurface(double width, double height) : size_(width, height) {}

    // Text measures at FontSize 8: CharWidth pixels a character, LineHeight a line;
    // both grow in proportion to FontSize.
    double CharWidth = 6.0;
    double LineHeight = 10.0;

    void SetSize(double width, double height) { size_ = QSizeF(width, height); }
    const std::vector<Op>& Ops() const { return ops_; }
    std::vector<Op> Ops(Kind kind) const;
    // The text operations whose text is `text`.
    std::vector<Op> Texts(const QString& text) const;
    void Reset() { ops_.clear(); }

protected:
    QSizeF PixelSize() const override { return size_; }
    QSizeF MeasureLine(const QString& line) const override;
    void DoClear() override;
    void DoLine(QPointF from, QPointF to) override;
    void DoEllipse(const QRectF& box) override;
    void DoRectangle(const QRectF& box) override;
    void DoText(QPointF topLeft, const QString& line) override;
    void DoPixel(QPointF at) override;
    void DoImage(const QRectF& box, const QImage& picture) override;

private:
    void record(Kind kind, QPointF from, QPointF to, const QString& text = {});

    QSizeF size_;
    std::vector<Op> ops_;
};

// The widget that shows a PictureSurface: it keeps the surface at its own size
// (contents cleared on a resize, then Resized is emitted so the owner draws again)
// and passes the mouse and keys on as the old picture box's events did. Coordinates
// are the picture's pixels.
class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);
    PictureSurface& surface() { return surface_; }
    // True while other windows hide every pixel of the box: drawing it would only
    // repaint the windows above it.
    bool Covered() const;
    // Called at the start of each paint with the region painted, before the image is shown.
    std::function<void(const QRegion&)> BeforePaint;

signals:
    void Resized();
    void MouseDown(Qt::MouseButton button, Qt::MouseButtons held, QPointF at);
    void MouseMove(Qt::MouseButtons held, QPointF at);
    void MouseUp(Qt::MouseButton button, QPointF at);
    void Click();
    void KeyPress(int key);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    PictureSurface surface_;
    bool pressed_ = false;
    bool painting_ = false;
};

}  // namespace forms
