#pragma once

// What a child window of the MDI area does for the main window's commands itself, as
// Qt's MDI example has its children do: a command asks the current child through this
// interface instead of recognising the child by its caption.

class QWidget;

namespace shell {

class ChildWindow {
public:
    virtual ~ChildWindow() = default;

    // Edit > Copy of a drawing window: its picture onto the clipboard, which the command
    // has already emptied. False for a window that has no picture to copy.
    virtual bool CopyPicture() { return false; }

    // File > Print and Print preview of a drawing window: the sheet it prints as, drawn
    // by the print layer; None for a window printed as a report, if at all.
    enum class Sheet { None, Diagram, ShaftLine, Graphik, Picture };
    virtual Sheet PrintSheet() const { return Sheet::None; }

    // Edit > Paste of a data table window: the table a block of cells goes into; None for
    // a window that takes no paste.
    enum class PasteTable { None, Vectors, Mode, Gruz, Speed, LowFreq, HighFreq };
    virtual PasteTable PasteInto() const { return PasteTable::None; }
};

// The child-window interface of `window`, or nullptr when it has none.
ChildWindow* AsChildWindow(QWidget* window);

}  // namespace shell
