/*
 * Drives the main window's menus, popups and the toolbar buttons that share their commands, from a
 * first start to the exit. Captions, shortcuts and first marks are compared with tables; the other
 * tests trigger an action or press a key and then look at the recorded runs, the global state, the
 * database and the marks on menu and toolbar together. Dialogs, messages and opened files are read
 * back from user_, which records such calls. Each test calls start() for itself, and most then
 * fill the command slots, since a command without its procedure is disabled and ignores a trigger.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenuBar>
#include <QRandomGenerator>
#include <QTimer>

#include "MainWindowFixture.h"
#include "shell/Windows.h"
#include "frame/Commands.h"
#include "state/Follow.h"
#include "state/Job.h"
#include "frame/frmList.h"

namespace {

using Kind = forms::ScriptedInteraction::Kind;

// One expected menu item. It is looked up by its object name, and menu is the object name of the
// menu directly around it: mnuViewDirect1 is expected in the submenu mnuViewDirection, not in
// mnuView.
struct MenuItem {
    const char* name;
    const char* menu;  // the menu that holds it
    // UTF-8 text, compared as a whole together with the ampersand that marks the access key.
    const char* caption;
    // Written in Qt's portable form, such as Ctrl+L, so the comparison does not depend on how a
    // platform spells its keys.
    const char* shortcut;
    bool checked;  // before any setting is applied to it (first start)
};

// Every item of the menu bar and of the popups, as the main window has them on a
// first start.
const MenuItem kItems[] = {
    {"mnuFileList", "mnuFile", "&Список работ", "Ctrl+L", false},
    {"mnuFileRem", "mnuFile", "Описание работы", "Ctrl+I", false},
    {"mnuFileOpen", "mnuFile", "Открыть", "", false},
    {"mnuFileExport", "mnuFile", "Экспорт", "", false},
    {"mnuFilePrintView", "mnuFile", "Предварительный просмотр", "", false},
    {"mnuFilePrint", "mnuFile", "&Печать", "Ctrl+P", false},
    {"mnuFilePrinter", "mnuFile", "П&ринтер", "", false},
    {"mnuFileFilter", "mnuFile", "Фильтр", "", false},
    {"mnuFileRecent0", "mnuFile", "RecentFile", "", false},
    {"mnuFileRecent4", "mnuFile", "RecentFile", "", false},
    {"mnuFileExit", "mnuFile", "&Выход", "Ctrl+Q", false},
    {"mnuEditCut", "mnuEdit", "Вырезать", "", false},
    {"mnuEditCopy", "mnuEdit", "Копировать", "", false},
    {"mnuEditPaste", "mnuEdit", "Вставить", "", false},
    {"mnuEditDirection", "mnuEdit", "Изменить направление", "", false},
    {"mnuDiagramVector", "mnuDiagram", "&Вектор", "Ctrl+V", false},
    {"mnuDiagramPrirar", "mnuDiagram", "&Приращение", "Ctrl+D", true},
    {"mnuDiagramMode", "mnuDiagram", "&Режим", "Ctrl+M", true},
    {"mnuDiagramValue", "mnuDiagram", "&Значение", "Ctrl+A", false},
    {"mnuDiagramScale", "mnuDiagram", "Границы", "", false},
    {"mnuDiagramFullScreen", "mnuDiagram", "На весь экран", "", false},
    {"mnuViewToolbar", "mnuView", "Панель инструментов", "", true},
    {"mnuViewStatusbar", "mnuView", "Информационная строка", "", true},
    {"mnuViewDirect1", "mnuViewDirection", "Вертикальное", "F2", true},
    {"mnuViewDirect2", "mnuViewDirection", "Поперечное", "F3", false},
    {"mnuViewDirect3", "mnuViewDirection", "Осевое", "F4", false},
    {"mnuViewDirect4", "mnuViewDirection", "ВБ-НБ", "F5", false},
    {"mnuViewDirect5", "mnuViewDirection", "ЛБ-ПБ", "F6", false},
    {"mnuViewDirect6", "mnuViewDirection", "Неопределенное", "F7", false},
    {"mnuViewTableVectors", "mnuView", "Таблица &векторов", "", false},
    {"mnuViewTableMode", "mnuView", "Таблица &режимов", "", false},
    {"mnuViewTablePrirarSmall", "mnuViewTablePrirar", "Основная", "", true},
    {"mnuViewTablePrirarLarge", "mnuViewTablePrirar", "Расширенная", "", false},
    {"mnuViewTablePrirarZakaz", "mnuViewTablePrirar", "Выборочная", "", false},
    {"mnuViewTablePrirarMax", "mnuViewTablePrirar", "Максимальная", "", false},
    {"mnuViewTableGruz", "mnuView", "Таблица &грузов", "", false},
    {"mnuViewTableChuvSpec", "mnuViewTableChuv", "Основная", "", true},
    {"mnuViewTableChuvAll", "mnuViewTableChuv", "Расширенная", "", false},
    {"mnuViewTableSpeed", "mnuView", "Таблица скоростей", "", false},
    {"mnuViewTableLowFreq", "mnuView", "Таблица НЧ", "", false},
    {"mnuViewTableHighFreq", "mnuView", "Таблица ВЧ", "", false},
    {"mnuViewTableCorelation0", "mnuViewTableCorel", "Амплитуд оборотных составляющих", "", true},
    {"mnuViewTableCorelation1", "mnuViewTableCorel", "Фаз оборотных составляющих", "", false},
    {"mnuViewTableCorelation2", "mnuViewTableCorel", "НЧ составляющих", "", false},
    {"mnuViewTableCorelation3", "mnuViewTableCorel", "ВЧ составляющих", "", false},
    {"mnuViewTableCorelation4", "mnuViewTableCorel", "Скорости", "", false},
    {"mnuViewDiagram", "mnuView", "&Векторная диаграмма", "", false},
    {"mnuViewLine", "mnuView", "Линия вала", "", false},
    {"mnuViewGraphik", "mnuView", "График", "", false},
    {"mnuViewPicture", "mnuView", "Схема агрегата", "", false},
    {"mnuViewColorVector", "mnuView", "Представление векторов", "", false},
    {"mnuViewMode", "mnuView", "Представление режимов", "", false},
    {"mnuViewPrognoz", "mnuView", "Балансировка", "", false},
    {"mnuServisAdd", "mnuServis", "Сложение векторов", "", false},
    {"mnuServisMinus", "mnuServis", "Разница векторов", "", false},
    {"mnuServisSub", "mnuServis", "Разложение вектора", "", false},
    {"mnuServisEditDataChuv", "mnuServis", "Ручной ввод КБЧ", "", false},
    {"mnuServisTranslation", "mnuServis", "Конвертор", "", false},
    {"mnuServisCalc", "mnuServis", "Калькулятор", "", false},
    {"mnuServisSprStancia", "mnuServisSpr", "Станции", "", false},
    {"mnuServisSprAgregat", "mnuServisSpr", "Агрегаты", "", false},
    {"mnuServisSprType", "mnuServisSpr", "Типы агрегатов", "", false},
    {"mnuServisSprMen", "mnuServisSpr", "Специалисты", "", false},
    {"mnuServisBearning", "mnuServis", "БД подшипников", "", false},
    {"mnuSetup", "mnuServis", "&Настройка", "", false},
    {"mnuWindowArrange0", "mnuWindow", "Каскад", "", false},
    {"mnuWindowArrange1", "mnuWindow", "Мозаика (горизонталь)", "", false},
    {"mnuWindowArrange2", "mnuWindow", "Мозаика (вертикаль)", "", false},
    {"mnuWindowClose", "mnuWindow", "Закрыть все", "", false},
    {"mnuHelpSpravka", "mnuHelp", "&Справка", "F1", false},
    {"mnuHelpAbout", "mnuHelp", "&О программе", "", false},
    {"mnuToolbarStandard", "mnuToolbar", "Стандартная", "", true},
    {"mnuToolbarPrint", "mnuToolbar", "Печать", "", true},
    {"mnuToolbarEdit", "mnuToolbar", "Правка", "", true},
    {"mnuToolbarDiagram", "mnuToolbar", "Диаграмма", "", true},
    {"mnuToolbarTable", "mnuToolbar", "Таблицы", "", true},
    {"mnuToolbarAdd", "mnuToolbar", "Дополнительная", "", true},
    {"mnuToolbarWindows", "mnuToolbar", "Окно", "", true},
    {"mnuStatusbar1", "mnuStatusB", "Дата", "", true},
    {"mnuStatusbar2", "mnuStatusB", "Станция", "", true},
    {"mnuStatusbar3", "mnuStatusB", "Агрегат", "", true},
    {"mnuStatusbar4", "mnuStatusB", "Тип агрегата", "", true},
    {"mnuStatusbar5", "mnuStatusB", "Описание", "", true},
    {"mnuStatusbar6", "mnuStatusB", "Специалист", "", true},
    {"mnuTCAdd", "mnuTC", "Добавить", "", false},
    {"mnuTCEdit", "mnuTC", "Изменить", "", false},
    {"mnuTCDel", "mnuTC", "Удалить", "", false},
    {"mnuLineDirection0", "mnuLineDirect", "Вертикальное", "", true},
    {"mnuLineDirection1", "mnuLineDirect", "Горизонтальное", "", false},
    {"mnuLinePZ0", "mnuLinePZm", "Нет", "", true},
    {"mnuLinePZ1", "mnuLinePZm", "1", "", false},
    {"mnuLinePZ8", "mnuLinePZm", "8", "", false},
    {"mnuReviewMode0", "mnuReviewModes", "Выключить все", "", false},
    {"mnuReviewMode1", "mnuReviewModes", "Включить все", "", false},
    {"mnuGraphik1", "mnuGraphiks", "Таблица векторов", "", true},
    {"mnuGraphik2", "mnuGraphiks", "Таблица скоростей", "", false},
    {"mnuGraphik3", "mnuGraphiks", "Таблица НЧ", "", false},
    {"mnuGraphik4", "mnuGraphiks", "Таблица ВЧ", "", false},
};

// An action can sit in a toolbar as well as in a menu, so the objects that hold it are searched
// and those that are not menus are passed over. The first menu counts; an action in no menu gives
// null.
QMenu* menuOf(QAction* a) {
    for (QObject* o : a->associatedObjects())
        if (auto* m = qobject_cast<QMenu*>(o)) return m;
    return nullptr;
}

using MainWindowMenus = MainWindowFixture;

TEST_F(MainWindowMenus, EveryItemHasItsCaptionShortcutMenuAndMark) {
    start();
    for (const MenuItem& m : kItems) {
        // The same checks run for each row, so the trace is what tells which item a failure
        // belongs to.
        SCOPED_TRACE(m.name);
        QAction* a = action(m.name);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(), QString::fromUtf8(m.caption));
        EXPECT_EQ(a->shortcut(), QKeySequence::fromString(m.shortcut, QKeySequence::PortableText));
        // Fatal, because the next check reads through the pointer.
        ASSERT_NE(menuOf(a), nullptr);
        EXPECT_EQ(menuOf(a)->objectName(), m.menu);
        // Nothing has been triggered since the start, so this is still the mark the program began
        // with.
        EXPECT_EQ(a->isChecked(), m.checked);
    }
}

TEST_F(MainWindowMenus, MenuBarAndPopupsAreAsTheProgramNamesThem) {
    start();
    QStringList bar;
    // Name and caption are joined into one string, so that a single comparison covers the names,
    // the captions, the number of menus and their order on the bar.
    for (QAction* a : main_->menuBar()->actions()) bar << a->menu()->objectName() + "=" + a->text();
    EXPECT_EQ(bar,
              QStringList({"mnuFile=&Файл", "mnuEdit=Правка", "mnuDiagram=&Диаграмма",
                           "mnuView=&Вид", "mnuServis=Сервис", "mnuWindow=&Окно", "mnuHelp=&?"}));
    const std::pair<const char*, const char*> menus[] = {
        {"mnuToolbar", "Панель инструментов"},
        {"mnuStatusB", "Информационная строка"},
        {"mnuTC", "Таблица чувствительностей"},
        {"mnuLine", "Линия вала"},
        {"mnuReviewModes", "Представление режимов"},
        {"mnuGraphiks", "График"},
        {"mnuViewDirection", "Направление"},
        {"mnuViewTablePrirar", "Таблица &приращений"},
        {"mnuViewTableChuv", "Таблица &чувствительностей"},
        {"mnuViewTableCorel", "Коэффициенты корреляции"},
        {"mnuServisSpr", "Справочник"},
        {"mnuLineDirect", "Направление"},
        {"mnuLinePZm", "Привязка"}};
    for (const auto& [name, caption] : menus) {
        // Found by object name anywhere below the main window, since these are submenus and popups
        // that do not stand on the menu bar.
        QMenu* m = main_->findChild<QMenu*>(name);
        ASSERT_NE(m, nullptr) << name;
        EXPECT_EQ(m->title(), QString::fromUtf8(caption)) << name;
    }
    EXPECT_FALSE(main_->mnuFileLineRecent->isVisible());
    EXPECT_TRUE(main_->mnuFileLineRecent->isSeparator());
    // No diagram window is current yet, so the Diagram menu is off; another test opens one and
    // sees the menu come on.
    EXPECT_FALSE(main_->mnuDiagram->menuAction()->isEnabled());
    EXPECT_FALSE(main_->mnuWindow->menuAction()->isEnabled());
}

// Takes each item from off to on and back to off, by filling and emptying the slot behind it.
TEST_F(MainWindowMenus, CommandsWithoutTheirProcedureStayDisabledUntilItIsInstalled) {
    start();
    const std::pair<const char*, const char*> cases[] = {
        {"mnuViewTableVectors", "frmTableVectors"},
        {"mnuViewDiagram", "frmDiagram"},
        {"mnuServisBearning", "frmBearning"},
        {"mnuSetup", "frmSetup"},
        {"mnuFileExport", "frmExport"},
        {"mnuViewTableGruz", "frmTableGruz"},
        {"mnuServisSprMen", "frmEdit"},
        {"mnuHelpAbout", "frmAbout"},
        {"mnuViewTablePrirarMax", "frmTablePrirarMax"},
        {"mnuEditDirection", "frmEditDirection"}};
    for (const auto& [item, procedure] : cases) {
        SCOPED_TRACE(item);
        EXPECT_FALSE(action(item)->isEnabled());
        action(item)->trigger();  // a disabled command runs nothing and fails nothing
        install(procedure);
        // No event loop runs between the install and this check, so the item has to follow its
        // slot at once, not at the next update.
        EXPECT_TRUE(action(item)->isEnabled());
        clear(procedure);
        EXPECT_FALSE(action(item)->isEnabled());
    }
    EXPECT_TRUE(runs_.isEmpty());
    // Built in: enabled from the start.
    for (const char* item : {"mnuFileList", "mnuFilePrinter", "mnuFileExit", "mnuServisCalc",
                             "mnuHelpSpravka", "mnuViewToolbar", "mnuViewDirect3"})
        EXPECT_TRUE(action(item)->isEnabled()) << item;
}

// A real window type, because ShowChild<T>() builds the window itself and a ready-made widget
// would not show how often it does so. Being built on gTableVectorsLoaded, it lets the test read
// that flag as the sign that the window is open.
struct FakeVectors : forms::Form<FakeVectors, QWidget> {
    FakeVectors() : Form(&gTableVectorsLoaded) {
        setObjectName("frmTableVectors");
        setWindowTitle("Таблица векторов");
        ++made;
    }
    // Static, so it counts over all instances and survives from one test to the next; the test
    // sets it to 0 before it counts.
    static inline int made = 0;
};

// The counterpart for ShowOwned<T>(): a separate window that belongs to the main window but does
// not lie in the MDI area.
struct FakeTool : forms::Form<FakeTool, QWidget> {
    FakeTool() : Form(&gViewVectorLoaded) {
        setObjectName("frmViewVector");
        ++made;
    }
    static inline int made = 0;
};

TEST_F(MainWindowMenus, WindowCommandsMakeTheWindowOnceAndBringItToTheFront) {
    start();
    activate();
    FakeVectors::made = FakeTool::made = 0;
    // The argument is of no use here; the function opens the window in the way a module of the
    // program would.
    install("frmTableVectors", [](int) { shell::ShowChild<FakeVectors>(); });
    install("frmViewVector", [](int) { shell::ShowOwned<FakeTool>(); });

    main_->mnuViewTableVectors->trigger();
    ASSERT_TRUE(gTableVectorsLoaded);
    auto* vectors = forms::existing<FakeVectors>();
    ASSERT_NE(main_->MDIArea->currentSubWindow(), nullptr);
    EXPECT_EQ(main_->MDIArea->currentSubWindow()->widget(), vectors)
        << "an MDI child of the main window";
    // Another child takes the front. Without it the checks after the next trigger would hold even
    // if the command did nothing.
    addChild("frmTableMode");
    EXPECT_NE(main_->MDIArea->currentSubWindow()->widget(), vectors);
    main_->mnuViewTableVectors->trigger();
    // Still 1 after the second trigger: the command found the open window and built no new one.
    EXPECT_EQ(FakeVectors::made, 1);
    EXPECT_EQ(main_->MDIArea->currentSubWindow()->widget(), vectors)
        << "the open one came to the front";
    EXPECT_EQ(main_->CurrentChild(), vectors);

    // Triggered twice in a row, so that the second run meets a window that is already open.
    main_->mnuViewColorVector->trigger();
    main_->mnuViewColorVector->trigger();
    EXPECT_EQ(FakeTool::made, 1);
    ASSERT_TRUE(gViewVectorLoaded);
    EXPECT_EQ(forms::existing<FakeTool>()->parentWidget(), main_) << "owned by the main window";
    // Having main_ as parent would also fit a widget drawn inside the main window; isWindow()
    // shows that this one is a window of its own.
    EXPECT_TRUE(forms::existing<FakeTool>()->isWindow());
}

// The check-mark groups that are program state.
std::vector<std::vector<QAction*>> markGroups(frmMain* m) {
    // The direction and graph arrays are used from index 1, so their first element is skipped; the
    // other arrays are used from 0. mnuViewTablePrirarMax is left out because it is a command
    // without a mark.
    return {{m->mnuViewDirect.begin() + 1, m->mnuViewDirect.end()},
            {m->mnuViewTablePrirarSmall, m->mnuViewTablePrirarLarge, m->mnuViewTablePrirarZakaz},
            {m->mnuViewTableChuvSpec, m->mnuViewTableChuvAll},
            {m->mnuViewTableCorelation.begin(), m->mnuViewTableCorelation.end()},
            {m->mnuGraphik.begin() + 1, m->mnuGraphik.end()},
            {m->mnuLineDirection.begin(), m->mnuLineDirection.end()},
            {m->mnuLinePZ.begin(), m->mnuLinePZ.end()}};
}

// Triggers a long mixed sequence of menu and toolbar commands and counts the marks of each group
// after every single step.
TEST_F(MainWindowMenus, EachGroupHasExactlyOneMarkAfterAnySequenceOfChoices) {
    start();
    // A disabled action ignores trigger(), so without the procedures many of the draws below would
    // do nothing.
    installAll();
    const auto groups = markGroups(main_);
    std::vector<QAction*> choices;
    // The groups are flattened into one list, so each item with a mark can be drawn in any order
    // with the others.
    for (const auto& g : groups) choices.insert(choices.end(), g.begin(), g.end());
    // The toolbar reaches the same commands: its drop-down items and faces.
    for (const char* key :
         {"DirectV", "DirectO", "DirectN", "ViewTablePrirarLarge", "ViewTablePrirarMax",
          "ViewTableChuvAll", "ViewTableChuvSpec", "TableCorelationHF", "ViewTablePrirar",
          "ViewTableChuv", "TableCorelation", "Direction"})
        choices.push_back(main_->Button(key));
    // Carries no mark of its own, so after it the groups have to stand as they did.
    choices.push_back(main_->mnuViewTablePrirarMax);
    // The fixed seed gives the same sequence on each run, so a failure can be repeated.
    QRandomGenerator random(2026);
    for (int step = 0; step < 400; ++step) {
        // A draw can hit an item that is already marked. If a checkable item simply toggled, its
        // group would then be left with 0 marks instead of 1.
        QAction* chosen = choices[random.bounded(static_cast<int>(choices.size()))];
        chosen->trigger();
        // The groups are checked together, so a choice that disturbs a group other than its own is
        // caught at the step that did it.
        for (const auto& g : groups) {
            int marks = 0;
            for (QAction* a : g) marks += a->isChecked() ? 1 : 0;
            ASSERT_EQ(marks, 1) << "after " << chosen->objectName().toStdString() << " in group of "
                                << g.front()->objectName().toStdString();
        }
    }
}

TEST_F(MainWindowMenus, FunctionKeysChooseTheDirectionAndReopenItsTables) {
    start();
    activate();
    // One vector for direction 1, two for direction 4 and none for the others. The record counts
    // 1, 2 and 0 further down thus tell which direction the vectors were opened for.
    for (int d : {1, 4, 4})
        gDB->Execute("INSERT INTO Vectors (N, A1, Direction, Key) VALUES (1, 2.5, ?, ?)",
                     {d, jobKey_});
    gDB->Execute("INSERT INTO Mode (N, Key) VALUES (1, ?)", {jobKey_});
    // The rows came in after the program had opened the job, so the tables are opened again before
    // the keys are tried.
    frame::OpenJobTables();
    int inits = 0;
    // Listens as long as it is in scope, which is why it has a name. Announcements with another
    // cause are not counted.
    const frame::Following follow([&](const frame::Announcement& a) {
        if (a.cause == frame::Cause::JobShown) ++inits;
    });
    // Kept only to compare addresses at the end: a different one would mean that the table of
    // regimes had been opened again.
    const dao::Recordset* mode = rsMode.get();

    // F2 comes first, while direction 1 is current from the start, and so covers choosing the same
    // direction again. The closing F5 goes back to direction 4 after others have been shown.
    const Qt::Key keys[] = {Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F5,
                            Qt::Key_F6, Qt::Key_F7, Qt::Key_F5};
    const int directions[] = {1, 2, 3, 4, 5, 6, 4};
    for (int i = 0; i < 7; ++i) {
        // The address before the key press, compared later but not read through, as the recordset
        // behind it may be gone by then.
        const dao::Recordset* before = rsVectors.get();
        QTest::keyClick(main_, keys[i]);
        const int d = directions[i];
        EXPECT_EQ(gDirection, d);
        for (int k = 1; k <= 6; ++k) EXPECT_EQ(main_->mnuViewDirect[k]->isChecked(), k == d);
        // The pictures of the six directions follow one another: direction 1 gives 35 and
        // direction 6 gives 40.
        EXPECT_EQ(main_->Button("Direction")->property("Image").toInt(), d + 34);
        EXPECT_NE(rsVectors.get(), before) << "reopened, also for the direction already current";
        EXPECT_EQ(rsVectors->RecordCount(), d == 1 ? 1 : d == 4 ? 2 : 0);
        // Without a record there is no field to read, and d is then compared with itself. For
        // directions 1 and 4 this is the direction stored in the record.
        EXPECT_EQ(rsVectors->RecordCount() ? rsVectors->Value("Direction").toInt() : d, d);
        // Exactly one announcement for each key: after the first key the count is 1, after the
        // seventh it is 7.
        EXPECT_EQ(inits, i + 1) << "the open windows are re-initialised";
    }
    EXPECT_EQ(rsMode.get(), mode) << "the regimes do not depend on the direction";
}

TEST_F(MainWindowMenus, ShortcutsOfADisabledMenuDoNothing) {
    start();
    activate();
    installAll();
    // The values before the first key press, so that the checks speak of change and do not depend
    // on the settings the program began with.
    const bool v = gViewV, p = gViewP;
    QTest::keyClick(main_, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(main_, Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(gViewV, v);
    EXPECT_EQ(gViewP, p);
    // The items follow their menu themselves: Qt versions differ on whether a
    // disabled menu silences its items' shortcuts.
    for (QAction* a : main_->mnuDiagram->actions())
        if (!a->isSeparator()) {
            EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
        }

    // The new child is named frmDiagram and is current, and that is what switches the Diagram menu
    // on.
    QWidget* diagram = addChild("frmDiagram");
    QTest::keyClick(main_, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(gViewV, !v) << "Ctrl+V is the vectors layer while the diagram is current";
    for (QAction* a : main_->mnuDiagram->actions())
        if (!a->isSeparator()) {
            EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
        }
    // The menu item and the toolbar button have to show the same state as the variable, whichever
    // of them was used.
    EXPECT_EQ(main_->mnuDiagramVector->isChecked(), gViewV);
    EXPECT_EQ(main_->Button("Vector")->isChecked(), gViewV);
    // filter() finds entries that contain the text, so a run would be noticed whatever argument
    // follows the colon.
    EXPECT_FALSE(runs_.filter("PasteData").size()) << "Ctrl+V is not paste";

    diagram->close();
    // The closed window is deleted later, so the deletion is carried through before the key is
    // tried again.
    settle();
    QTest::keyClick(main_, Qt::Key_V, Qt::ControlModifier);
    // Still the value after the one toggle above; a second toggle would have brought back v.
    EXPECT_EQ(gViewV, !v) << "closed: the menu and its shortcuts are off again";
}

TEST_F(MainWindowMenus, LayerTogglesAgreeWhicheverWayTheyAreUsed) {
    start();
    installAll();
    addChild("frmDiagram");
    gDiagramLoaded = true;
    // Opening the child may have run procedures of its own, and the count of 4 below is meant for
    // the four toggles alone.
    runs_.clear();
    // The value layer is off and the increments layer is on at a first start. So the first toggle
    // turns the value layer on and the second turns it off, while the increments go off and then
    // on again.
    main_->mnuDiagramValue->trigger();  // menu
    EXPECT_TRUE(gViewA);
    main_->Button("Value")->trigger();  // toolbar
    EXPECT_FALSE(gViewA);
    main_->Button("Prirar")->trigger();
    EXPECT_FALSE(gViewP);
    EXPECT_FALSE(main_->mnuDiagramPrirar->isChecked());
    EXPECT_FALSE(main_->Button("Prirar")->isChecked());
    main_->mnuDiagramPrirar->trigger();
    EXPECT_TRUE(gViewP);
    EXPECT_TRUE(main_->Button("Prirar")->isChecked());
    EXPECT_EQ(runs_.count("DrawDiagram:0"), 4) << "the open diagram is redrawn each time";
    // Just the flag is lowered. The child window is still current, so the menu stays on and the
    // next command runs, changing gViewM without a drawing.
    gDiagramLoaded = false;
    main_->mnuDiagramMode->trigger();
    EXPECT_EQ(runs_.count("DrawDiagram:0"), 4) << "a closed diagram is not drawn";
    EXPECT_FALSE(gViewM);
}

// Follows one command after another and compares the exact list of runs, as the order and the
// argument matter here.
TEST_F(MainWindowMenus, VariantCommandsSetTheirMarksThenOpenOrRebuild) {
    start();
    installAll();
    runs_.clear();
    main_->mnuViewTablePrirarZakaz->trigger();
    EXPECT_EQ(runs_, QStringList({"frmZakazPrirar:0", "frmTablePrirar:0"}))
        << "pair list first, every time";
    // Runs between two uses of the pair-list variant, to show that the toolbar face still takes
    // that variant afterwards.
    main_->mnuViewTablePrirarMax->trigger();
    EXPECT_TRUE(main_->mnuViewTablePrirarZakaz->isChecked()) << "Максимальная changes no mark";
    runs_.clear();
    main_->Button("ViewTablePrirar")->trigger();
    EXPECT_EQ(runs_, QStringList({"frmZakazPrirar:0", "frmTablePrirar:0"}))
        << "the face runs the chosen variant";
    runs_.clear();
    // Chosen twice on purpose: the second choice changes no mark but must still run the table's
    // procedure.
    main_->mnuViewTablePrirarSmall->trigger();
    main_->mnuViewTablePrirarSmall->trigger();
    EXPECT_EQ(runs_, QStringList({"frmTablePrirar:0", "frmTablePrirar:0"}))
        << "the same variant rebuilds too";
    EXPECT_TRUE(main_->mnuViewTablePrirarSmall->isChecked());

    runs_.clear();
    // The argument is 1 only when the variant changes. The first command finds its variant already
    // chosen and passes 0, the second changes it and passes 1, and the two buttons after it keep
    // that variant and pass 0 each.
    main_->mnuViewTableChuvSpec->trigger();  // already the variant
    main_->mnuViewTableChuvAll->trigger();   // the other one
    main_->Button("ViewTableChuvAll")->trigger();
    main_->Button("ViewTableChuv")->trigger();
    EXPECT_EQ(runs_, QStringList(
                         {"frmTableChuv:0", "frmTableChuv:1", "frmTableChuv:0", "frmTableChuv:0"}));
    EXPECT_TRUE(main_->mnuViewTableChuvAll->isChecked());
    EXPECT_FALSE(main_->mnuViewTableChuvSpec->isChecked());

    runs_.clear();
    // The drop-down item chooses the variant with index 2; the face then runs the table again and
    // leaves the choice alone, so the same entry appears twice.
    main_->Button("TableCorelationLF")->trigger();
    main_->Button("TableCorelation")->trigger();
    EXPECT_TRUE(main_->mnuViewTableCorelation[2]->isChecked());
    EXPECT_EQ(runs_, QStringList({"frmTableCorelation:0", "frmTableCorelation:0"}));

    runs_.clear();
    const int before = gDirection;
    main_->Button("Direction")->trigger();
    EXPECT_EQ(gDirection, before) << "the face of Direction does nothing";
    main_->Button("DirectPB")->trigger();
    EXPECT_EQ(gDirection, 5);
    // Covers both direction buttons: choosing a direction runs none of the recorded procedures.
    EXPECT_TRUE(runs_.isEmpty());
}

TEST_F(MainWindowMenus, ServiceAndPopupCommandsHandOverWhatTheirWindowsRead) {
    start();
    installAll();
    runs_.clear();
    QString source;
    // Replaces the recorder of installAll() for this one command, so frmEdit no longer appears in
    // runs_. The function reads the two globals at the moment it runs, which shows that the
    // command sets them before it opens the editor.
    install("frmEdit", [&](int) { source += gSource + "/" + gSourceCaption + ";"; });
    main_->mnuServisSprStancia->trigger();
    main_->mnuServisSprStancia->trigger();
    main_->mnuServisSprType->trigger();
    EXPECT_EQ(source, "Stancia/Станции;Stancia/Станции;Type/Типы агрегатов;")
        << "a new editor each time";

    // Raised beforehand, so that the command has something to reset.
    gChuvEdit = true;
    main_->mnuServisEditDataChuv->trigger();
    EXPECT_FALSE(gChuvEdit) << "add mode";
    // The index of the item is what is saved, as the text 3, and the graph is then asked to add
    // its data.
    main_->mnuGraphik[3]->trigger();
    EXPECT_EQ(settings::GetSetting(settings::kConfig, "Graphik"), "3");
    // Here the index is handed over as the argument, hence the 1 in the entry
    // frmViewMode.ReviewMode:1.
    main_->mnuReviewMode[1]->trigger();
    main_->mnuTCDel->trigger();
    EXPECT_EQ(runs_, QStringList({"ShowEditDataChuv:0", "frmViewGraphik.AddData:0",
                                  "frmViewMode.ReviewMode:1", "frmTableChuv.DeleteData:0"}));

    // The shaft-line layout is written to the open job's unit type, found by its code,
    // wherever the types' recordset happens to stand.
    const QVariant type = rsConfig->Value("Type");
    gDB->Execute("INSERT INTO Type (Name) VALUES ('Другой')");
    const QVariant other = gDB->Scalar("SELECT max(Code) FROM Type");
    // Makes the row just inserted visible to the recordset, so that FindFirst can stand on it.
    rsType->Requery();
    // Leaves the recordset on the wrong type on purpose. A command that wrote to the current
    // record would change this type and fail the check for it below.
    rsType->FindFirst("Code=?", {other});
    // The index is the value that is written: item 3 puts 3 into PZ, and item 1 of the next
    // command puts 1 into Direction.
    main_->mnuLinePZ[3]->trigger();
    main_->mnuLineDirection[1]->trigger();
    EXPECT_EQ(gDB->Scalar("SELECT PZ FROM Type WHERE Code=?", {type}).toInt(), 3);
    EXPECT_EQ(gDB->Scalar("SELECT Direction FROM Type WHERE Code=?", {type}).toInt(), 1);
    EXPECT_EQ(gDB->Scalar("SELECT PZ + Direction FROM Type WHERE Code=?", {other}).toInt(), 0);
    // Each of the two layout commands redraws the shaft line once.
    EXPECT_EQ(runs_.count("DrawShaftLine:0"), 2);
}

TEST_F(MainWindowMenus, PasteGoesToThePictureOnlyFromItsWindowAndDirectionChangeNeedsVectors) {
    start();
    installAll();
    // Having a procedure is not enough for paste: it is also switched on and off by the program,
    // so the test switches it on here.
    frame::EnablePaste(true);
    runs_.clear();
    main_->mnuEditPaste->trigger();
    // Open behind the window in front, the picture is left alone (its own window: the
    // views' tests).
    gViewPictureLoaded = true;
    main_->mnuEditPaste->trigger();
    gViewPictureLoaded = false;
    EXPECT_EQ(runs_, QStringList({"PasteData:0", "PasteData:0"}));

    runs_.clear();
    main_->mnuEditDirection->trigger();
    // Fatal, because the lines below read the last recorded call and need one to be there.
    ASSERT_EQ(user_->calls(Kind::MessageBox).size(), 1);
    EXPECT_EQ(user_->last().text, "Нет данных");
    EXPECT_EQ(user_->last().title, "Изменение направления");
    EXPECT_EQ(user_->last().flags, forms::vbExclamation);
    EXPECT_TRUE(runs_.isEmpty());
    gDB->Execute("INSERT INTO Vectors (N, Direction, Key) VALUES (1, 1, ?)", {jobKey_});
    // Called after the insert so that the vectors are opened again and the new row is seen.
    // Direction 1 is already current, and choosing it again reopens the table all the same.
    main_->SetDirection(1);
    main_->mnuEditDirection->trigger();
    EXPECT_EQ(runs_, QStringList({"frmEditDirection:0"}));
}

TEST_F(MainWindowMenus, JobListClosesThenStatusBarAndWindowsFollowTheJob) {
    start();
    int inits = 0;
    const frame::Following follow([&](const frame::Announcement& a) {
        if (a.cause == frame::Cause::JobShown) ++inits;
    });
    // The job list runs in a loop of its own, so the trigger below does not return until the list
    // is closed. The timer fires inside that loop and closes it from there.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        frmList* list = forms::existing<frmList>();
        // The timer comes round every 5 ms; until the list is on screen it has nothing to do and
        // waits for the next round.
        if (!list || !list->isVisible()) return;
        // Stopped before the list is closed, so that it cannot fire again while the window goes
        // away.
        closer.stop();
        list->close();
        // The list's loop cannot end until this function returns, so the new remark is in place
        // when the main window refreshes its status bar.
        gRemark = "Другая работа";  // as if the list had opened another job
    });
    closer.start(5);
    main_->mnuFileList->trigger();
    EXPECT_EQ(main_->Panel("Remark")->text(), "Другая работа");
    // One announcement for one visit to the list, even though no other job was chosen in it.
    EXPECT_EQ(inits, 1);
}

TEST_F(MainWindowMenus, PrinterDialogThenTheButtonNamesThePrinter) {
    start();
    // The answer is laid ready beforehand, because the dialog is answered while the trigger below
    // is still running.
    user_->answerPrinter(true);
    main_->mnuFilePrinter->trigger();
    EXPECT_EQ(user_->calls(Kind::Printer).size(), 1);
    EXPECT_EQ(main_->Button("Print")->toolTip(), "Печать (PDF)");
}

TEST_F(MainWindowMenus, HelpOpensTheHelpFileBesideTheProgram) {
    // The content does not matter, as the test looks at the recorded request to open the file and
    // not at what is displayed.
    QFile help(dir_.file("Korvanta.html"));
    ASSERT_TRUE(help.open(QIODevice::WriteOnly));
    help.write("<html></html>");
    help.close();
    start();
    main_->mnuHelpSpravka->trigger();
    ASSERT_EQ(user_->calls(Kind::OpenUrl).size(), 1);
    // Compares just the end of the text, whatever directory stands before the file name.
    EXPECT_TRUE(user_->last().text.endsWith("/Korvanta.html"));
}

// Sets PATH for the length of a scope. The destructor puts the old value back, also when a fatal
// assertion leaves the test early.
class PathGuard {
public:
    // old_ is filled in the initialiser list, before the body overwrites the variable.
    explicit PathGuard(const QString& path) : old_(qgetenv("PATH")) {
        qputenv("PATH", path.toLocal8Bit());
    }
    ~PathGuard() { qputenv("PATH", old_); }

private:
    QByteArray old_;
};

TEST_F(MainWindowMenus, CalculatorIsFoundByNameOrReportedMissing) {
    start();
    const QString bin = dir_.file("bin");
    ASSERT_TRUE(QDir().mkpath(bin));
    {
        // The new directory is the whole search path and is still empty, so no calculator can be
        // found by name. The block ends right after the trigger, and the rest of the test has its
        // usual PATH again.
        PathGuard path(bin);
        main_->mnuServisCalc->trigger();
    }
    ASSERT_EQ(user_->calls(Kind::MessageBox).size(), 1);
    EXPECT_TRUE(user_->last().text.startsWith("Калькулятор не найден"));
    EXPECT_EQ(user_->last().title, "Калькулятор");

    // One found on the PATH is started on its own, without arguments.
    const QString marker = dir_.file("started");
    // A small script under a calculator's name stands in for the program. When it runs, PATH holds
    // just this directory, so mv is called by its full path, while echo is built into the shell.
    QFile script(bin + "/mate-calc");
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // Written aside and renamed, so the marker never exists half-written.
    script.write(QStringLiteral("#!/bin/sh\necho \"$#\" > '%1.part' && /bin/mv '%1.part' '%1'\n")
                     .arg(marker)
                     .toUtf8());
    // Closed before it is run, so that the text is written out; Linux also refuses to execute a
    // file that is still open for writing.
    script.close();
    // Without the execute permission a search of PATH would pass the file over.
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    {
        PathGuard path(bin);
        main_->mnuServisCalc->trigger();
    }
    // The script runs as a separate process and the command does not wait for it. The marker is
    // looked for up to 100 times with 20 ms between, about 2 seconds at most, and the loop ends as
    // soon as it appears.
    for (int i = 0; i < 100 && !QFileInfo::exists(marker); ++i) QTest::qWait(20);
    ASSERT_TRUE(QFileInfo::exists(marker));
    QFile started(marker);
    ASSERT_TRUE(started.open(QIODevice::ReadOnly));
    // The script writes the number of its arguments, so 0 means it got none.
    EXPECT_EQ(started.readAll().trimmed(), "0") << "started without arguments";
    // The one message is still that of the first attempt, when nothing was found.
    EXPECT_EQ(user_->calls(Kind::MessageBox).size(), 1) << "no further message";
}

TEST_F(MainWindowMenus, ExitClosesTheProgramAndSavesTheSettings) {
    start();
    // This closes the main window, so the checks after it read the program's globals and settings
    // and leave main_ alone.
    main_->mnuFileExit->trigger();
    EXPECT_TRUE(frame::ProgramEnded());
    EXPECT_FALSE(gMainLoaded);
    // The fallback of -1 is returned if the setting is missing, so that a lost entry does not pass
    // for the job's key.
    EXPECT_EQ(settings::GetLong(settings::kConfig, "LastOpenWorkKey", -1), jobKey_);
}

}  // namespace
