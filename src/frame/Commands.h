#pragma once

// Command enabling for the active child window. Each does nothing while the main
// window is not open.

#include <QString>

namespace frame {

// Copy, the Window menu and its buttons; print and preview too when a printer exists.
void EnableCommands(bool enable);
// Edit > Paste and its button.
void EnablePaste(bool enable);
// The Diagram menu (every item, shortcuts included) and its six buttons.
void EnableDiagramCommands(bool enable);
// File > Open, Edit > Cut, Edit > Paste and their buttons (the unit picture).
void EnablePictureCommands(bool enable);
// File > Filter and its button (the sensitivity table's extended view).
void EnableFilterCommands(bool enable);

// The direction items (F2…F7), the toolbar's direction list and Edit > "Изменить
// направление": the balancing forecast turns them off while it holds its scratch rows
// in the current direction, and on again when it ends.
void EnableDirectionCommands(bool enable);

// The groups a child window switches when it becomes current or stops being
// current, by the window's open flag (forms::openFlagOf): nothing for nullptr.
struct ChildGroups {
    bool child = false;      // EnableCommands
    bool paste = false;      // EnablePaste
    bool diagram = false;    // EnableDiagramCommands
    bool picture = false;    // EnablePictureCommands
    bool filterOff = false;  // the Filter goes off when it stops being current
};
ChildGroups GroupsOfWindow(const bool* openFlag);
// Switches the groups of a window on or off, in the order the window does it.
void SwitchChildGroups(const ChildGroups& groups, bool enable);

// The manual sensitivity entry window, modeless without owner (gChuvEdit set first).
void ShowEditDataChuv();

}  // namespace frame
