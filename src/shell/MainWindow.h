#pragma once

// What the windows need of the main window, as a small typed interface: the main window
// implements it and registers itself while it exists, so that no window has to know
// the main window's menus and widgets. Every caller checks Main() for nullptr: the
// windows also run without a main window (tests, the benchmarks).

#include <QObject>
#include <QPoint>
#include <functional>

class QMdiSubWindow;
class QWidget;

namespace shell {

class MainWindow {
public:
    virtual ~MainWindow() = default;

    // The main window itself: the owner of tool windows and modal dialogs.
    virtual QWidget* Widget() = 0;
    // Puts a window into the MDI area as a child window (not yet shown).
    virtual QMdiSubWindow* AddChild(QWidget* window) = 0;
    // The child window whose commands are switched on, or nullptr.
    virtual QWidget* CurrentChild() const = 0;
    // Makes `direction` current, reopens the direction tables and re-initialises the
    // open windows.
    virtual void SetDirection(int direction) = 0;
    // An installed command came or went: the main window enables its commands anew.
    virtual void CommandsChanged() = 0;

    // The toolbar: whether the user chose to see it, whether it is on screen, its height.
    virtual bool ToolbarChosen() const = 0;
    virtual bool ToolbarVisible() const = 0;
    virtual int ToolbarHeight() const = 0;

    // File > Filter and its button (the sensitivity table's extended view).
    virtual void EnableFilterCommands(bool enable) = 0;
    // The direction items, the toolbar's direction list and Edit > "Изменить
    // направление" (off while the balancing forecast holds its scratch rows).
    virtual void EnableDirectionCommands(bool enable) = 0;

    // The context menus the main window keeps for its child windows.
    enum class Popup { Diagram, ShaftLine, Chart, ReviewModes, Sensitivity };
    virtual void ShowPopup(Popup popup, const QPoint& global) = 0;
    // The sensitivity table's context menu: adding always, editing and deleting only on
    // a row entered by hand.
    virtual void SetSensitivityRowCommands(bool handRow) = 0;
    // The shaft line's context menu: the points shown, named after gPointName, none
    // checked; then the point and direction of the job's unit type checked.
    virtual void ResetShaftLineMenu() = 0;
    virtual void CheckShaftLineMenu(int point, int direction) = 0;

    // Edits the open job's header in its dialog; true when it was accepted.
    virtual bool AskJobHeader(QWidget* parent) = 0;
};

// The open main window, or nullptr (none made yet, or already closed).
MainWindow* Main();
// The main window registers how it is found, once; the finder answers nullptr while
// no main window is open.
void SetMainFinder(std::function<MainWindow*()> finder);

// The current child window's changes, for a window that switches commands of its own
// when it becomes current. The main window sends them after its own switching.
class ChildEvents : public QObject {
    Q_OBJECT
public:
    static ChildEvents& instance();

signals:
    void ChildActivated(QWidget* child);
    void ChildDeactivated(QWidget* child);  // nullptr when the window is already gone
};

}  // namespace shell
