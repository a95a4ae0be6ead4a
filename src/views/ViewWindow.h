#pragma once

// What the view windows share: the background of their pictures and the note of a
// window too small to draw in.

#include <QSize>

class QWidget;

namespace forms {
class PictureSurface;
}

namespace views {

// The gradient background when the display has the colours for it, else the plain back
// colour; the picture is cleared to it.
void PaintDiagramBackground(forms::PictureSurface& picture);

// Clears the picture and writes "Размер окна" / "слишком мал" in the middle of an area
// of the size given.
void DrawTooSmall(forms::PictureSurface& picture, QSize area);

// Makes the MDI child view open wholly inside the visible MDI area: once it is first
// shown (placed by the area or at its saved rectangle) it is moved in, and shrunk only
// where it is larger than the area.
void OpenInsideArea(QWidget* window);

}  // namespace views
