// The main window's menus and their commands.

#include <QAction>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QStandardPaths>

#include "dao/Recordset.h"
#include "forms/Dialogs.h"
#include "forms/MsgBox.h"
#include "forms/WindowRegistry.h"
#include "frame/Commands.h"
#include "state/Follow.h"
#include "state/Job.h"
#include "frame/Program.h"
#include "frame/RecentJobs.h"
#include "frame/frmList.h"
#include "frame/frmMain.h"
#include "shell/Windows.h"
#include "state/Job.h"
#include "state/Settings.h"
#include "state/TableDescriptions.h"

namespace {

// Creates a menu owned by parent and names the menu and its action separately: a name of "mnuFile"
// gives the action "mnuFileMenu". The menu is attached to nothing here. The caller still has to
// add it to the menu bar or an enclosing menu and enter its action in commands_ where its state is
// to be managed.
QMenu* addMenu(QWidget* parent, const QString& name, const QString& caption) {
    auto* m = new QMenu(caption, parent);
    m->setObjectName(name);
    m->menuAction()->setObjectName(name + QStringLiteral("Menu"));
    return m;
}

QKeySequence ctrl(Qt::Key key) { return QKeySequence(Qt::CTRL | key); }

// The procedures the items run, installed by the folders that own their windows.
shell::WindowProcedures& P() { return shell::Procedures(); }

}  // namespace

// Creates a command owned by the window, appends it to the menu and enters it in commands_. The
// needs are addresses of procedure slots, not copies of what the slots hold, so a slot can be
// looked at again after the menus are built. The handler is not connected here; callers do that
// themselves with the returned action.
QAction* frmMain::item(QMenu* menu, const QString& name, const QString& caption,
                       const QKeySequence& shortcut, const Needs& needs) {
    auto* a = new QAction(caption, this);
    a->setObjectName(name);
    // Callers pass {} where a command has no shortcut.
    if (!shortcut.isEmpty()) a->setShortcut(shortcut);
    menu->addAction(a);
    // The entry must exist before a caller adjusts it through commands_, as buildEditMenu does for
    // the paste item. The last field, the mirrored command, stays null for menu items; toolbar
    // buttons use it.
    commands_.insert(a, CommandState{true, needs, menu, nullptr});
    return a;
}

// Builds every menu before any of them is shown. This has to run before buildToolbar, which takes
// the item pointers set here as the commands of its buttons, and before OutputStatusbar, which
// reads the marks of the items made in buildPopups.
void frmMain::buildMenus() {
    buildFileMenu();
    buildEditMenu();
    buildDiagramMenu();
    buildViewMenu();
    buildServisMenu();
    buildWindowMenu();
    buildHelpMenu();
    buildPopups();
    // These seven menus form the menu bar in this order. The menus made by buildPopups are left
    // out because they open as context menus. The menu actions go into commands_ with a default
    // state, since addMenu does not register them.
    for (QMenu* m : {mnuFile, mnuEdit, mnuDiagram, mnuView, mnuServis, mnuWindow, mnuHelp}) {
        menuBar()->addMenu(m);
        commands_.insert(m->menuAction(), CommandState{});
    }
    // Both menus start as not wanted, after the loop above has entered them in commands_.
    // RefreshWindowList later asks Wanted about the Window menu to decide whether its window
    // entries are enabled.
    SetWanted(mnuDiagram, false);
    SetWanted(mnuWindow, false);
}

// Each item that runs an installed procedure names the address of that same procedure as its need,
// so that the command's state and its action depend on one slot. Items such as the job list, the
// printer and exit pass no needs, because their handlers belong to this window.
void frmMain::buildFileMenu() {
    mnuFile = addMenu(this, "mnuFile", "&Файл");
    mnuFileList = item(mnuFile, "mnuFileList", "&Список работ", ctrl(Qt::Key_L));
    connect(mnuFileList, &QAction::triggered, this, [this] { mnuFileList_Click(); });
    mnuFile->addSeparator();
    mnuFileRem =
        item(mnuFile, "mnuFileRem", "Описание работы", ctrl(Qt::Key_I), {&P().frmOpis.EditOpenJob});
    connect(mnuFileRem, &QAction::triggered, this, [] { P().frmOpis.EditOpenJob(); });
    mnuFile->addSeparator();
    mnuFileOpen = item(mnuFile, "mnuFileOpen", "Открыть", {}, {&P().frmViewPicture.OpenPicture});
    connect(mnuFileOpen, &QAction::triggered, this, [] { P().frmViewPicture.OpenPicture(); });
    mnuFile->addSeparator();
    mnuFileExport = item(mnuFile, "mnuFileExport", "Экспорт", {}, {&P().frmExport.ShowModal});
    connect(mnuFileExport, &QAction::triggered, this, [] { P().frmExport.ShowModal(); });
    mnuFile->addSeparator();
    // Preview and printing share one procedure and differ in its argument: true for the preview,
    // false for the printout. Both items therefore have the same need.
    mnuFilePrintView =
        item(mnuFile, "mnuFilePrintView", "Предварительный просмотр", {}, {&P().BuildPrintForm});
    connect(mnuFilePrintView, &QAction::triggered, this, [] { P().BuildPrintForm(true); });
    mnuFilePrint = item(mnuFile, "mnuFilePrint", "&Печать", ctrl(Qt::Key_P), {&P().BuildPrintForm});
    connect(mnuFilePrint, &QAction::triggered, this, [] { P().BuildPrintForm(false); });
    mnuFilePrinter = item(mnuFile, "mnuFilePrinter", "П&ринтер");
    connect(mnuFilePrinter, &QAction::triggered, this, [this] { mnuFilePrinter_Click(); });
    mnuFile->addSeparator();
    mnuFileFilter = item(mnuFile, "mnuFileFilter", "Фильтр", {}, {&P().frmFilter.ShowModal});
    connect(mnuFileFilter, &QAction::triggered, this, [] { P().frmFilter.ShowModal(); });
    // The separator is kept in a member because it is hidden together with the recent-job items
    // below it; left visible without them, it would stand next to the separator before the exit
    // item.
    mnuFileLineRecent = mnuFile->addSeparator();
    mnuFileLineRecent->setObjectName("mnuFileLineRecent");
    mnuFileLineRecent->setVisible(false);
    // Five slots are created once, with a placeholder caption, and stay hidden until they are
    // given something to show. The index is captured by value, so slot 3 passes 3 to OpenRecentJob
    // whatever its caption has become by then.
    for (int i = 0; i <= 4; ++i) {
        mnuFileRecent[i] = item(mnuFile, "mnuFileRecent" + QString::number(i), "RecentFile");
        mnuFileRecent[i]->setVisible(false);
        connect(mnuFileRecent[i], &QAction::triggered, this, [this, i] { mnuFileRecent_Click(i); });
    }
    mnuFile->addSeparator();
    // Leaving goes through close(), so the window receives its ordinary close event, which can
    // still refuse, instead of the application being ended directly.
    mnuFileExit = item(mnuFile, "mnuFileExit", "&Выход", ctrl(Qt::Key_Q));
    connect(mnuFileExit, &QAction::triggered, this, [this] { close(); });

    // These commands start as not wanted. buildToolbar does the same for the buttons "Open",
    // "PrintView", "Print" and "Filter", so a change to this list has to be made there too.
    for (QAction* a : {mnuFileOpen, mnuFilePrintView, mnuFilePrint, mnuFileFilter})
        SetWanted(a, false);
}

