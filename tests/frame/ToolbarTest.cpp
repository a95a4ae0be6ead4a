/*
 * Compares the main window's toolbar, status bar and icons with what the user should see, most of
 * it driven by one table of expected toolbar entries. The table's position, key, group and state
 * columns are each checked against the live actions by different tests. A test that uses main_
 * calls start() first, and installAll() comes after it where enabling or command runs matter.
 * Commands are observed through runs_, which is cleared just before the triggers being measured.
 * Several tests also change program globals such as gRemark and gDirection, directly or through a
 * menu item, and then read the widgets back.
 */
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QSet>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>

#include "MainWindowFixture.h"
#include "frame/Commands.h"
#include "frame/Icons.h"
#include "state/Job.h"

namespace {

// The kind decides which QAction property must be set: Separator means isSeparator(), Check means
// isCheckable(), DropDown means a menu is attached. Plain means none of the three.
enum class ButtonKind { Plain, Check, Separator, DropDown };

// One expected toolbar entry. A row's place in the table is its expected index in the toolbar, so
// inserting or moving a row changes what is tested for every row after it.
struct ButtonRow {
    const char* key;
    const char* group;  // the toolbar-group menu item that hides it
    ButtonKind kind;
    bool enabled;
    // Set only in rows of kind Check; Prirar and Mode are the two that start pressed.
    bool pressed;
    // UTF-8 text, hence fromUtf8() at the comparison. Separators leave it empty, and it is not
    // compared for them.
    const char* tip;
};

constexpr auto P = ButtonKind::Plain;
constexpr auto C = ButtonKind::Check;
constexpr auto S = ButtonKind::Separator;
constexpr auto D = ButtonKind::DropDown;

// The toolbar in display order.
const ButtonRow kButtons[] = {
    {"List", "mnuToolbarStandard", P, true, false, "Список работ"},
    {"Remark", "mnuToolbarStandard", P, true, false, "Описание работы"},
    {"StandardSeparator1", "mnuToolbarStandard", S, true, false, ""},
    {"Export", "mnuToolbarStandard", P, true, false, "Экспорт"},
    {"StandardSeparator2", "mnuToolbarStandard", S, true, false, ""},
    {"Open", "mnuToolbarStandard", P, false, false, "Открыть"},
    {"SeparatorOpen", "mnuToolbarStandard", S, true, false, ""},
    {"PrintView", "mnuToolbarPrint", P, false, false, "Предварительный просмотр"},
    {"Print", "mnuToolbarPrint", P, false, false, "Печать"},
    {"PrintSeparator", "mnuToolbarPrint", S, true, false, ""},
    {"Filter", "mnuToolbarStandard", P, false, false, "Фильтр"},
    {"SeparatorFilter", "mnuToolbarStandard", S, true, false, ""},
    {"Cut", "mnuToolbarEdit", P, false, false, "Вырезать"},
    {"Copy", "mnuToolbarEdit", P, false, false, "Копировать"},
    {"Paste", "mnuToolbarEdit", P, false, false, "Вставить"},
    {"EditSeparator", "mnuToolbarEdit", S, true, false, ""},
    {"Direction", "mnuToolbarStandard", D, true, false, "Направление"},
    {"SeperatorDirection", "mnuToolbarStandard", S, true, false, ""},
    {"Vector", "mnuToolbarDiagram", C, false, false, "Вектора"},
    {"Prirar", "mnuToolbarDiagram", C, false, true, "Приращения"},
    {"Mode", "mnuToolbarDiagram", C, false, true, "Режимы"},
    {"Value", "mnuToolbarDiagram", C, false, false, "Значения"},
    {"Scale", "mnuToolbarDiagram", P, false, false, "Границы"},
    {"DiagramSeparator1", "mnuToolbarDiagram", S, true, false, ""},
    {"FullScreen", "mnuToolbarDiagram", P, false, false, "На весь экран"},
    {"DiagramSeparator2", "mnuToolbarDiagram", S, true, false, ""},
    {"ViewTableVectors", "mnuToolbarTable", P, true, false, "Таблица векторов"},
    {"ViewTableMode", "mnuToolbarTable", P, true, false, "Таблица режимов"},
    {"ViewTablePrirar", "mnuToolbarTable", D, true, false, "Таблица приращений"},
    {"ViewTableGruz", "mnuToolbarTable", P, true, false, "Таблица грузов"},
    {"ViewTableChuv", "mnuToolbarTable", D, true, false, "Таблица чувствительностей"},
    {"ViewTableSpeed", "mnuToolbarTable", P, true, false, "Таблица скоростей"},
    {"ViewTableLowFreq", "mnuToolbarTable", P, true, false, "Таблица НЧ"},
    {"ViewTableHighFreq", "mnuToolbarTable", P, true, false, "Таблица ВЧ"},
    {"TableCorelation", "mnuToolbarTable", D, true, false, "Таблица коэффициентов корреляции"},
    {"ViewDiagram", "mnuToolbarTable", P, true, false, "Векторная диаграмма"},
    {"ViewLine", "mnuToolbarTable", P, true, false, "Линия вала"},
    {"ViewGraphik", "mnuToolbarTable", P, true, false, "График"},
    {"ViewPicture", "mnuToolbarTable", P, true, false, "Схема агрегата"},
    {"TableSeparator", "mnuToolbarTable", S, true, false, ""},
    {"ViewColorVector", "mnuToolbarAdd", P, true, false, "Представление векторов"},
    {"ViewMode", "mnuToolbarAdd", P, true, false, "Представление режимов"},
    {"ViewPrognoz", "mnuToolbarAdd", P, true, false, "Балансировка"},
    {"AddSeparator", "mnuToolbarAdd", S, true, false, ""},
    {"WinCascad", "mnuToolbarWindows", P, false, false, "Окна каскадом"},
    {"WinHorizont", "mnuToolbarWindows", P, false, false, "Окна мозаикой"},
    {"WinVertikal", "mnuToolbarWindows", P, false, false, "Окна мозаикой"},
    {"WinClose", "mnuToolbarWindows", P, false, false, "Закрыть все окна"},
    {"WindowsSeparator", "mnuToolbarWindows", S, true, false, ""},
};

using ToolbarTest = MainWindowFixture;

TEST_F(ToolbarTest, FortyNineEntriesInOrderWithTheirKindsTipsAndStates) {
    start();
    installAll();  // enabling then shows the program's own initial states
    const QList<QAction*> actions = main_->Toolbar->actions();
    // Both sizes are fatal assertions because the loop uses one index for the toolbar and the
    // table; with fewer entries in either, it would read past the end.
    ASSERT_EQ(actions.size(), 49);
    ASSERT_EQ(std::size(kButtons), 49u);
    for (int i = 0; i < 49; ++i) {
        const ButtonRow& b = kButtons[i];
        SCOPED_TRACE(b.key);
        QAction* a = actions[i];
        EXPECT_EQ(a->objectName(), b.key);
        // Lookup by key must return the very action standing at this position, since the other
        // tests reach buttons only through Button().
        EXPECT_EQ(main_->Button(b.key), a);
        EXPECT_EQ(a->isSeparator(), b.kind == ButtonKind::Separator);
        EXPECT_EQ(a->isCheckable(), b.kind == ButtonKind::Check);
        EXPECT_EQ(a->menu() != nullptr, b.kind == ButtonKind::DropDown);
        // A separator has no tip, picture or pressed state worth comparing, so its remaining
        // columns are ignored.
        if (b.kind == ButtonKind::Separator) continue;
        EXPECT_EQ(a->toolTip(), QString::fromUtf8(b.tip));
        EXPECT_EQ(a->isEnabled(), b.enabled);
        EXPECT_EQ(a->isChecked(), b.pressed);
        EXPECT_FALSE(a->icon().isNull());
        if (b.kind == ButtonKind::DropDown) {
            // In this mode only the arrow opens the menu, and a click on the button's face stays a
            // command of its own.
            EXPECT_EQ(main_->ButtonWidget(b.key)->popupMode(), QToolButton::MenuButtonPopup);
        }
    }
}

// Each menu item is flattened to "name=text", so a single list comparison covers names, captions,
// order and number of items. An extra separator in a menu would appear as "=" and fail the test.
TEST_F(ToolbarTest, DropDownsHoldTheirItems) {
    start();
    // The runs of spaces before F2 to F7 belong to the captions and are compared exactly.
    const std::pair<const char*, QStringList> lists[] = {
        {"Direction",
         {"DirectV=Вертикальное        F2", "DirectP=Поперечное            F3",
          "DirectO=Осевое                    F4", "DirectVB=ВБ-НБ                      F5",
          "DirectPB=ЛБ-ПБ                      F6", "DirectN=Неопределенное    F7"}},
        {"ViewTablePrirar",
         {"ViewTablePrirarSmall=Основная", "ViewTablePrirarLarge=Расширенная",
          "ViewTablePrirarZakaz=Выборочная", "ViewTablePrirarMax=Максимальная"}},
        {"ViewTableChuv", {"ViewTableChuvSpec=Основная", "ViewTableChuvAll=Расширенная"}},
        {"TableCorelation",
         {"TableCorelationA=Амплитуд оборотных составляющих",
          "TableCorelationF=Фаз оборотных составляющих", "TableCorelationLF=НЧ составляющих",
          "TableCorelationHF=ВЧ составляющих", "TableCorelationS=Скорости"}}};
    for (const auto& [key, items] : lists) {
        QStringList got;
        for (QAction* a : main_->Button(key)->menu()->actions())
            got << a->objectName() + "=" + a->text();
        EXPECT_EQ(got, items) << key;
    }
}

// Each group is switched off and on again before the next one, so every round starts with the
// whole toolbar visible. The groups must start checked, because the first trigger is expected to
// clear the mark.
TEST_F(ToolbarTest, EachGroupHidesItsButtonsWhereverTheyStand) {
    start();
    for (QAction* group : {main_->mnuToolbarStandard, main_->mnuToolbarPrint, main_->mnuToolbarEdit,
                           main_->mnuToolbarDiagram, main_->mnuToolbarTable, main_->mnuToolbarAdd,
                           main_->mnuToolbarWindows}) {
        SCOPED_TRACE(group->objectName().toStdString());
        group->trigger();  // as the popup's click: Qt flips the mark, the command follows it
        EXPECT_FALSE(group->isChecked());
        // All rows are checked, not just the group's own, so a group that hides too much fails as
        // well. With mnuToolbarPrint off, PrintView, Print and PrintSeparator must be hidden and
        // the other 46 entries visible.
        for (const ButtonRow& b : kButtons)
            EXPECT_EQ(main_->Button(b.key)->isVisible(), b.group != group->objectName()) << b.key;
        group->trigger();
        EXPECT_TRUE(group->isChecked());
        for (const ButtonRow& b : kButtons) EXPECT_TRUE(main_->Button(b.key)->isVisible()) << b.key;
    }
}

TEST_F(ToolbarTest, HiddenButtonsGoOnFollowingTheActiveWindow) {
    start();
    installAll();
    // The group is hidden before the child window opens, so the change of enabled state happens
    // while the buttons are out of sight.
    main_->mnuToolbarEdit->trigger();
    addChild("frmTableVectors");
    EXPECT_FALSE(main_->Button("Copy")->isVisible());
    // Wanted() stays true although isVisible() is false: being hidden by the group is kept apart
    // from the button's own state.
    EXPECT_TRUE(main_->Wanted(main_->Button("Copy")));
    main_->mnuToolbarEdit->trigger();
    for (const char* key : {"Copy", "Paste"}) {
        EXPECT_TRUE(main_->Button(key)->isVisible()) << key;
        EXPECT_TRUE(main_->Button(key)->isEnabled()) << key << " was switched on while hidden";
    }
    // Cut stays disabled for this window, which shows that bringing the group back does not simply
    // enable everything in it.
    EXPECT_FALSE(main_->Button("Cut")->isEnabled());
}

TEST_F(ToolbarTest, ButtonsRunTheirMenuCommands) {
    start();
    installAll();
    // Drops whatever start() and installAll() recorded, so the list holds only what the buttons
    // cause, in the order they are triggered.
    runs_.clear();
    for (const char* key : {"Remark", "Export", "ViewTableVectors", "ViewTableGruz", "ViewDiagram",
                            "ViewPicture", "ViewColorVector", "ViewPrognoz"})
        main_->Button(key)->trigger();
    EXPECT_EQ(runs_, QStringList({"mnuFileRem:0", "frmExport:0", "frmTableVectors:0",
                                  "frmTableGruz:0", "frmDiagram:0", "frmViewPicture:0",
                                  "frmViewVector:0", "frmViewGruz:0"}));
    // Copy, Print and PrintView are disabled in the table's initial state, unlike the eight
    // buttons above, so child windows are opened before they are used.
    addChild("frmTableMode");
    addChild("frmTableGruz");
    runs_.clear();
    main_->Button("Copy")->trigger();
    main_->Button("Print")->trigger();
    main_->Button("PrintView")->trigger();
    // Print and PrintView run the same command and differ only in the number after the colon, 0
    // for Print and 1 for PrintView.
    EXPECT_EQ(runs_, QStringList({"mnuEditCopy:0", "BuildPrintForm:0", "BuildPrintForm:1"}));
}

TEST_F(ToolbarTest, StatusBarShowsTheHeaderInSevenPanels) {
    start();
    const std::pair<const char*, const char*> panels[] = {{"Date", "Дата"},
                                                          {"Stancia", "Станция"},
                                                          {"Agregat", "Агрегат"},
                                                          {"TypeAgr", "Тип агрегата"},
                                                          {"Remark", "Описание"},
                                                          {"Men", "Специалист"},
                                                          {"Info", "Информационная строка"}};
    QStringList order;
    // Children come back in the order they were added to the bar. The direct-children option keeps
    // out labels nested in other widgets, while a stray eighth label on the bar itself would fail
    // the comparison.
    for (QLabel* l : main_->StatusBar->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        order << l->objectName();
    EXPECT_EQ(order,
              QStringList({"Date", "Stancia", "Agregat", "TypeAgr", "Remark", "Men", "Info"}));
    for (const auto& [key, tip] : panels)
        EXPECT_EQ(main_->Panel(key)->toolTip(), QString::fromUtf8(tip)) << key;
    EXPECT_EQ(main_->Panel("Date")->text(), "01.12.2026");
    EXPECT_EQ(main_->Panel("Stancia")->text(), "Рязанская ГРЭС");
    EXPECT_EQ(main_->Panel("Agregat")->text(), "ТГ-3");
    EXPECT_EQ(main_->Panel("TypeAgr")->text(), "К-300-240");
    EXPECT_EQ(main_->Panel("Remark")->text(), "x");
    EXPECT_EQ(main_->Panel("Men")->text(), "Иванов");
    // Info is the one panel with no header value after start().
    EXPECT_EQ(main_->Panel("Info")->text(), "");
    EXPECT_EQ(main_->StatusBar->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(ToolbarTest, HiddenPanelKeepsHiddenAcrossJobsAndShowsTheCurrentValueAgain) {
    start();
    // Index 5 is the fifth panel counted from one: Date, Stancia, Agregat, TypeAgr, Remark.
    main_->mnuStatusbar[5]->trigger();
    // isHidden() reports an explicit hide, whereas isVisible() would also be false if a parent
    // were not shown.
    EXPECT_TRUE(main_->Panel("Remark")->isHidden());
    gRemark = "Вторая работа";
    main_->OutputStatusbar();
    EXPECT_TRUE(main_->Panel("Remark")->isHidden());
    EXPECT_EQ(main_->Panel("Remark")->text(), "x") << "a hidden panel's text is left alone";
    // Showing the panel has to fetch the current remark, because OutputStatusbar() skipped it
    // while it was hidden; otherwise the previous "x" would reappear.
    main_->mnuStatusbar[5]->trigger();
    EXPECT_FALSE(main_->Panel("Remark")->isHidden());
    EXPECT_EQ(main_->Panel("Remark")->text(), "Вторая работа");
    EXPECT_EQ(main_->Panel("Info")->text(), "");
}

TEST_F(ToolbarTest, PanelsShowTheHeaderTextAsTyped) {
    start();
    // A remark that looks like markup is still shown character by character.
    gRemark = "<i></i>";
    main_->OutputStatusbar();
    QLabel* remark = main_->Panel("Remark");
    QLabel* empty = main_->Panel("Info");
    // Width reveals how the text was drawn: read as markup, the string has no visible characters
    // and the label would be about as wide as the empty one. Half the text's width leaves room for
    // differences in padding. If the text measures 40 pixels and the empty label 6, the hint must
    // exceed 26; plain text gives about 46 and markup about 6.
    EXPECT_GT(remark->sizeHint().width(),
              empty->sizeHint().width() + remark->fontMetrics().horizontalAdvance("<i></i>") / 2);
}

TEST_F(ToolbarTest, RightButtonPopsUpTheGroupsAndPanelsAndAClickEditsTheHeader) {
    start();
    activate();
    installAll();
    const QPoint at(main_->Toolbar->width() - 5, 5);
    // The event is built by hand because a simulated mouse click delivers only press and release.
    // It needs the position both in the toolbar's own coordinates and on the screen.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, main_->Toolbar->mapToGlobal(at));
    QApplication::sendEvent(main_->Toolbar, &menu);
    EXPECT_TRUE(main_->mnuToolbar->isVisible());
    main_->mnuToolbar->close();
    // On the status bar the button decides: right opens the panel menu, left runs the header
    // command.
    QTest::mouseClick(main_->Panel("Men"), Qt::RightButton);
    EXPECT_TRUE(main_->mnuStatusB->isVisible());
    main_->mnuStatusB->close();
    runs_.clear();
    QTest::mouseClick(main_->Panel("Stancia"), Qt::LeftButton);
    // This click goes to the bar itself instead of a panel, and must run the same command with the
    // same argument.
    QTest::mouseClick(main_->StatusBar, Qt::LeftButton, {},
                      QPoint(main_->StatusBar->width() - 30, 5));
    EXPECT_EQ(runs_, QStringList({"mnuFileRem:0", "mnuFileRem:0"}));
}

// The main window's own popup would hide the toolbar behind its menu item's back,
// and the next run would start from a mark that no longer matched the screen.
TEST_F(ToolbarTest, NoOtherPopupHidesTheToolbarOutOfStepWithItsMark) {
    start();
    activate();
    QMenuBar* bar = main_->menuBar();
    bool popped = false;
    // The timer is set before the event is sent because a popup may run its own event loop inside
    // sendEvent(). It then fires in that loop and closes the popup, so the test cannot hang. With
    // no popup it fires in processEvents() below, while popped is still in scope.
    QTimer::singleShot(0, [&] {
        if (QWidget* p = QApplication::activePopupWidget()) {
            popped = true;
            p->close();
        }
    });
    const QPoint at(bar->width() - 5, bar->height() / 2);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, bar->mapToGlobal(at));
    QApplication::sendEvent(bar, &menu);
    QApplication::processEvents();
    EXPECT_FALSE(popped);
    // isVisibleTo() asks whether the toolbar would show with its parent, so the result does not
    // depend on the main window being on screen. The menu mark must agree with it.
    EXPECT_TRUE(main_->Toolbar->isVisibleTo(main_));
    EXPECT_TRUE(main_->mnuViewToolbar->isChecked());
}

TEST_F(ToolbarTest, DirectionButtonShowsTheDirectionPicture) {
    start();
    EXPECT_EQ(main_->Button("Direction")->property("Image").toInt(), 35);
    // DirectVB is the fourth item of the drop-down, hence direction 4. The global, the button's
    // picture and the menu marks must all change from this one trigger.
    main_->Button("DirectVB")->trigger();
    EXPECT_EQ(gDirection, 4);
    EXPECT_EQ(main_->Button("Direction")->property("Image").toInt(), 38);
    // Exactly one of the six marks may be set, so the previous direction must lose its own.
    for (int d = 1; d <= 6; ++d) EXPECT_EQ(main_->mnuViewDirect[d]->isChecked(), d == 4);
}

// Whether an icon draws something at `px` pixels, at that very size (a scalable picture
// does; a small raster one would stay small).
bool drawsAt(const QIcon& icon, int px) {
    const QPixmap pm = icon.pixmap(QSize(px, px));
    // QIcon does not enlarge a raster picture, so one that is too small comes back below the
    // requested size and is rejected here.
    if (pm.size() != QSize(px, px)) return false;
    const QImage img = pm.toImage();
    int opaque = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) opaque += qAlpha(img.pixel(x, y)) > 0;
    // More than a twentieth of the pixels must be at least partly opaque, which rules out an empty
    // picture or a few stray dots. At 16 pixels the limit is 256 / 20 = 12, so 13 are needed; at
    // 96 it is 460.
    return opaque > px * px / 20;
}

TEST_F(ToolbarTest, EveryButtonHasAPictureOfItsOwnThatScales) {
    start();
    QSet<QString> seen;
    for (const ButtonRow& b : kButtons) {
        // Separators have no picture, and that of Direction changes with the direction, so its six
        // pictures are checked in the second loop.
        if (b.kind == ButtonKind::Separator || QString(b.key) == "Direction") continue;
        SCOPED_TRACE(b.key);
        const frame::CommandPicture p = frame::PictureOfButton(b.key);
        // Fatal, so that no icon is requested with an empty name.
        ASSERT_FALSE(p.resource.isEmpty());
        EXPECT_FALSE(seen.contains(p.resource)) << "one picture, one command";
        seen << p.resource;
        const QIcon own = frame::ResourceIcon(p.resource);
        for (const int px : {16, 24, 48, 96}) EXPECT_TRUE(drawsAt(own, px)) << px;
    }
    for (int d = 1; d <= 6; ++d) {
        SCOPED_TRACE(d);
        const QIcon icon = frame::DirectionIcon(d);
        EXPECT_TRUE(drawsAt(icon, 24));
        EXPECT_TRUE(drawsAt(icon, 64));
        // Each direction from 2 on must look different from the one before it; direction 1 has no
        // predecessor to compare with.
        if (d > 1) {
            EXPECT_NE(icon.pixmap(24).toImage(), frame::DirectionIcon(d - 1).pixmap(24).toImage());
        }
    }
    EXPECT_TRUE(drawsAt(frame::ProgramIcon(), 16));
    EXPECT_TRUE(drawsAt(frame::ProgramIcon(), 256));
    // Every window carries the program's icon, not the toolkit's.
    EXPECT_EQ(main_->windowIcon().pixmap(32).toImage(), frame::ProgramIcon().pixmap(32).toImage());
}

// The standard commands take the desktop theme's picture where the theme has one; ours
// stands in where it has none, and our own commands always show ours.
TEST_F(ToolbarTest, StandardCommandsTakeTheThemesPictureFirst) {
    // A throwaway theme with a single picture, edit-copy, so that Copy finds a match and Paste
    // does not. The directory is deleted when the test returns.
    QTemporaryDir themes;
    const QString dir = themes.filePath("proba/24x24/actions");
    ASSERT_TRUE(QDir().mkpath(dir));
    QFile index(themes.filePath("proba/index.theme"));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write(
        "[Icon Theme]\nName=proba\nDirectories=24x24/actions\n\n[24x24/actions]\nSize=24\n"
        "Type=Fixed\n");
    // Closing writes the index out to disk before the theme is switched on and read.
    index.close();
    QPixmap red(24, 24);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(dir + "/edit-copy.png"));
    // Theme settings belong to the whole process, so the old values are kept and put back at the
    // end; otherwise later tests would look for icons in a deleted directory.
    const QStringList paths = QIcon::themeSearchPaths();
    const QString name = QIcon::themeName();
    QIcon::setThemeSearchPaths({themes.path()});
    QIcon::setThemeName("proba");

    const QImage copy = frame::CommandIcon("Copy").pixmap(24).toImage();
    // The theme's picture is red all over, so its centre pixel is enough to recognise it.
    EXPECT_EQ(copy.pixelColor(12, 12), QColor(Qt::red)) << "the theme's picture";
    EXPECT_EQ(frame::CommandIcon("Paste").pixmap(24).toImage(),
              frame::ResourceIcon("paste").pixmap(24).toImage())
        << "the theme has none: ours";
    EXPECT_EQ(frame::CommandIcon("ViewTableVectors").pixmap(24).toImage(),
              frame::ResourceIcon("table-vectors").pixmap(24).toImage());

    QIcon::setThemeName(name);
    QIcon::setThemeSearchPaths(paths);
}

}  // namespace
