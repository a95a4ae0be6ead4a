#pragma once

namespace views {

// Installs the main window's commands of the graphic views (the vector diagram, its
// full screen and limit circles, the shaft line, the point presentation, the runs
// shown; "DrawDiagram", "DrawShaftLine", "frmViewMode.ReviewMode"). Called once at
// start-up.
void RegisterCommands();

// Redraws the open vector diagram windows (the diagram window and the full screen).
void RedrawDiagramWindows();

}  // namespace views