void frmMain::buildEditMenu() {
    mnuEdit = addMenu(this, "mnuEdit", "Правка");
    mnuEditCut = item(mnuEdit, "mnuEditCut", "Вырезать", {}, {&P().frmViewPicture.CutPicture});
    connect(mnuEditCut, &QAction::triggered, this, [] { P().frmViewPicture.CutPicture(); });
    mnuEditCopy = item(mnuEdit, "mnuEditCopy", "Копировать", {}, {&P().mnuEditCopy_Click});
    connect(mnuEditCopy, &QAction::triggered, this, [] { P().mnuEditCopy_Click(); });
    // Paste can be served by two procedures, one for tables and one for the picture, and both are
    // listed as needs.
    mnuEditPaste = item(mnuEdit, "mnuEditPaste", "Вставить", {},
                        {&P().PasteData, &P().frmViewPicture.PastePicture});
    // With this flag one installed procedure is enough for the command. It is set afterwards
    // because item() takes no such argument; the index operator finds the entry item() has just
    // inserted and does not create a new one.
    commands_[mnuEditPaste].eitherNeed = true;
    connect(mnuEditPaste, &QAction::triggered, this, [this] { mnuEditPaste_Click(); });
    mnuEdit->addSeparator();
    // The handler is a member function and not the bare procedure, because it must first check for
    // a running forecast and for an empty set of vectors.
    mnuEditDirection = item(mnuEdit, "mnuEditDirection", "Изменить направление", {},
                            {&P().frmEditDirection.ShowModal});
    connect(mnuEditDirection, &QAction::triggered, this, [this] { mnuEditDirection_Click(); });
    // The direction item is deliberately absent from this list: it keeps the wanted state given by
    // item().
    for (QAction* a : {mnuEditCut, mnuEditCopy, mnuEditPaste}) SetWanted(a, false);
}

// Builds the four layer switches from a table and then the two window commands. The switches have
// no needs, since SetDiagramLayer can change a layer's flag and marks while no diagram is loaded.
void frmMain::buildDiagramMenu() {
    mnuDiagram = addMenu(this, "mnuDiagram", "&Диаграмма");
    struct Layer {
        // Address of the window's own pointer, so that the loop can store the new action in the
        // right member. These members are read later by SetDiagramLayer and buildToolbar.
        QAction** member;
        const char* name;
        const char* caption;
        Qt::Key key;
        DiagramLayer layer;
    };
    const Layer layers[] = {
        {&mnuDiagramVector, "mnuDiagramVector", "&Вектор", Qt::Key_V, LayerVector},
        {&mnuDiagramPrirar, "mnuDiagramPrirar", "&Приращение", Qt::Key_D, LayerPrirar},
        {&mnuDiagramMode, "mnuDiagramMode", "&Режим", Qt::Key_M, LayerMode},
        {&mnuDiagramValue, "mnuDiagramValue", "&Значение", Qt::Key_A, LayerValue}};
    // The row is a local that disappears when this method returns, so the connected lambda copies
    // the layer value out of it and keeps no reference to the row.
    for (const Layer& l : layers) {
        QAction* a = item(mnuDiagram, l.name, l.caption, ctrl(l.key));
        a->setCheckable(true);
        // Qt has already toggled the mark: the new mark is the state wanted.
        connect(a, &QAction::triggered, this,
                [this, layer = l.layer](bool on) { SetDiagramLayer(layer, on); });
        *l.member = a;
    }
    // setChecked emits toggled but not triggered, so SetDiagramLayer does not run and the layer
    // flags are not written here. The toolbar copies these two marks when its own buttons are
    // created, which keeps button and item alike from the start.
    mnuDiagramPrirar->setChecked(true);
    mnuDiagramMode->setChecked(true);
    mnuDiagram->addSeparator();
    mnuDiagramScale =
        item(mnuDiagram, "mnuDiagramScale", "Границы", {}, {&P().frmDiagramScale.ShowModal});
    connect(mnuDiagramScale, &QAction::triggered, this, [] { P().frmDiagramScale.ShowModal(); });
    mnuDiagram->addSeparator();
    mnuDiagramFullScreen =
        item(mnuDiagram, "mnuDiagramFullScreen", "На весь экран", {}, {&P().frmFullView.Show});
    connect(mnuDiagramFullScreen, &QAction::triggered, this, [] { P().frmFullView.Show(); });
}

