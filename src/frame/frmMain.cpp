#include "frame/frmMain.h"

#include <QAction>
#include <QApplication>
#include <QBackingStore>
#include <QCloseEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <exception>

#include "frame/Commands.h"
#include "frame/Program.h"
#include "frame/frmOpis.h"
#include "shell/WindowUtils.h"
#include "shell/Windows.h"
#include "state/Follow.h"
#include "state/Job.h"
#include "state/Settings.h"

namespace {

// The main window built ahead, until Show() takes it or the start-up drops it.
QPointer<frmMain>& prepared() {
    static QPointer<frmMain> window;
    return window;
}

}  // namespace

frmMain::frmMain() : frmMain(forms::NotLoaded{}) {
    load(this);
    finishLoad();
}

frmMain::frmMain(forms::NotLoaded) : Form(forms::NotLoaded{}, &gMainLoaded) {
    setObjectName(QStringLiteral("frmMain"));
    MDIArea = new QMdiArea(this);
    MDIArea->setObjectName(QStringLiteral("MDIArea"));
    MDIArea->setBackground(QColor(128, 128, 128));
    setCentralWidget(MDIArea);
    resize(1024, 720);
    connect(MDIArea, &QMdiArea::subWindowActivated, this, [this] { syncCurrentChild(); });
    // Children closed while the main window is not active report no activation.
    MDIArea->viewport()->installEventFilter(this);

    buildMenus();
    buildToolbar();
    buildStatusbar();
    refreshCommands();
    StatusBar->setCursor(Qt::PointingHandCursor);
}

void frmMain::finishLoad() {
    everLoaded_ = true;
    // The windows find the main window while it is open, as they found it before.
    shell::SetMainFinder([]() -> shell::MainWindow* { return forms::existing<frmMain>(); });
    syncMenuChoices();
    OutProductName();
    helpFile = frame::HelpFilePath();
    LoadConfig();
    OutputStatusbar();
    SetDirection(1);
    if (frame::NoPrinter()) {
        for (QAction* a :
             {mnuFilePrintView, mnuFilePrint, mnuFilePrinter, Button("PrintView"), Button("Print")})
            SetWanted(a, false);
    }
    AddRecentFiles();
}

frmMain::~frmMain() {
    // A window built ahead and dropped never set the menus' choices.
    if (!everLoaded_) return;
    if (frmMain* open = forms::existing<frmMain>(); !open || open == this) ResetMenuChoices();
}

void frmMain::Prepare() {
    if (forms::existing<frmMain>() || prepared()) return;
    auto* m = new frmMain(forms::NotLoaded{});
    prepared() = m;
    // What its first paint costs is paid now, off the screen: polish, the layout at the
    // size it is shown in, the fonts and the pictures, drawn into the window's own
    // buffer (no picture of it beside, which would raise the program's peak memory by
    // a screenful). The first paint on the screen then also finds the buffer's memory
    // ready rather than faulting it in page by page.
    if (const QScreen* screen = m->screen()) m->resize(screen->availableGeometry().size());
    // Its activation names the printer again: the button then has nothing to repaint.
    m->PrinterInfo();
    m->winId();
    if (QBackingStore* store = m->backingStore()) {
        const QRect all(QPoint(), m->size());
        store->resize(all.size());
        store->beginPaint(all);
        m->render(store->paintDevice(), QPoint(), QRegion(all));
        store->endPaint();
    } else {
        m->grab();
    }
}

void frmMain::DropPrepared() {
    if (frmMain* m = prepared()) {
        prepared() = nullptr;
        delete m;
    }
}

void frmMain::syncMenuChoices() {
    gPrirarChoice = mnuViewTablePrirarSmall->isChecked()   ? PrirarChoice::Small
                    : mnuViewTablePrirarLarge->isChecked() ? PrirarChoice::Large
                    : mnuViewTablePrirarZakaz->isChecked() ? PrirarChoice::Zakaz
                                                           : PrirarChoice::None;
    gCorelationKind = -1;
    for (int i = 4; i >= 0; --i)
        if (mnuViewTableCorelation[i]->isChecked()) gCorelationKind = i;
    gChuvMainView = mnuViewTableChuvSpec->isChecked();
}

