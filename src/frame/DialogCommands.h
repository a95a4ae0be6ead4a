#pragma once

namespace frame {

// Installs the main window's commands that open the frame's own dialogs: set-up,
// reference books, About box and assistant, and the filter's refresh of the sensitivity
// table. Called once at start-up.
void InstallDialogCommands();

// Installs every folder's procedures, the frame's dialogs and the merge: what the
// program runs with. Tests install only the folders they drive.
void InstallAllCommands();

}  // namespace frame