// Commands that only open a window go through the local helper below. Those that choose a variant
// are checkable, and their click handlers keep one mark in each group; no QActionGroup is used, so
// Qt does not enforce that by itself.
void frmMain::buildViewMenu() {
    mnuView = addMenu(this, "mnuView", "&Вид");
    mnuViewToolbar = item(mnuView, "mnuViewToolbar", "Панель инструментов");
    mnuViewToolbar->setCheckable(true);
    mnuViewToolbar->setChecked(true);
    connect(mnuViewToolbar, &QAction::triggered, this, [this](bool on) { SetToolbarVisible(on); });
    mnuViewStatusbar = item(mnuView, "mnuViewStatusbar", "Информационная строка");
    mnuViewStatusbar->setCheckable(true);
    mnuViewStatusbar->setChecked(true);
    connect(mnuViewStatusbar, &QAction::triggered, this,
            [this](bool on) { SetStatusbarVisible(on); });
    mnuView->addSeparator();

    mnuViewDirection = addMenu(this, "mnuViewDirection", "Направление");
    mnuView->addMenu(mnuViewDirection);
    // A submenu's own action is entered by hand because addMenu does not do it. It has no needs
    // and names the enclosing menu, just as an item names the menu it lies in.
    commands_.insert(mnuViewDirection->menuAction(), CommandState{true, {}, mnuView, nullptr});
    static const char* const directions[] = {"Вертикальное", "Поперечное", "Осевое",
                                             "ВБ-НБ",        "ЛБ-ПБ",      "Неопределенное"};
    // Directions are numbered from 1, so the caption is read at i - 1 while the action is stored
    // at i. The shortcut is F1 plus i: direction 1 gets F2 and direction 6 gets F7. F1 itself
    // stays free for the help command.
    for (int i = 1; i <= 6; ++i) {
        QAction* a = item(mnuViewDirection, "mnuViewDirect" + QString::number(i), directions[i - 1],
                          QKeySequence(Qt::Key_F1 + i));
        // Qt flips the mark of a checkable action before it emits triggered. mnuViewDirect_Click
        // relies on knowing this when it refuses a change and has to put the mark back.
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, i] { mnuViewDirect_Click(i); });
        mnuViewDirect[i] = a;
    }
    // Direction 1 is also the picture the toolbar's direction button starts with; the two should
    // change together.
    mnuViewDirect[1]->setChecked(true);
    mnuView->addSeparator();

    // Adds a command whose only need is the procedure it runs. The lambda keeps a reference to the
    // slot, not a copy, so a procedure installed after the menus were built is the one that runs.
    // The slot must therefore outlive the action.
    auto window = [this](QMenu* menu, const char* name, const QString& caption,
                         shell::Procedure<>& show) {
        QAction* a = item(menu, name, caption, {}, {&show});
        connect(a, &QAction::triggered, this, [&show] { show(); });
        return a;
    };
    mnuViewTableVectors =
        window(mnuView, "mnuViewTableVectors", "Таблица &векторов", P().frmTableVectors.Show);
    mnuViewTableMode =
        window(mnuView, "mnuViewTableMode", "Таблица &режимов", P().frmTableMode.Show);

    mnuViewTablePrirar = addMenu(this, "mnuViewTablePrirar", "Таблица &приращений");
    mnuView->addMenu(mnuViewTablePrirar);
    commands_.insert(mnuViewTablePrirar->menuAction(), CommandState{true, {}, mnuView, nullptr});
    // The basic and extended variants open the same table window, so both have the same need. The
    // window's Show takes no variant; the choice is carried by the marks.
    mnuViewTablePrirarSmall = item(mnuViewTablePrirar, "mnuViewTablePrirarSmall", "Основная", {},
                                   {&P().frmTablePrirar.Show});
    mnuViewTablePrirarLarge = item(mnuViewTablePrirar, "mnuViewTablePrirarLarge", "Расширенная", {},
                                   {&P().frmTablePrirar.Show});
    // This variant needs two procedures, because its handler opens the selection window and then
    // the table.
    mnuViewTablePrirarZakaz = item(mnuViewTablePrirar, "mnuViewTablePrirarZakaz", "Выборочная", {},
                                   {&P().frmZakazPrirar.Show, &P().frmTablePrirar.Show});
    const std::array<QAction*, 3> prirar = {mnuViewTablePrirarSmall, mnuViewTablePrirarLarge,
                                            mnuViewTablePrirarZakaz};
    // The position in the array is the variant number the handler receives: 0 basic, 1 extended, 2
    // selective. mnuViewTablePrirar_Click holds the same three actions in the same order, and the
    // two arrays must stay in step.
    for (int v = 0; v < 3; ++v) {
        prirar[v]->setCheckable(true);
        connect(prirar[v], &QAction::triggered, this, [this, v] { mnuViewTablePrirar_Click(v); });
    }
    // The first mark is set before toggled is connected on the next line. In the other order
    // syncMenuChoices would already run here, while the toolbar does not exist yet.
    mnuViewTablePrirarSmall->setChecked(true);
    // toggled, unlike triggered, also fires when code changes a mark. Going from basic to extended
    // through the menu fires it twice: first when Qt marks the extended item, then when the
    // handler clears the basic one. In between both are marked, so syncMenuChoices can be called
    // on that passing state.
    for (QAction* a : prirar) connect(a, &QAction::toggled, this, [this] { syncMenuChoices(); });
    // This one is not checkable and stays outside the group: opening it leaves the chosen variant
    // as it was.
    mnuViewTablePrirarMax = item(mnuViewTablePrirar, "mnuViewTablePrirarMax", "Максимальная", {},
                                 {&P().frmTablePrirarMax.Show});
    connect(mnuViewTablePrirarMax, &QAction::triggered, this,
            [this] { mnuViewTablePrirarMax_Click(); });

    mnuViewTableGruz =
        window(mnuView, "mnuViewTableGruz", "Таблица &грузов", P().frmTableGruz.Show);

    mnuViewTableChuv = addMenu(this, "mnuViewTableChuv", "Таблица &чувствительностей");
    mnuView->addMenu(mnuViewTableChuv);
    commands_.insert(mnuViewTableChuv->menuAction(), CommandState{true, {}, mnuView, nullptr});
    mnuViewTableChuvSpec =
        item(mnuViewTableChuv, "mnuViewTableChuvSpec", "Основная", {}, {&P().frmTableChuv.Show});
    mnuViewTableChuvAll =
        item(mnuViewTableChuv, "mnuViewTableChuvAll", "Расширенная", {}, {&P().frmTableChuv.Show});
    mnuViewTableChuvSpec->setCheckable(true);
    mnuViewTableChuvAll->setCheckable(true);
    mnuViewTableChuvSpec->setChecked(true);
    // Watching one item of the pair is enough, because the handler always leaves the two marks
    // opposite, so a change of variant flips this one as well. Its first mark is set before the
    // connection, for the same reason as above.
    connect(mnuViewTableChuvSpec, &QAction::toggled, this, [this] { syncMenuChoices(); });
    connect(mnuViewTableChuvSpec, &QAction::triggered, this, [this] { mnuViewTableChuv_Click(0); });
    connect(mnuViewTableChuvAll, &QAction::triggered, this, [this] { mnuViewTableChuv_Click(1); });

    // These items, and those of the drawing windows below, are named as their windows are.
    mnuViewTableSpeed =
        window(mnuView, "mnuViewTableSpeed", state::kTableSpeed.caption, P().frmTableSpeed.Show);
    mnuViewTableLowFreq = window(mnuView, "mnuViewTableLowFreq", state::kTableLowFreq.caption,
                                 P().frmTableLowFreq.Show);
    mnuViewTableHighFreq = window(mnuView, "mnuViewTableHighFreq", state::kTableHighFreq.caption,
                                  P().frmTableHighFreq.Show);
    mnuView->addSeparator();

    mnuViewTableCorel = addMenu(this, "mnuViewTableCorel", "Коэффициенты корреляции");
    mnuView->addMenu(mnuViewTableCorel);
    commands_.insert(mnuViewTableCorel->menuAction(), CommandState{true, {}, mnuView, nullptr});
    static const char* const corel[] = {"Амплитуд оборотных составляющих",
                                        "Фаз оборотных составляющих", "НЧ составляющих",
                                        "ВЧ составляющих", "Скорости"};
    // The index counts from 0 here, unlike the directions. It selects the caption, the object name
    // and the member slot, and is the number passed to the handler.
    for (int i = 0; i <= 4; ++i) {
        QAction* a = item(mnuViewTableCorel, "mnuViewTableCorelation" + QString::number(i),
                          corel[i], {}, {&P().frmTableCorelation.Show});
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, i] { mnuViewTableCorelation_Click(i); });
        mnuViewTableCorelation[i] = a;
    }
    mnuViewTableCorelation[0]->setChecked(true);
    // A loop of its own, so that the initial mark on item 0 is in place before any toggled signal
    // is listened to.
    for (int i = 0; i <= 4; ++i)
        connect(mnuViewTableCorelation[i], &QAction::toggled, this, [this] { syncMenuChoices(); });
    mnuView->addSeparator();

    mnuViewDiagram = window(mnuView, "mnuViewDiagram", "&Векторная диаграмма", P().frmDiagram.Show);
    mnuViewLine = window(mnuView, "mnuViewLine", state::kViewLine.caption, P().frmViewLine.Show);
    mnuViewGraphik =
        window(mnuView, "mnuViewGraphik", state::kViewGraphik.caption, P().frmViewGraphik.Show);
    mnuViewPicture =
        window(mnuView, "mnuViewPicture", state::kViewPicture.caption, P().frmViewPicture.Show);
    mnuView->addSeparator();
    mnuViewColorVector =
        window(mnuView, "mnuViewColorVector", "Представление векторов", P().frmViewVector.Show);
    mnuViewMode = window(mnuView, "mnuViewMode", "Представление режимов", P().frmViewMode.Show);
    mnuView->addSeparator();
    mnuViewPrognoz = window(mnuView, "mnuViewPrognoz", "Балансировка", P().frmViewGruz.Show);
}

