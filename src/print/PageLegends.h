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
// apart down a column, inside `area` (the tops of the lines stay inside it); a list
// that fits one column ends at the area's bottom unless `fromTop`. Returns how many
// were placed.
int FlowLines(forms::Surface& t, const QStringList& lines, int first, const QRect& area, int step,
              int gap, bool fromTop = false);

}  // namespace print
