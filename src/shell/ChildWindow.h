#pragma once

// What a child window of the MDI area does for the main window's commands itself, as
// Qt's MDI example has its children do: a command asks the current child through this
// interface instead of recognising the child by its caption.

#include "state/TableDescriptions.h"

class QWidget;

namespace forms {
class DataControl;
class DataGrid;
}  // namespace forms

namespace shell {

class ChildWindow {
public:
    virtual ~ChildWindow() = default;

    // Edit > Copy of a drawing window: its picture onto the clipboard, which the command
    // has already emptied. False for a window that has no picture to copy.
    virtual bool CopyPicture() { return false; }

    // File > Print and Print preview of a drawing window: the sheet it prints as, drawn
    // by the print layer; None for a window printed as a report, if at all.
    using Sheet = state::Sheet;
    virtual Sheet PrintSheet() const { return Sheet::None; }

    // The table a data table window shows, in the view it shows it: print, copy, paste
    // and export follow its description. nullptr for a window that shows no table.
    virtual const state::TableDescription* Table() const { return nullptr; }

    // The grid a table window shows its rows in, with the captions and columns the user
    // sees, and the data control that feeds it: copy, paste and export read exactly what
    // is shown there. nullptr for a window without.
    virtual forms::DataGrid* Grid() const { return nullptr; }
    virtual forms::DataControl* Data() const { return nullptr; }
};

// The child-window interface of `window`, or nullptr when it has none.
ChildWindow* AsChildWindow(QWidget* window);
const ChildWindow* AsChildWindow(const QWidget* window);

}  // namespace shell