// Builds the calculators, the manual entry, the reference books and the setup command. The
// reference books share one editing window and are told apart by the caption and table name each
// item carries.
void frmMain::buildServisMenu() {
    mnuServis = addMenu(this, "mnuServis", "Сервис");
    // The same helper as in buildViewMenu, local to each method because item() is a member and the
    // lambda needs this. It again refers to the procedure slot and does not copy it.
    auto window = [this](QMenu* menu, const char* name, const QString& caption,
                         shell::Procedure<>& show) {
        QAction* a = item(menu, name, caption, {}, {&show});
        connect(a, &QAction::triggered, this, [&show] { show(); });
        return a;
    };
    mnuServisAdd =
        window(mnuServis, "mnuServisAdd", "Сложение векторов", P().frmServisVectorAdd.Show);
    mnuServisMinus =
        window(mnuServis, "mnuServisMinus", "Разница векторов", P().frmServisVectorMinus.Show);
    mnuServisSub =
        window(mnuServis, "mnuServisSub", "Разложение вектора", P().frmServisVectorSub.Show);
    mnuServis->addSeparator();
    mnuServisEditDataChuv =
        item(mnuServis, "mnuServisEditDataChuv", "Ручной ввод КБЧ", {}, {&P().ShowEditDataChuv});
    connect(mnuServisEditDataChuv, &QAction::triggered, this, [] {
        // The flag is cleared before the window is asked for, so a value left over from an earlier
        // edit does not carry into this call. The need above names the installed procedure, while
        // the call goes through the function in frame.
        gChuvEdit = false;
        frame::ShowEditDataChuv();
    });
    mnuServis->addSeparator();
    mnuServisTranslation =
        window(mnuServis, "mnuServisTranslation", "Конвертор", P().frmServisTranslation.Show);
    mnuServis->addSeparator();
    // No needs: the handler looks for a separate program at the moment of the click and reports by
    // itself when it finds none.
    mnuServisCalc = item(mnuServis, "mnuServisCalc", "Калькулятор");
    connect(mnuServisCalc, &QAction::triggered, this, [this] { mnuServisCalc_Click(); });
    mnuServis->addSeparator();

    mnuServisSpr = addMenu(this, "mnuServisSpr", "Справочник");
    mnuServis->addMenu(mnuServisSpr);
    commands_.insert(mnuServisSpr->menuAction(), CommandState{true, {}, mnuServis, nullptr});
    // One reference book: where to store its action, the action's object name, the caption for the
    // user and the database table to edit.
    struct Book {
        QAction** member;
        const char* name;
        const char* caption;
        const char* table;
    };
    const Book books[] = {{&mnuServisSprStancia, "mnuServisSprStancia", "Станции", "Stancia"},
                          {&mnuServisSprAgregat, "mnuServisSprAgregat", "Агрегаты", "Agregat"},
                          {&mnuServisSprType, "mnuServisSprType", "Типы агрегатов", "Type"},
                          {&mnuServisSprMen, "mnuServisSprMen", "Специалисты", "Men"}};
    // The captions are Cyrillic and are decoded as UTF-8; the table names are plain ASCII, for
    // which Latin-1 is enough. Both are captured as QString copies, so the connection does not
    // depend on the row after this loop.
    for (const Book& b : books) {
        QAction* a = item(mnuServisSpr, b.name, b.caption, {}, {&P().frmEdit.ShowNew});
        connect(a, &QAction::triggered, this,
                [this, caption = QString::fromUtf8(b.caption),
                 table = QString::fromLatin1(b.table)] { mnuServisSpr_Click(caption, table); });
        *b.member = a;
    }
    mnuServis->addSeparator();
    mnuServisBearning =
        window(mnuServis, "mnuServisBearning", "БД подшипников", P().frmBearning.Show);
    mnuServis->addSeparator();
    mnuSetup = item(mnuServis, "mnuSetup", "&Настройка", {}, {&P().frmSetup.ShowModal});
    connect(mnuSetup, &QAction::triggered, this, [] { P().frmSetup.ShowModal(); });
}

