#pragma once

// The page decorations of the printed and previewed views: the product stamp at the
// top-left corner, the vector diagram's legend (title, job header, points, limit
// circles, regimes shown, scale) and the shaft line's heading. They draw in the
// target's pixels after the view itself was drawn there, with the zoom factor k of the
// preview and the device factor m of the printer applied to every layout constant.

#include <QRect>
#include <QStringList>

namespace forms {
class Surface;
}

namespace print {

// "Корванта vX.Y.Z" in small light-grey italics with its top-left at (X, Y) pixels;
// Scale multiplies the font size. Leaves its font on the target.
void OutProductVersion(forms::Surface& Target, double Scale, int X, int Y);

void PrintDiagramLegend(forms::Surface& Target);
// "N - regime" of every regime whose run is shown in the current direction, in the
// regimes' order; the job's recordsets keep their current rows.
QStringList ShownRegimes();
void PrintShaftLineHeading(forms::Surface& Target);

// Lines from `first` on, in columns as wide as the widest and `gap` apart, `step`
// apart down a column, inside `area` (the tops of the lines stay inside it); a line too
// wide for a column goes on in a second and third, set closer, under the text after its
// " - ". A list that fits is balanced over the columns and ends at the area's bottom
// unless `fromTop`; one that does not takes what fits, in order. Returns how many were
// placed.
int FlowLines(forms::Surface& t, const QStringList& lines, int first, const QRect& area, int step,
              int gap, bool fromTop = false);
// How far down the last line's top of the lines from `first` on stands when they are
// laid out in columns over `width`, `step` apart; -1 when a line does not fit at all.
int FlowHeight(const forms::Surface& t, const QStringList& lines, int first, int width, int gap,
               int step);

// The type a list of a page is printed in, black: Arial of `size` points.
struct ListType {
    double size = 8;
    bool bold = false;
};
void SetListType(forms::Surface& t, const ListType& type);

// The lines from `first` on, that did not fit their page, over pages of their own: each
// with the stamp (its size times `k`) and `heading` (bold) at the top, the lines below it
// in `type`, in columns, `margin` pixels from the page's edges.
void ContinueOnPages(forms::Surface& t, const QString& heading, const QStringList& lines, int first,
                     const ListType& type, int step, int gap, int margin, double k);

}  // namespace print
