#pragma once

// The polar vector diagram of the open job in the current measurement direction.
//
// DrawDiagram draws the whole diagram on any surface: the diagram windows' pictures,
// the preview sheet or the printer. What differs per target follows the printing
// state: gViewPrintLoaded and gPrintDirect (zoom factor k, printer sizes), gMasMode
// and gMasValue (automatic or fixed print scale), gZoom. It writes gPxPerUnit (while
// gAutoScale), gMasValue (automatic mode), gSpicaN/F/D and gPointDrawn, and requeries
// rsVectors. A printing caller sets those flags first and draws its legend after.

namespace dao {
class Recordset;
}

namespace forms {
class Surface;
}

namespace views {

// Pixels of the preview's sheet at 100 % (the page at 96 pixels an inch) to a millimetre
// of paper: the printed "Масштаб: v мм" is then true on paper, where the printer, with six
// times the sheet's pixels, takes six times as many.
inline constexpr double kPxPerMm = 96.0 / 25.4;

// The largest amplitude of a shown point in a shown run (0 when there is none).
// Requeries rsVectors and leaves it after its last row.
float AccountMaxAmplitude();
// The same over the rows of `rs` as they stand, its position left alone.
float LargestAmplitude(const dao::Recordset& rs);

void DrawDiagram(forms::Surface& Target);

// What DrawDiagram records for the other windows (gPxPerUnit, gMasValue, gSpicaN/F/D
// and gPointDrawn), as drawing on Target would record it, without drawing: a window
// whose drawing is put off to the next turn records it at once.
void AccountDiagramState(forms::Surface& Target);

// A line-style code 1…5 as a surface DrawStyle (0 and other codes: solid), and a
// stored line width as a pen width (below 1: 1).
int DrawStyleOf(int styleCode);
int PenWidthOf(int width);

}  // namespace views
