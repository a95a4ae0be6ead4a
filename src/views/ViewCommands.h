#pragma once

namespace views {

// Installs the main window's commands of the graphic views (opening the vector
// diagram and its full-screen view, "DrawDiagram") and the views' places in
// InitWindows and RefreshVectorViews. Called once at start-up.
void RegisterCommands();

// Redraws the open vector diagram windows (the diagram window and the full screen).
void RedrawDiagramWindows();

}  // namespace views
