#pragma once

namespace tables {

// Installs the main window's commands that open the data table windows (View menu
// and toolbar): an open window comes to the front, a closed one is loaded and shown
// as a child window of the main window; those of the Service menu's tools, each a
// window of its own owned by the main window; and Edit > "Изменить направление".
void RegisterCommands();

}  // namespace tables
