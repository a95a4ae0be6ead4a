#pragma once

// The MDI frame of the program: menus, toolbar, status bar, the measurement
// direction and the command surface of every other window.
//
// Menu items are QActions named as the program names them (objectName and member):
// mnuFileList, mnuDiagramVector … Items of an indexed family carry the index in
// their objectName: mnuViewDirect1 … mnuViewDirect6, mnuFileRecent0 … 4,
// mnuViewTableCorelation0 … 4, mnuGraphik1 … 4, mnuStatusbar1 … 6,
// mnuWindowArrange0 … 2, mnuLineDirection0 … 1, mnuLinePZ0 … 8, mnuReviewMode0 … 1;
// the members are arrays indexed the same way. Menus are QMenus named mnuFile,
// mnuDiagram …; the popups (mnuToolbar, mnuStatusB, mnuTC, mnuLine, mnuReviewModes,
// mnuGraphiks) are QMenus that no menu bar shows. Toolbar buttons are QActions
// children of `Toolbar`, named by their key ("List", "Print" …; Button(key));
// drop-down items likewise ("DirectV" …). Status-bar panels are QLabels named by
// key ("Date" … "Info"; Panel(key)).
//
// Commands that open the windows of other modules
// ------------------------------------------------
// The frame knows no table, view or service window. A menu item or toolbar button runs
// a typed procedure of shell::Procedures() (shell/CommandRegistry.h), which the folder
// that owns the window installs once at start-up:
//
//     shell::Procedures().frmTableVectors.Show = [] { shell::ShowChild<frmTableVectors>(); };
//     shell::Procedures().frmTableChuv.AddData();  // what mnuTCAdd runs
//
// A menu item or toolbar button whose procedure is not installed stays disabled,
// whatever else would enable it. Installing works before or after the main window
// exists; the header says what each procedure must do.
//
// The drawing windows copy their own pictures (shell::ChildWindow), and the windows of
// one folder reach those of another through shell::Links.
//
// A module's installing function has to be called once at start-up (a static
// library drops an object file that nothing calls into). The assistant clears
// mnuHelpHelper's mark itself when it is closed by its own image.
//
// Command enabling follows the MDI area's current child window: the frame switches
// the groups of each child (by its open flag, which the window registry knows) when it
// becomes current and when it stops being current (frame::GroupsOfWindow), and then
// emits ChildActivated / ChildDeactivated, its own and shell::ChildEvents', for what a
// window switches itself (the sensitivity table turns the Filter on in its extended
// view; it goes off when the table stops being current). Windows therefore do not call
// EnableCommands from Qt's own activation events, which also fire when a tool window
// takes the focus. A child window is put in the MDI area with AddChild
// (shell::ShowChild does it), and should call LoadFormPosition after that, so that its
// frame gets the stored rectangle.

#include <QHash>
#include <QKeySequence>
#include <QMainWindow>
#include <QMdiArea>
#include <QPointer>
#include <QStringList>
#include <array>
#include <functional>

#include "forms/WindowRegistry.h"
#include "shell/CommandRegistry.h"
#include "shell/MainWindow.h"
#include "state/State.h"

class QAction;
class QActionGroup;
class QLabel;
class QMdiSubWindow;
class QMenu;
class QStatusBar;
class QToolBar;
class QToolButton;

class frmMain : public forms::Form<frmMain, QMainWindow>, public shell::MainWindow {
    Q_OBJECT
public:
    frmMain();
    ~frmMain() override;

    // Shows the main window (loading it when it is not open, the one built ahead first).
    static frmMain* Show();
    // Builds the main window's widgets ahead, hidden and not loaded, while the start-up
    // waits for the file; what depends on the file and the settings follows in Show().
    static void Prepare();
    // The window built ahead, when it is not to be shown, goes unseen.
    static void DropPrepared();

    // Puts a window into the MDI area as a child window (not yet shown).
    QMdiSubWindow* AddChild(QWidget* window) override;

    // --- Procedures of the main window ---
    // Makes `direction` current, reopens the direction tables and re-initialises
    // the open windows.
    void SetDirection(int direction) override;
    void OutProductName();
    void LoadConfig();
    void SaveConfig();
    void OutputStatusbar();
    void PrinterInfo();
    void AddRecentFiles();