// The main window is the whole working place: it opens maximised at every start (the
// settings keep no rectangle of it). Its normal rectangle, for when the user restores
// it, stands in the middle of the screen and is wide enough for the whole toolbar.
frmMain* frmMain::Show() {
    frmMain* m = forms::existing<frmMain>();
    if (!m && prepared()) {
        m = prepared();
        prepared() = nullptr;
        m->load(m);
        m->finishLoad();
    }
    if (!m) m = new frmMain;
    if (m->isVisible()) return m;
    if (const QScreen* screen = m->screen()) {
        const QRect area = screen->availableGeometry();
        const int wide = std::max(1024, m->Toolbar->sizeHint().width() + 24);
        const QSize size(std::min(wide, area.width()), std::min(720, area.height()));
        m->resize(size);
        m->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
    }
    m->showMaximized();
    return m;
}

// --- Enabling -------------------------------------------------------------------------

bool frmMain::available(QAction* action) const {
    const auto it = commands_.constFind(action);
    if (it == commands_.constEnd()) return true;
    if (it->mirror && !available(it->mirror)) return false;
    const auto installed = [](const shell::ProcedureBase* p) { return p->Installed(); };
    if (it->eitherNeed) return std::any_of(it->needs.begin(), it->needs.end(), installed);
    return std::all_of(it->needs.begin(), it->needs.end(), installed);
}

bool frmMain::Wanted(QAction* action) const {
    const auto it = commands_.constFind(action);
    return it == commands_.constEnd() || it->wanted;
}

void frmMain::applyEnabled(QAction* action) {
    const auto it = commands_.constFind(action);
    bool on = available(action) && Wanted(action);
    // Qt leaves the shortcuts of a disabled menu's items working: the items follow
    // their menus themselves.
    for (QMenu* m = it == commands_.constEnd() ? nullptr : it->menu; m && on;) {
        on = Wanted(m->menuAction());
        const auto up = commands_.constFind(m->menuAction());
        m = up == commands_.constEnd() ? nullptr : up->menu;
    }
    action->setEnabled(on);
}

void frmMain::refreshCommands() {
    // Menus first, so that their items see the menus' state.
    for (auto it = commands_.constBegin(); it != commands_.constEnd(); ++it)
        if (it.key()->menu()) applyEnabled(it.key());
    for (auto it = commands_.constBegin(); it != commands_.constEnd(); ++it)
        if (!it.key()->menu()) applyEnabled(it.key());
    for (QAction* a : windowList_) a->setEnabled(Wanted(mnuWindow->menuAction()));
}

void frmMain::SetWanted(QAction* action, bool enabled) {
    if (!action) return;
    commands_[action].wanted = enabled;
    if (action->menu())
        refreshCommands();
    else
        applyEnabled(action);
}

void frmMain::SetWanted(QMenu* menu, bool enabled) {
    if (menu) SetWanted(menu->menuAction(), enabled);
}

QMdiSubWindow* frmMain::AddChild(QWidget* window) {
    // The frame would otherwise shrink the window to its size hint. A window that asks
    // to fit its contents (a table showing all its columns) gets its size hint instead.
    const QSize want =
        window->property(shell::kFitContents).toBool() ? window->sizeHint() : window->size();
    QMdiSubWindow* sub = MDIArea->addSubWindow(window);
    if (!want.isEmpty()) {
        const QMargins m = sub->contentsMargins();
        const int title = sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, sub);
        sub->resize(want.width() + m.left() + m.right(), want.height() + m.top() + m.bottom() + title);
    }
    // The area placed the frame before it had its size.
    shell::KeepInsideArea(window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowIcon(window->windowIcon());
    // A window that closes itself takes its frame along.
    connect(window, &QObject::destroyed, sub, [sub] { sub->close(); });
    return sub;
}

// --- The current child window -------------------------------------------------------

