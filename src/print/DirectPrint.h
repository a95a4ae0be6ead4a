#pragma once

// Printing of the graphic views straight to the program's printer, one document each,
// without a dialog: the vector diagram and the shaft line drawn again by their own
// drawing routines in the printer's pixels with their page decorations, the chart as a
// page of its own. The unit picture prints nothing.
//
// gPrintDirect is True only while the diagram or the shaft line draws on the printer,
// on every path out. A printer that refuses the document is told to the user.

namespace forms {
class Surface;
}

namespace print {

void PrintDiagram();
void PrintShaftLine();
void PrintGraphik();
void PrintPicture();

// The automatic vector scale of the diagram on the preview's sheet at 100 % for a page
// of that size (the value stays in gMasValue too).
double SheetScale(double pageWidthTwips, double pageHeightTwips);

// The projection angle of the shaft line as its window shows it (0 without the window).
int ShaftLineTheta();

// The chart page on `Target`, whose pixels are k × m times those of a 96-dpi screen
// (k the preview's zoom, m 6 on the printer), for a page of the size given in twips:
// the list of the regimes shown at the left edge ending 90 % of the page down, the
// chart above it at the size it has on the screen for 90 % of the page, and the stamp.
// The preview draws its chart sheet with it, so the sheet is what the paper shows.
void DrawGraphikPage(forms::Surface& Target, double pageWidthTwips, double pageHeightTwips, double k,
                     int m);

}  // namespace print