    // The toggles, each taking the state wanted (menu, toolbar and settings agree).
    enum DiagramLayer { LayerVector, LayerPrirar, LayerMode, LayerValue };
    void SetDiagramLayer(DiagramLayer layer, bool on);
    void SetToolbarVisible(bool on);
    void SetStatusbarVisible(bool on);
    enum ToolbarGroup {
        GroupStandard,
        GroupPrint,
        GroupEdit,
        GroupDiagram,
        GroupTable,
        GroupAdd,
        GroupWindows
    };
    void SetToolbarGroup(ToolbarGroup group, bool on);
    void SetStatusPanel(int index, bool on);  // 1..6
    void SetHelper(bool on);

    // Enables or disables a menu item, a whole menu or a toolbar button as the
    // program wants it. A menu's items (and their shortcuts) follow the menu; an
    // item whose procedure is not installed stays disabled.
    void SetWanted(QAction* action, bool enabled);
    void SetWanted(QMenu* menu, bool enabled);
    bool Wanted(QAction* action) const;

    QAction* Button(const QString& key) const;  // toolbar button or drop-down item
    QLabel* Panel(const QString& key) const;
    QToolButton* ButtonWidget(const QString& key) const;

    // The child window whose commands are switched on, or nullptr.
    QWidget* CurrentChild() const override { return currentChild_; }

    // --- What the windows ask of the main window (shell::MainWindow) ---
    QWidget* Widget() override { return this; }
    void CommandsChanged() override { refreshCommands(); }
    bool ToolbarChosen() const override;
    bool ToolbarVisible() const override;
    int ToolbarHeight() const override;
    void EnableFilterCommands(bool enable) override;
    void EnableDirectionCommands(bool enable) override;
    void ShowPopup(Popup popup, const QPoint& global) override;
    void SetSensitivityRowCommands(bool handRow) override;
    void ResetShaftLineMenu() override;
    void CheckShaftLineMenu(int point, int direction) override;
    bool AskJobHeader(QWidget* parent) override;

    QMdiArea* MDIArea;
    QToolBar* Toolbar;
    QStatusBar* StatusBar;
    QString helpFile;  // the common dialog's help file

    // Menus.
    QMenu *mnuFile, *mnuEdit, *mnuDiagram, *mnuView, *mnuViewDirection, *mnuViewTablePrirar,
        *mnuViewTableChuv, *mnuViewTableCorel, *mnuServis, *mnuServisSpr, *mnuWindow, *mnuHelp;
    QMenu *mnuToolbar, *mnuStatusB, *mnuTC, *mnuLine, *mnuLineDirect, *mnuLinePZm, *mnuReviewModes,
        *mnuGraphiks;

    // Items.
    QAction *mnuFileList, *mnuFileRem, *mnuFileOpen, *mnuFileExport, *mnuFilePrintView,
        *mnuFilePrint, *mnuFilePrinter, *mnuFileFilter, *mnuFileLineRecent, *mnuFileExit;
    std::array<QAction*, 5> mnuFileRecent{};
    QAction *mnuEditCut, *mnuEditCopy, *mnuEditPaste, *mnuEditDirection;
    QAction *mnuDiagramVector, *mnuDiagramPrirar, *mnuDiagramMode, *mnuDiagramValue,
        *mnuDiagramScale, *mnuDiagramFullScreen;
    QAction *mnuViewToolbar, *mnuViewStatusbar;
    std::array<QAction*, 7> mnuViewDirect{};  // 1..6
    QAction *mnuViewTableVectors, *mnuViewTableMode, *mnuViewTablePrirarSmall,
        *mnuViewTablePrirarLarge, *mnuViewTablePrirarZakaz, *mnuViewTablePrirarMax,
        *mnuViewTableGruz, *mnuViewTableChuvSpec, *mnuViewTableChuvAll, *mnuViewTableSpeed,
        *mnuViewTableLowFreq, *mnuViewTableHighFreq;
    std::array<QAction*, 5> mnuViewTableCorelation{};  // 0..4
    QAction *mnuViewDiagram, *mnuViewLine, *mnuViewGraphik, *mnuViewPicture, *mnuViewColorVector,
        *mnuViewMode, *mnuViewPrognoz;
    QAction *mnuServisAdd, *mnuServisMinus, *mnuServisSub, *mnuServisEditDataChuv,
        *mnuServisTranslation, *mnuServisCalc, *mnuServisSprStancia, *mnuServisSprAgregat,
        *mnuServisSprType, *mnuServisSprMen, *mnuServisBearning, *mnuSetup;
    std::array<QAction*, 3> mnuWindowArrange{};  // 0..2
    QAction* mnuWindowClose;
    QAction *mnuHelpSpravka, *mnuHelpHelper, *mnuHelpAbout;
    QAction *mnuToolbarStandard, *mnuToolbarPrint, *mnuToolbarEdit, *mnuToolbarDiagram,
        *mnuToolbarTable, *mnuToolbarAdd, *mnuToolbarWindows;
    std::array<QAction*, 7> mnuStatusbar{};  // 1..6
    QAction *mnuTCAdd, *mnuTCEdit, *mnuTCDel;
    std::array<QAction*, 2> mnuLineDirection{};  // 0..1
    std::array<QAction*, 9> mnuLinePZ{};         // 0..8
    std::array<QAction*, 2> mnuReviewMode{};     // 0..1
    std::array<QAction*, 5> mnuGraphik{};        // 1..4

