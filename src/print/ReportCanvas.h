#pragma once

// What a report page needs of a drawing target, in twips from the paper's top-left
// corner: a font, the width of a text in it, filled and outlined rectangles, and text
// at a top-left point. The preview, the printer and tests each give one.

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QRect>
#include <QString>
#include <vector>

#include "print/ReportDesign.h"

class QPainter;

namespace print {

class ReportCanvas {
public:
    virtual ~ReportCanvas() = default;
    virtual void setFont(const ReportFont& font) = 0;
    virtual double textWidth(const QString& text) const = 0;
    virtual void fillRect(const QRect& r, const QColor& color) = 0;
    virtual void frameRect(const QRect& r) = 0;
    // The outlines of a band's cells, all at once.
    virtual void frameRects(const std::vector<QRect>& rects) {
        for (const QRect& r : rects) frameRect(r);
    }
    virtual void text(double x, double y, const QString& text, const QColor& color) = 0;
};

// The Qt font of a report font, sized in twips (so that one painter unit is one twip).
QFont twipsFont(const ReportFont& font);

// A canvas over a painter whose device has `dotsPerInch`; `origin` is where the
// paper's top-left corner lies in device pixels (negative when the device starts at
// its printable area). `lineTwips` is the width of the cell outlines; 0 draws them one
// device pixel wide.
class PainterCanvas : public ReportCanvas {
public:
    PainterCanvas(QPainter& painter, double dotsPerInch, QPointF origin, double lineTwips);
    ~PainterCanvas() override;

    void setFont(const ReportFont& font) override;
    double textWidth(const QString& text) const override;
    void fillRect(const QRect& r, const QColor& color) override;
    void frameRect(const QRect& r) override;
    void frameRects(const std::vector<QRect>& rects) override;
    void text(double x, double y, const QString& text, const QColor& color) override;

private:
    void framePen();

    QPainter& painter_;
    QFont font_;
    QFontMetricsF metrics_;
    ReportFont current_;
    // The widths measured so far, by font: a report measures the same captions on every
    // page and the same values again to align them.
    std::vector<std::pair<ReportFont, QHash<QString, double>>> widths_;
    QHash<QString, double>* currentWidths_ = nullptr;
    bool hasFont_ = false;
    double lineTwips_;
    // The pen last set, so a page of cells does not set it again for every cell.
    enum class Pen { None, Frame, Text } pen_ = Pen::None;
    QColor textColor_;
};

}  // namespace print
