/*
 * Checks that the main window takes its menu toggles, toolbar groups, status panels and chart
 * source from the settings at start and writes them back when it closes. A test stores values
 * first, calls start(), then looks at the menu items, the globals and the visible widgets. Tests
 * that start the program more than once must close the database, release the single instance and
 * reset the program state in between. One further test covers the layout of the status bar with
 * very long texts.
 */
#include <QApplication>
#include <QLabel>
#include <algorithm>
#include <QStatusBar>
#include <QToolBar>

#include "MainWindowFixture.h"

namespace {

using MainWindowConfig = MainWindowFixture;

// Every toggle the main window restores and saves, its menu item and its default.
struct Toggle {
    const char* key;
    const char* item;
    bool byDefault;
};
// The default serves twice: as the expected state with an empty store and, negated, as the value
// stored in the round trip. A toggle without a row here is covered by neither loop.
const Toggle kToggles[] = {
    {"ViewV", "mnuDiagramVector", false},
    {"ViewP", "mnuDiagramPrirar", true},
    {"ViewM", "mnuDiagramMode", true},
    {"ViewA", "mnuDiagramValue", false},
    {"ViewToolbar", "mnuViewToolbar", true},
    {"ViewStatusbar", "mnuViewStatusbar", true},
    {"ToolbarStandard", "mnuToolbarStandard", true},
    {"ToolbarPrint", "mnuToolbarPrint", true},
    {"ToolbarEdit", "mnuToolbarEdit", true},
    {"ToolbarDiagram", "mnuToolbarDiagram", true},
    {"ToolbarTable", "mnuToolbarTable", true},
    {"ToolbarAdd", "mnuToolbarAdd", true},
    {"ToolbarWindows", "mnuToolbarWindows", true},
    {"StatusbarDate", "mnuStatusbar1", true},
    {"StatusbarStancia", "mnuStatusbar2", true},
    {"StatusbarAgregat", "mnuStatusbar3", true},
    {"StatusbarTypeAgr", "mnuStatusbar4", true},
    {"StatusbarDateRemark", "mnuStatusbar5", true},
    {"StatusbarDateMen", "mnuStatusbar6", true},
    {"Helper", "mnuHelpHelper", false},
};

TEST_F(MainWindowConfig, EmptyStoreGivesEveryDefault) {
    start();
    for (const Toggle& t : kToggles) EXPECT_EQ(action(t.item)->isChecked(), t.byDefault) << t.key;
    // AutoN has no row in kToggles, so its default is checked on its own.
    EXPECT_TRUE(gAutoN);
    EXPECT_FALSE(gViewV);
    EXPECT_TRUE(gViewP);
    EXPECT_TRUE(gViewM);
    EXPECT_FALSE(gViewA);
    EXPECT_FALSE(main_->Toolbar->isHidden());
    EXPECT_FALSE(main_->StatusBar->isHidden());
    for (const QAction* b : main_->Toolbar->actions())
        EXPECT_TRUE(b->isVisible()) << b->objectName().toStdString();
    for (const char* p : {"Date", "Stancia", "Agregat", "TypeAgr", "Remark", "Men"})
        EXPECT_FALSE(main_->Panel(p)->isHidden()) << p;
    // The menu array is used from index 1 to 4, and only the first source is checked by default.
    for (int i = 1; i <= 4; ++i) EXPECT_EQ(main_->mnuGraphik[i]->isChecked(), i == 1);
    EXPECT_EQ(gDirection, 1);
}

TEST_F(MainWindowConfig, ALongHeaderNeverWidensTheWindowAndKeepsItsWholeText) {
    start();
    EXPECT_TRUE(main_->isMaximized()) << "the main window opens maximised";
    // The window has to leave the maximised state first, or the size set next would not be the one
    // in effect.
    main_->showNormal();
    main_->resize(900, 600);
    QApplication::processEvents();
    // Measured before the long texts go in, once the pending layout events have run, as the width
    // to compare with.
    const int narrow = main_->minimumSizeHint().width();
    gRemark = QString(255, QChar(u'Ж'));
    gStanciaName = QString(120, QChar(u'Ш'));
    main_->OutputStatusbar();
    QApplication::processEvents();
    EXPECT_EQ(main_->Panel("Remark")->text(), gRemark) << "the text is kept whole";
    // The limit is the larger of the two, so a window whose ordinary contents already need more
    // than 900 is not blamed on the texts.
    EXPECT_LE(main_->minimumSizeHint().width(), std::max(narrow, 900));
    EXPECT_EQ(main_->width(), 900);
    EXPECT_LE(main_->Panel("Remark")->sizeHint().width(), main_->width() / 2);
}

TEST_F(MainWindowConfig, EachToggleStartsAsStoredAndIsWrittenBackUnchanged) {
    for (const Toggle& t : kToggles) {
        SCOPED_TRACE(t.key);
        // Without this the toggle stored in the previous pass would still be off its default and
        // fail the check of the others.
        settings::Clear();
        // The opposite of the default is stored, so a toggle that ignored the settings could not
        // pass.
        const QString stored = settings::BoolText(!t.byDefault);
        settings::SaveSetting(settings::kConfig, t.key, stored);
        install("frmHelp");  // the assistant is shown and unloaded through it
        start();
        EXPECT_EQ(action(t.item)->isChecked(), !t.byDefault);
        for (const Toggle& other : kToggles)
            if (other.key != t.key) {
                EXPECT_EQ(action(other.item)->isChecked(), other.byDefault) << other.key;
            }
        // The settings are written on closing, so they can only be read back after this.
        main_->close();
        EXPECT_EQ(settings::GetSetting(settings::kConfig, t.key), stored);
        // Closing writes the untouched toggles as well, each with its default, although the store
        // held only one key before.
        for (const Toggle& other : kToggles)
            EXPECT_EQ(settings::GetSetting(settings::kConfig, other.key),
                      settings::BoolText(other.key == t.key ? !t.byDefault : other.byDefault))
                << other.key;
        // Ends this run completely, so the next start() in the same process begins like a fresh
        // one. runs_ is emptied too, or it would carry entries over.
        frame::CloseDatabase();
        frame::ReleaseSingleInstance();
        ResetProgramState();
        runs_.clear();
    }
}

TEST_F(MainWindowConfig, StoredTogglesTakeTheirVisibleEffect) {
    // Each key gets the opposite of its default: ViewV and Helper are normally off and become
    // True, the other five are normally on and become False.
    for (const char* key : {"ViewToolbar", "ViewStatusbar", "ToolbarStandard",
                            "StatusbarDateRemark", "ViewV", "ViewP", "Helper"})
        settings::SaveSetting(
            settings::kConfig, key,
            key == QLatin1String("ViewV") || key == QLatin1String("Helper") ? "True" : "False");
    settings::SaveSetting(settings::kConfig, "AutoN", "False");
    install("frmHelp");
    start();
    EXPECT_TRUE(main_->Toolbar->isHidden());
    EXPECT_TRUE(main_->StatusBar->isHidden());
    // These four belong to the standard group, separator included, and disappear together.
    for (const char* key : {"List", "Filter", "Direction", "SeperatorDirection"})
        EXPECT_FALSE(main_->Button(key)->isVisible()) << key;
    // The print group is still on. The toolbar as a whole is hidden here, so this reads the
    // button's own state and not whether it can be seen on screen.
    EXPECT_TRUE(main_->Button("Print")->isVisible());
    EXPECT_TRUE(main_->Panel("Remark")->isHidden());
    EXPECT_FALSE(main_->Panel("Men")->isHidden());
    EXPECT_TRUE(gViewV);
    // The toolbar button must follow the same stored value as the menu item and the global.
    EXPECT_TRUE(main_->Button("Vector")->isChecked());
    EXPECT_FALSE(gViewP);
    EXPECT_FALSE(main_->Button("Prirar")->isChecked());
    EXPECT_FALSE(gAutoN);
    EXPECT_EQ(runs_, QStringList({"frmHelp:1"})) << "the assistant opens at start";
}

TEST_F(MainWindowConfig, ChartSourceIsRestoredAndAnUnusableOneReadsAsVectors) {
    // Only 1 to 4 are usable. 9 is above the range, 0 below it and "abc" is no number, so all
    // three read as 1.
    const std::pair<const char*, int> cases[] = {
        {"3", 3}, {"4", 4}, {"9", 1}, {"abc", 1}, {"0", 1}};
    for (const auto& [stored, expected] : cases) {
        SCOPED_TRACE(stored);
        settings::SaveSetting(settings::kConfig, "Graphik", stored);
        start();
        // Checks all four items, so a second one left checked would fail as well.
        for (int i = 1; i <= 4; ++i) EXPECT_EQ(main_->mnuGraphik[i]->isChecked(), i == expected);
        main_->close();
        frame::CloseDatabase();
        frame::ReleaseSingleInstance();
        ResetProgramState();
    }
}

TEST_F(MainWindowConfig, ToolbarGroupVisibilityRoundTripsThroughTheSettings) {
    start();
    // Each trigger flips an item that starts checked, so these two groups and one status panel are
    // now off.
    main_->mnuToolbarTable->trigger();
    main_->mnuToolbarWindows->trigger();
    main_->mnuStatusbar[3]->trigger();
    EXPECT_FALSE(main_->Button("ViewTableChuv")->isVisible());
    main_->close();
    EXPECT_EQ(settings::GetSetting(settings::kConfig, "ToolbarTable"), "False");
    EXPECT_EQ(settings::GetSetting(settings::kConfig, "ToolbarWindows"), "False");
    EXPECT_EQ(settings::GetSetting(settings::kConfig, "StatusbarAgregat"), "False");
    // A group nobody touched is still written, with the state it had.
    EXPECT_EQ(settings::GetSetting(settings::kConfig, "ToolbarEdit"), "True");
    frame::CloseDatabase();
    frame::ReleaseSingleInstance();
    ResetProgramState();

    // The second run reads what the first one saved, since nothing clears the settings in between.
    ASSERT_TRUE(frame::StartProgram());
    // Fetched again because the pointer from before belongs to the first run's window.
    main_ = forms::existing<frmMain>();
    ASSERT_NE(main_, nullptr);
    EXPECT_FALSE(main_->mnuToolbarTable->isChecked());
    // The separators go with their groups, so no stray line stays on the toolbar.
    for (const char* key : {"ViewTableVectors", "ViewTablePrirar", "TableCorelation", "ViewPicture",
                            "TableSeparator", "WinCascad", "WinClose", "WindowsSeparator"})
        EXPECT_FALSE(main_->Button(key)->isVisible()) << key;
    EXPECT_TRUE(main_->Button("Copy")->isVisible());
    EXPECT_TRUE(main_->Panel("Agregat")->isHidden());
    // Switching the group on again must show its buttons at once, without another start.
    main_->mnuToolbarTable->trigger();
    EXPECT_TRUE(main_->Button("ViewTableVectors")->isVisible());
}

}  // namespace