    // Handlers with an argument or of wider use (the others run from the items).
    void mnuFileList_Click();
    void mnuFileRecent_Click(int index);
    void mnuFilePrinter_Click();
    void mnuEditPaste_Click();
    // F2…F7, the direction items and the toolbar's direction list; nothing while the
    // balancing forecast runs.
    void mnuViewDirect_Click(int direction);
    // Nothing while the forecast runs; "Нет данных" without vectors in the direction.
    void mnuEditDirection_Click();
    void mnuViewTablePrirar_Click(int variant);  // 0 Основная, 1 Расширенная, 2 Выборочная
    void mnuViewTablePrirarMax_Click();
    void mnuViewTableChuv_Click(int variant);  // 0 Основная, 1 Расширенная
    void mnuViewTableCorelation_Click(int index);
    void mnuServisCalc_Click();
    void mnuServisSpr_Click(const QString& caption, const QString& table);
    void mnuWindowArrange_Click(int index);
    void mnuHelpSpravka_Click();
    void mnuGraphik_Click(int index);
    void mnuLineDirection_Click(int index);
    void mnuLinePZ_Click(int index);
    void mnuReviewMode_Click(int index);
    // The Window menu's list of open child windows, made afresh.
    void RefreshWindowList();

signals:
    void ChildActivated(QWidget* child);
    void ChildDeactivated(QWidget* child);  // nullptr when the window is already gone

protected:
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    // Qt's own popup of the frame would hide the toolbar without its menu mark.
    QMenu* createPopupMenu() override { return nullptr; }

private:
    explicit frmMain(forms::NotLoaded);
    // The part of the load that reads the settings, the open job and the program state.
    void finishLoad();

    using Needs = QList<const shell::ProcedureBase*>;
    struct CommandState {
        bool wanted = true;
        Needs needs;                // the procedures it runs, installed
        QMenu* menu = nullptr;      // the menu holding the item
        QAction* mirror = nullptr;  // a toolbar button's menu item (its needs)
        bool eitherNeed = false;    // one of the needs is enough
    };

    void buildMenus();
    void buildFileMenu();
    void buildEditMenu();
    void buildDiagramMenu();
    void buildViewMenu();
    void buildServisMenu();
    void buildWindowMenu();
    void buildHelpMenu();
    void buildPopups();
    void buildToolbar();
    void buildStatusbar();
    QAction* item(QMenu* menu, const QString& name, const QString& caption,
                  const QKeySequence& shortcut = {}, const Needs& needs = {});
    QAction* button(const QString& key, const QString& tip, QAction* command);
    QAction* separator(const QString& key);
    QAction* dropDown(const QString& key, const QString& tip, QMenu* items);
    void groupButtons(ToolbarGroup group, QStringList keys);
    void applyEnabled(QAction* action);
    bool available(QAction* action) const;
    void refreshCommands();
    void showTableWindow(const QString& name, int arg = 0);
    void syncCurrentChild();
    // The View menu's choices into the program state (gPrirarChoice …), as checked now.
    void syncMenuChoices();
    void runDropDownFace(const QString& key);
    static QIcon DirectionImage(int direction);
    static QIcon ButtonImage(const QString& key);

    QHash<QAction*, CommandState> commands_;
    QHash<QString, QAction*> buttons_;
    QHash<QString, QToolButton*> buttonWidgets_;
    std::array<QStringList, 7> groupKeys_;
    std::array<QAction*, 7> groupItems_{};
    QPointer<QMdiSubWindow> currentSub_;
    QPointer<QWidget> currentChild_;
    bool hasCurrent_ = false;            // a current child, even one gone since
    const bool* currentFlag_ = nullptr;  // its open flag
    QList<QAction*> windowList_;
    bool everLoaded_ = false;
};