// Builds the fixed part of the Window menu. The list of open windows below it is not built here
// but each time the menu is about to open.
void frmMain::buildWindowMenu() {
    mnuWindow = addMenu(this, "mnuWindow", "&Окно");
    static const char* const arrange[] = {"Каскад", "Мозаика (горизонталь)", "Мозаика (вертикаль)"};
    // The index is handed to ArrangeWindows unchanged, so the order of the captions is part of the
    // meaning: 0 cascade, 1 horizontal tiling, 2 vertical tiling.
    for (int i = 0; i <= 2; ++i) {
        mnuWindowArrange[i] = item(mnuWindow, "mnuWindowArrange" + QString::number(i), arrange[i]);
        connect(mnuWindowArrange[i], &QAction::triggered, this,
                [this, i] { mnuWindowArrange_Click(i); });
    }
    mnuWindowClose = item(mnuWindow, "mnuWindowClose", "Закрыть все");
    connect(mnuWindowClose, &QAction::triggered, this, [] { shell::WindowsClose(); });
    // aboutToShow comes before the menu is drawn, so window titles and the mark of the current
    // window are up to date without tracking each change to them.
    connect(mnuWindow, &QMenu::aboutToShow, this, [this] { RefreshWindowList(); });
}

void frmMain::buildHelpMenu() {
    mnuHelp = addMenu(this, "mnuHelp", "&?");
    mnuHelpSpravka = item(mnuHelp, "mnuHelpSpravka", "&Справка", QKeySequence(Qt::Key_F1));
    // Most toolbar commands receive their menu picture from button(), but no toolbar button is
    // made for help, so the icon has to be set here.
    mnuHelpSpravka->setIcon(ButtonImage(QStringLiteral("Help")));
    connect(mnuHelpSpravka, &QAction::triggered, this, [this] { mnuHelpSpravka_Click(); });
    // Both procedures are needed, since one click shows the helper and the next unloads it.
    mnuHelpHelper = item(mnuHelp, "mnuHelpHelper", "Помощник", {},
                         {&P().frmHelp.ShowHelper, &P().frmHelp.UnloadHelper});
    mnuHelpHelper->setCheckable(true);
    // Only the mark is set; SetHelper is not called, so building the menu does not open the
    // helper.
    mnuHelpHelper->setChecked(true);
    connect(mnuHelpHelper, &QAction::triggered, this, [this](bool on) { SetHelper(on); });
    mnuHelp->addSeparator();
    mnuHelpAbout = item(mnuHelp, "mnuHelpAbout", "&О программе", {}, {&P().frmAbout.ShowModal});
    connect(mnuHelpAbout, &QAction::triggered, this, [] { P().frmAbout.ShowModal(); });
}

