#pragma once

// Window and grid utilities shared by the windows: their rectangle and grid column
// widths kept in the settings, the per-point grid columns, the vectors grid's look,
// the numeric key filter and the gradient background of the drawing windows.

#include <QString>

class QImage;
class QWidget;

namespace shell {

// A window's tag is its dynamic property "Tag" ("TV", "VD" …): the key under which
// section "Position" keeps its rectangle and the widths of its grid `dbGrid`
// (a forms::DataGrid), all in twips, joined by ":". An MDI child keeps the rectangle
// of its frame in the MDI area. Restoring the rectangle follows gSafeForm, the widths
// and row height gSafeTable. A field that is missing or no number ends the restore
// there, keeping what was already applied; neither reports anything.
void LoadFormPosition(QWidget* window);
void SaveFormPosition(QWidget* window);
// The text stored for the window now.
QString FormPositionText(QWidget* window);

// Puts a tool window at the right edge of the screen (Left = screen width − window
// width − 60 twips), its top `topTwips` down, below the main window's toolbar when
// that is shown.
void PlaceAtRightEdge(QWidget* window, int topTwips);

// Brings an MDI child's frame wholly into the visible MDI area: moved in, and made
// smaller only where it is larger than the area. Other windows are left alone.
void KeepInsideArea(QWidget* window);

// Names and shows or hides the grid columns of fields A1…A8, F1…F8, P1…P8 of the
// window's `dbGrid` after gPointName and gPointOn; missing columns are skipped.
void SetGridColumns(QWidget* window);

// The vectors table's grid: editable, or grey and read-only while the balancing
// forecast runs; then its data control `datData` is refreshed.
void SetVectorsEditMode();

// The key filter of numeric text boxes: control codes (up to 26) and the characters
// "0123456789," pass, anything else gives 0 (dropped). Several commas pass.
int FilterKey(int keyAscii);
// Applies FilterKey to what is typed into `edit`; control keys keep their usual work.
void InstallFilterKey(QWidget* edit);

// Paints the gradient background (gColorBackTop… at the top and bottom edges, towards
// gColorBackBottom… in the middle) over the whole image, one row at a time. Nothing on
// a display under 24 bits or an empty image. Returns whether it painted; the caller
// keeps the image as its background picture and draws its view again.
bool DrawBackground(QImage& target);

}  // namespace shell