void frmMain::syncCurrentChild() {
    QMdiSubWindow* now = MDIArea->currentSubWindow();
    // Qt reports no active child while another top-level window has the focus; the
    // current one stays current until another child takes its place or it closes.
    if (now && (!MDIArea->subWindowList().contains(now) || !now->widget())) now = nullptr;
    if (now == currentSub_ && (now || !currentChild_)) {
        RefreshWindowList();
        return;
    }
    const bool hadChild = hasCurrent_;
    const bool* oldFlag = currentFlag_;
    QPointer<QWidget> oldChild = currentChild_;
    currentSub_ = now;
    currentChild_ = now ? now->widget() : nullptr;
    hasCurrent_ = currentChild_ != nullptr;
    currentFlag_ = currentChild_ ? forms::openFlagOf(currentChild_) : nullptr;
    if (hadChild) {
        frame::SwitchChildGroups(frame::GroupsOfWindow(oldFlag), false);
        emit ChildDeactivated(oldChild.data());
        emit shell::ChildEvents::instance().ChildDeactivated(oldChild.data());
    }
    if (currentChild_) {
        frame::SwitchChildGroups(frame::GroupsOfWindow(currentFlag_), true);
        emit ChildActivated(currentChild_.data());
        emit shell::ChildEvents::instance().ChildActivated(currentChild_.data());
    }
    RefreshWindowList();
}

// --- Procedures -------------------------------------------------------------------------

void frmMain::OutProductName() { setWindowTitle(frame::ProductTitle()); }

void frmMain::SetDirection(int direction) {
    // The direction's tables first: a table that cannot be read leaves the direction
    // shown before in place, with its menu mark (the menu checked the item chosen
    // itself) and its picture.
    const int shown = gDirection;
    gDirection = direction;
    std::exception_ptr failure;
    try {
        frame::OpenDirectionTables();
    } catch (...) {
        gDirection = shown;
        failure = std::current_exception();
    }
    for (int i = 1; i <= 6; ++i) mnuViewDirect[i]->setChecked(i == gDirection);
    if (failure) std::rethrow_exception(failure);
    if (QAction* b = Button(QStringLiteral("Direction"))) {
        b->setProperty("Image", gDirection + 34);
        b->setIcon(DirectionImage(gDirection));
    }
    Toolbar->update();
    frame::Announce(frame::Cause::JobShown);
}

void frmMain::LoadConfig() {
    using namespace settings;
    gAutoN = GetBool(kConfig, "AutoN", true);
    SetDiagramLayer(LayerVector, GetBool(kConfig, "ViewV", false));
    SetDiagramLayer(LayerPrirar, GetBool(kConfig, "ViewP", true));
    SetDiagramLayer(LayerMode, GetBool(kConfig, "ViewM", true));
    SetDiagramLayer(LayerValue, GetBool(kConfig, "ViewA", false));
    SetToolbarVisible(GetBool(kConfig, "ViewToolbar", true));
    SetStatusbarVisible(GetBool(kConfig, "ViewStatusbar", true));
    SetToolbarGroup(GroupAdd, GetBool(kConfig, "ToolbarAdd", true));
    SetToolbarGroup(GroupDiagram, GetBool(kConfig, "ToolbarDiagram", true));
    SetToolbarGroup(GroupPrint, GetBool(kConfig, "ToolbarPrint", true));
    SetToolbarGroup(GroupEdit, GetBool(kConfig, "ToolbarEdit", true));
    SetToolbarGroup(GroupStandard, GetBool(kConfig, "ToolbarStandard", true));
    SetToolbarGroup(GroupTable, GetBool(kConfig, "ToolbarTable", true));
    SetToolbarGroup(GroupWindows, GetBool(kConfig, "ToolbarWindows", true));
    static const char* const panels[] = {"StatusbarDate",       "StatusbarStancia",
                                         "StatusbarAgregat",    "StatusbarTypeAgr",
                                         "StatusbarDateRemark", "StatusbarDateMen"};
    for (int i = 1; i <= 6; ++i) SetStatusPanel(i, GetBool(kConfig, panels[i - 1], true));
    SetHelper(GetBool(kConfig, "Helper", false));
    // A source outside 1..4 (a hand-edited store) reads as the vectors.
    mnuGraphik[GetRange(kConfig, "Graphik", 1, 1, 4)]->setChecked(true);
}