// Builds the menus that do not belong to the menu bar. The toolbar opens mnuToolbar on its
// context-menu request and eventFilter opens mnuStatusB on a right click. Their items are
// registered in commands_ like all others made by item().
void frmMain::buildPopups() {
    mnuToolbar = addMenu(this, "mnuToolbar", "Панель инструментов");
    // The row order must equal the numeric order of ToolbarGroup. The loop turns the row number
    // into a group by a cast, while the assignments after it look the actions up by enumerator; a
    // row out of place would make an item switch a different group.
    static const char* const groups[][2] = {
        {"mnuToolbarStandard", "Стандартная"}, {"mnuToolbarPrint", "Печать"},
        {"mnuToolbarEdit", "Правка"},          {"mnuToolbarDiagram", "Диаграмма"},
        {"mnuToolbarTable", "Таблицы"},        {"mnuToolbarAdd", "Дополнительная"},
        {"mnuToolbarWindows", "Окно"}};
    for (int g = 0; g < 7; ++g) {
        QAction* a = item(mnuToolbar, groups[g][0], groups[g][1]);
        a->setCheckable(true);
        // The mark agrees with the toolbar as it is built, with its groups not yet hidden, so
        // SetToolbarGroup need not be called.
        a->setChecked(true);
        connect(a, &QAction::triggered, this,
                [this, g](bool on) { SetToolbarGroup(ToolbarGroup(g), on); });
        groupItems_[g] = a;
    }
    mnuToolbarStandard = groupItems_[GroupStandard];
    mnuToolbarPrint = groupItems_[GroupPrint];
    mnuToolbarEdit = groupItems_[GroupEdit];
    mnuToolbarDiagram = groupItems_[GroupDiagram];
    mnuToolbarTable = groupItems_[GroupTable];
    mnuToolbarAdd = groupItems_[GroupAdd];
    mnuToolbarWindows = groupItems_[GroupWindows];

    mnuStatusB = addMenu(this, "mnuStatusB", "Информационная строка");
    static const char* const panels[] = {"Дата",         "Станция",  "Агрегат",
                                         "Тип агрегата", "Описание", "Специалист"};
    // Panels are numbered 1 to 6, with the caption at i - 1. OutputStatusbar pairs the same
    // numbers with its values and keys, so the three orders belong together. The seventh panel,
    // "Info", has no item here and cannot be switched from this menu.
    for (int i = 1; i <= 6; ++i) {
        QAction* a = item(mnuStatusB, "mnuStatusbar" + QString::number(i), panels[i - 1]);
        a->setCheckable(true);
        a->setChecked(true);
        connect(a, &QAction::triggered, this, [this, i](bool on) { SetStatusPanel(i, on); });
        mnuStatusbar[i] = a;
    }

    mnuTC = addMenu(this, "mnuTC", state::kTableChuv.caption);
    // Each of these items needs its own procedure of the table window, so adding, editing and
    // deleting can be available independently of one another.
    mnuTCAdd = item(mnuTC, "mnuTCAdd", "Добавить", {}, {&P().frmTableChuv.AddData});
    mnuTCEdit = item(mnuTC, "mnuTCEdit", "Изменить", {}, {&P().frmTableChuv.EditData});
    mnuTCDel = item(mnuTC, "mnuTCDel", "Удалить", {}, {&P().frmTableChuv.DeleteData});
    connect(mnuTCAdd, &QAction::triggered, this, [] { P().frmTableChuv.AddData(); });
    connect(mnuTCEdit, &QAction::triggered, this, [] { P().frmTableChuv.EditData(); });
    connect(mnuTCDel, &QAction::triggered, this, [] { P().frmTableChuv.DeleteData(); });

    mnuLine = addMenu(this, "mnuLine", state::kViewLine.caption);
    mnuLineDirect = addMenu(this, "mnuLineDirect", "Направление");
    mnuLine->addMenu(mnuLineDirect);
    static const char* const layout[] = {"Вертикальное", "Горизонтальное"};
    // Choosing a layout stores it and redraws the shaft line, which is why the drawing procedure
    // is the need. The index, 0 vertical or 1 horizontal, is also the number written to the
    // database.
    for (int i = 0; i <= 1; ++i) {
        QAction* a = item(mnuLineDirect, "mnuLineDirection" + QString::number(i), layout[i], {},
                          {&P().DrawShaftLine});
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, i] { mnuLineDirection_Click(i); });
        mnuLineDirection[i] = a;
    }
    mnuLinePZm = addMenu(this, "mnuLinePZm", "Привязка");
    mnuLine->addMenu(mnuLinePZm);
    // Nine choices: 0 is captioned as none and 1 to 8 show their own number. As with the layout,
    // the index itself is what gets stored.
    for (int i = 0; i <= 8; ++i) {
        QAction* a =
            item(mnuLinePZm, "mnuLinePZ" + QString::number(i),
                 i == 0 ? QStringLiteral("Нет") : QString::number(i), {}, {&P().DrawShaftLine});
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, i] { mnuLinePZ_Click(i); });
        mnuLinePZ[i] = a;
    }
    // One mark in each group from the start; the shaft-line window sets the job's own.
    mnuLineDirection[0]->setChecked(true);
    mnuLinePZ[0]->setChecked(true);

    mnuReviewModes = addMenu(this, "mnuReviewModes", "Представление режимов");
    static const char* const review[] = {"Выключить все", "Включить все"};
    // The index is passed on as it is, so 0 must remain the item that switches everything off and
    // 1 the one that switches everything on.
    for (int i = 0; i <= 1; ++i) {
        mnuReviewMode[i] = item(mnuReviewModes, "mnuReviewMode" + QString::number(i), review[i], {},
                                {&P().frmViewMode.ReviewMode});
        connect(mnuReviewMode[i], &QAction::triggered, this, [this, i] { mnuReviewMode_Click(i); });
    }

    mnuGraphiks = addMenu(this, "mnuGraphiks", state::kViewGraphik.caption);
    // The chart's sources, named as their tables.
    for (int i = 1; i <= 4; ++i) {
        // Sources are numbered from 1, both for ChartSource and for the saved setting. No item is
        // marked while building; the click handler marks the chosen one.
        QAction* a = item(mnuGraphiks, "mnuGraphik" + QString::number(i),
                          state::ChartSource(i).caption, {}, {&P().frmViewGraphik.AddData});
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, i] { mnuGraphik_Click(i); });
        mnuGraphik[i] = a;
    }
}

