#pragma once

// Printing of the graphic views straight to the program's printer, one document each,
// without a dialog: the vector diagram and the shaft line drawn again by their own
// drawing routines in the printer's pixels with their page decorations, the chart as a
// page of its own. The unit picture prints nothing.
//
// gPrintDirect is True only while the diagram or the shaft line draws their paper
// pages, on every path out. A printer that refuses the document, or a PDF file that
// could not be written whole, is told to the user; a PDF file is never left broken.
//
// The print preview draws the same pages (Draw…Pages) onto pictures of the paper, so
// its sheets are the paper at every zoom, page for page.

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

// The pages of each view as paper has them, on the printer or on the preview's
// pictures of the paper (forms::PagePictures); the page is the printer's.
void DrawDiagramPages(forms::Surface& Target);
void DrawShaftLinePages(forms::Surface& Target, int theta);
// The chart with the list of the regimes shown below it, ending 90 % of the page down:
// the chart is shortened by the list's height; only a list that would leave the chart
// less than a third of the page goes on, on pages of its own under a heading.
void DrawGraphikPages(forms::Surface& Target);

}  // namespace print