void frmMain::SaveConfig() {
    using namespace settings;
    SaveBool(kConfig, "ViewV", gViewV);
    SaveBool(kConfig, "ViewA", gViewA);
    SaveBool(kConfig, "ViewP", gViewP);
    SaveBool(kConfig, "ViewM", gViewM);
    SaveBool(kConfig, "ViewToolbar", mnuViewToolbar->isChecked());
    SaveBool(kConfig, "ViewStatusbar", mnuViewStatusbar->isChecked());
    SaveBool(kConfig, "ToolbarAdd", mnuToolbarAdd->isChecked());
    SaveBool(kConfig, "ToolbarDiagram", mnuToolbarDiagram->isChecked());
    SaveBool(kConfig, "ToolbarPrint", mnuToolbarPrint->isChecked());
    SaveBool(kConfig, "ToolbarEdit", mnuToolbarEdit->isChecked());
    SaveBool(kConfig, "ToolbarStandard", mnuToolbarStandard->isChecked());
    SaveBool(kConfig, "ToolbarTable", mnuToolbarTable->isChecked());
    SaveBool(kConfig, "ToolbarWindows", mnuToolbarWindows->isChecked());
    static const char* const panels[] = {"StatusbarDate",       "StatusbarStancia",
                                         "StatusbarAgregat",    "StatusbarTypeAgr",
                                         "StatusbarDateRemark", "StatusbarDateMen"};
    for (int i = 1; i <= 6; ++i) SaveBool(kConfig, panels[i - 1], mnuStatusbar[i]->isChecked());
    SaveBool(kConfig, "Helper", mnuHelpHelper->isChecked());
    // While the balancing forecast runs gKey is 0: the open job's key is kept aside.
    SaveLong(kConfig, "LastOpenWorkKey", OpenJobKey());
    Sync();
}

void frmMain::changeEvent(QEvent* e) {
    QMainWindow::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) PrinterInfo();
}

void frmMain::closeEvent(QCloseEvent* e) {
    // The child windows go first, each with its own unload.
    MDIArea->closeAllSubWindows();
    if (!MDIArea->subWindowList().isEmpty()) {
        e->ignore();
        return;
    }
    for (const QPointer<QWidget>& w : forms::openForms())
        if (w && w != this) w->close();
    SaveConfig();
    frame::CloseDatabase();
    gMainLoaded = false;
    // The windows that outlive the main window see the menus' first choices again.
    ResetMenuChoices();
    e->accept();
    frame::EndProgram();
}

// --- What the windows ask of the main window ----------------------------------------

bool frmMain::ToolbarChosen() const { return mnuViewToolbar->isChecked(); }

bool frmMain::ToolbarVisible() const { return Toolbar && Toolbar->isVisible(); }

int frmMain::ToolbarHeight() const { return Toolbar ? Toolbar->height() : 0; }

void frmMain::EnableFilterCommands(bool enable) { frame::EnableFilterCommands(enable); }

void frmMain::EnableDirectionCommands(bool enable) { frame::EnableDirectionCommands(enable); }

void frmMain::ShowPopup(Popup popup, const QPoint& global) {
    QMenu* menu = nullptr;
    switch (popup) {
    case Popup::Diagram: menu = mnuDiagram; break;
    case Popup::ShaftLine: menu = mnuLine; break;
    case Popup::Chart: menu = mnuGraphiks; break;
    case Popup::ReviewModes: menu = mnuReviewModes; break;
    case Popup::Sensitivity: menu = mnuTC; break;
    }
    if (menu) menu->popup(global);
}

void frmMain::SetSensitivityRowCommands(bool handRow) {
    SetWanted(mnuTCAdd, true);
    SetWanted(mnuTCEdit, handRow);
    SetWanted(mnuTCDel, handRow);
}

void frmMain::ResetShaftLineMenu() {
    mnuLinePZ[0]->setChecked(false);
    for (int i = 1; i <= 8; ++i) {
        if (gPointOn[i]) mnuLinePZ[i]->setText(gPointName[i]);
        mnuLinePZ[i]->setVisible(gPointOn[i]);
        mnuLinePZ[i]->setChecked(false);
    }
}

void frmMain::CheckShaftLineMenu(int point, int direction) {
    if (point >= 0 && point <= 8) mnuLinePZ[point]->setChecked(true);
    for (int i = 0; i <= 1; ++i) mnuLineDirection[i]->setChecked(i == direction);
}

bool frmMain::AskJobHeader(QWidget* parent) { return frmOpis::Ask(parent); }