// --- Handlers ---------------------------------------------------------------------------

void frmMain::mnuFileList_Click() {
    frmList::ShowModal(this);
    // Whatever the list did: it may have opened another job or edited this one.
    OutputStatusbar();
    frame::Announce(frame::Cause::JobShown);
}

void frmMain::mnuFileRecent_Click(int index) { frame::OpenRecentJob(index); }

void frmMain::mnuFilePrinter_Click() {
    // A failing printer dialog ends the command quietly.
    try {
        // If this throws, the handler returns before PrinterInfo, and the Print button keeps the
        // tooltip it had.
        forms::ShowPrinter();
    } catch (...) {
        return;
    }
    // The user may have picked another printer, so the device name in the Print button's tooltip
    // is read again.
    PrinterInfo();
}

void frmMain::mnuEditPaste_Click() {
    // The picture takes a paste only in its own window: cells pasted into a table while
    // the picture lies open behind it are the table's, asked nothing about a picture.
    QWidget* child = CurrentChild();
    // The form is looked up by the address of its loaded flag, not by its title. The test for a
    // null child covers the case with no window open, where a missing form would otherwise compare
    // equal to it.
    if (gViewPictureLoaded && child && child == forms::openFormOf(&gViewPictureLoaded))
        P().frmViewPicture.PastePicture();
    P().PasteData();
}

void frmMain::mnuViewDirect_Click(int direction) {
    // The forecast's scratch rows live in the current direction until it ends.
    if (ForecastRunning()) {
        // Undoes the flip Qt has already made on the clicked item. With direction 2 current, a
        // click on 5 has marked 5 and this clears it; a click on 2 has cleared 2 and this marks it
        // again. For a choice from the toolbar's menu nothing was flipped, and the call changes
        // nothing.
        mnuViewDirect[direction]->setChecked(direction == gDirection);
        return;
    }
    SetDirection(direction);
}

void frmMain::mnuEditDirection_Click() {
    // Unlike the choice of direction in the View menu, there is no mark to restore here, so the
    // command simply ends.
    if (ForecastRunning()) return;
    // The pointer is tested before the count because the recordset may not be open. Both a missing
    // and an empty recordset lead to the same message.
    if (rsVectors && rsVectors->RecordCount() > 0) {
        P().frmEditDirection.ShowModal();
        return;
    }
    forms::MsgBox(QStringLiteral("Нет данных"), forms::vbExclamation | forms::vbOKOnly,
                  QStringLiteral("Изменение направления"));
}

void frmMain::mnuViewTablePrirar_Click(int variant) {
    const std::array<QAction*, 3> items = {mnuViewTablePrirarSmall, mnuViewTablePrirarLarge,
                                           mnuViewTablePrirarZakaz};
    // Writes all three marks and does not rely on Qt's flip. Clicking the variant already chosen
    // makes Qt clear its mark, and this loop sets it again; a call from the toolbar arrives with
    // no flip at all, and the result is the same.
    for (int v = 0; v < 3; ++v) items[v]->setChecked(v == variant);
    // The marks are settled before either window is asked to show. For the selective variant the
    // selection window is called first and the table after it.
    if (variant == 2) P().frmZakazPrirar.Show();
    P().frmTablePrirar.Show();
}

void frmMain::mnuViewTablePrirarMax_Click() { P().frmTablePrirarMax.Show(); }

void frmMain::mnuViewTableChuv_Click(int variant) {
    QAction* chosen = variant == 0 ? mnuViewTableChuvSpec : mnuViewTableChuvAll;
    QAction* other = variant == 0 ? mnuViewTableChuvAll : mnuViewTableChuvSpec;
    // Read before the marks are rewritten, and from the other item, because a menu click has
    // already flipped the chosen one. Going from basic to extended finds basic still marked, so
    // changed is true; choosing extended again finds basic clear and gives false.
    const bool changed = other->isChecked();
    chosen->setChecked(true);
    other->setChecked(false);
    // Tells the table whether the variant differs from the one chosen before, which it could not
    // learn from the marks after they have been rewritten.
    P().frmTableChuv.Show(changed);
}

void frmMain::mnuViewTableCorelation_Click(int index) {
    // As with the increments table, all marks are written so that a repeated click cannot leave
    // the group without one.
    for (int i = 0; i <= 4; ++i) mnuViewTableCorelation[i]->setChecked(i == index);
    P().frmTableCorelation.Show();
}

void frmMain::mnuServisCalc_Click() {
    // Whichever desktop calculator this system has; started on its own, never
    // through a shell.
    static const char* const calculators[] = {"gnome-calculator", "kcalc",         "galculator",
                                              "mate-calc",        "qalculate-gtk", "xcalc"};
    // The names are tried in order and the first one found on the search path decides; the later
    // names are not looked at.
    for (const char* name : calculators) {
        const QString program = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (program.isEmpty()) continue;
        // The program runs detached and is not ended with this application. If a program was found
        // but did not start, the user is told which one and the search stops there, so one click
        // gives at most one message.
        if (QProcess::startDetached(program, {})) return;
        forms::MsgBox(QStringLiteral("Не удалось запустить калькулятор ") + program + '.',
                      forms::vbExclamation, QStringLiteral("Калькулятор"));
        return;
    }
    // Reached only when none of the names was found.
    forms::MsgBox(
        QStringLiteral("Калькулятор не найден. Установите один из калькуляторов: gnome-calculator, "
                       "kcalc, galculator, mate-calc, qalculate-gtk или xcalc."),
        forms::vbExclamation, QStringLiteral("Калькулятор"));
}

void frmMain::mnuServisSpr_Click(const QString& caption, const QString& table) {
    // ShowNew takes no arguments, so the choice travels in these two globals and both have to be
    // set before the call. The item for stations, for example, leaves "Stancia" in gSource.
    gSourceCaption = caption;
    gSource = table;
    P().frmEdit.ShowNew();
}

void frmMain::mnuWindowArrange_Click(int index) { shell::ArrangeWindows(MDIArea, index); }

void frmMain::mnuHelpSpravka_Click() { forms::ShowHelp(helpFile); }

void frmMain::mnuGraphik_Click(int index) {
    // AddData receives no index, so the choice is saved and marked first. Choosing source 3 stores
    // "3" under "Graphik", leaves only item 3 marked, and then has the data added.
    settings::SaveSetting(settings::kConfig, "Graphik", QString::number(index));
    for (int i = 1; i <= 4; ++i) mnuGraphik[i]->setChecked(i == index);
    P().frmViewGraphik.AddData();
}

namespace {

// Writes one field of the open job's unit type, found by its code: whatever row a
// recordset stands on may belong to another type. No such row, nothing written.
void writeTypeField(const char* field, int value) {
    // The database and the open job's row must both be there. The order matters: the recordset
    // pointer is tested before its position, and a position before the first or past the last row
    // has no value to read.
    if (!gDB || !rsConfig || rsConfig->Eof() || rsConfig->Bof()) return;
    const QVariant type = rsConfig->Value("Type");
    // A job without a unit type has no row to update. A comparison with null would match nothing
    // in SQL, so the statement is not sent.
    if (dao::IsNull(type)) return;
    // A column name cannot be a bound parameter, so it is put into the text and must be a fixed
    // name from the code; the callers pass "Direction" and "PZ". The value and the code are bound,
    // in the order of the two question marks.
    gDB->Execute(QStringLiteral("UPDATE Type SET %1=? WHERE Code=?").arg(QLatin1String(field)), {value, type});
}

}  // namespace

// The layout is stored with the unit type and not with the job, so other jobs of the same type
// refer to the same value. It is written before the redraw, which is given no argument.
void frmMain::mnuLineDirection_Click(int index) {
    for (int i = 0; i <= 1; ++i) mnuLineDirection[i]->setChecked(i == index);
    writeTypeField("Direction", index);
    P().DrawShaftLine();
}

// Works like mnuLineDirection_Click, with nine items and the column "PZ". Choosing none writes 0
// and not null.
void frmMain::mnuLinePZ_Click(int index) {
    for (int i = 0; i <= 8; ++i) mnuLinePZ[i]->setChecked(i == index);
    writeTypeField("PZ", index);
    P().DrawShaftLine();
}

void frmMain::mnuReviewMode_Click(int index) { P().frmViewMode.ReviewMode(index); }

void frmMain::RefreshWindowList() {
    // Entries from the previous opening are taken out first. They are destroyed with deleteLater
    // because this method can be running inside the triggered signal of one of them, and deleting
    // that action at once would destroy it during its own signal.
    for (QAction* a : windowList_) {
        mnuWindow->removeAction(a);
        a->deleteLater();
    }
    // The list must not keep pointers to actions that are waiting to be deleted.
    windowList_.clear();
    // In creation order a window's number does not change when another window is activated.
    const QList<QMdiSubWindow*> windows = MDIArea->subWindowList(QMdiArea::CreationOrder);
    if (windows.isEmpty()) return;
    // The separator goes into the same list, so it is removed with the entries next time. With no
    // windows open the method has already returned, and no separator is left at the end of the
    // menu.
    windowList_.append(mnuWindow->addSeparator());
    int n = 0;
    for (QMdiSubWindow* w : windows) {
        ++n;
        // The title is substituted last, so a percent sign in it is not taken for a placeholder.
        // The ampersand makes the first digit the access key: window 2 gives "&2", while window 10
        // gives "&10" and shares the key 1 with the first window.
        auto* a = new QAction(QStringLiteral("&%1 %2").arg(n).arg(w->windowTitle()), mnuWindow);
        a->setObjectName("mnuWindowList" + QString::number(n));
        a->setCheckable(true);
        a->setChecked(w == currentSub_);
        // The pointer is guarded because the window may be closed while its entry still exists; it
        // then reads as null and nothing is activated.
        connect(a, &QAction::triggered, this, [this, sub = QPointer<QMdiSubWindow>(w)] {
            if (sub) MDIArea->setActiveSubWindow(sub);
            // Qt has flipped the mark of the clicked entry, so the list is built anew and the
            // marks follow the current window again.
            RefreshWindowList();
        });
        mnuWindow->addAction(a);
        windowList_.append(a);
    }
    // These entries are not in commands_, so their enabled state is set here, from whether the
    // Window menu itself is wanted.
    for (QAction* a : windowList_) a->setEnabled(Wanted(mnuWindow->menuAction()));
}
