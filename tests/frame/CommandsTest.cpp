/*
 * Checks which menu commands and toolbar buttons the main window enables as its child windows
 * open, become current and close. The enabled state is reduced to a short string of letters, so
 * one comparison covers a whole step; a table of such steps runs once with a printer and once
 * without. Further tests cover the signals sent when the current child changes, closing all
 * windows, arranging them and the window list in the menu. Each test calls start() before it uses
 * main_.
 */
#include <QCloseEvent>
#include <QMdiSubWindow>

#include "MainWindowFixture.h"
#include "shell/Windows.h"
#include "frame/Commands.h"

namespace {

// What is enabled, one letter each: Copy, Print, preView, paSte, Window menu,
// Diagram menu, Open, cuT, Filter.
QString enabledCommands(frmMain* m) {
    // The letters come out in the order of this array, not alphabetically, so expected strings
    // must keep it: with all but Diagram and Filter enabled the result is "CPVSWOT".
    const std::pair<char, QAction*> items[] = {{'C', m->mnuEditCopy},
                                               {'P', m->mnuFilePrint},
                                               {'V', m->mnuFilePrintView},
                                               {'S', m->mnuEditPaste},
                                               {'W', m->mnuWindow->menuAction()},
                                               {'D', m->mnuDiagram->menuAction()},
                                               {'O', m->mnuFileOpen},
                                               {'T', m->mnuEditCut},
                                               {'F', m->mnuFileFilter}};
    QString s;
    for (const auto& [letter, a] : items)
        if (a->isEnabled()) s += QLatin1Char(letter);
    return s;
}

// The buttons agree with their menu items.
void expectButtonsAgree(frmMain* m) {
    // Some buttons have no menu item of their own here and are held to the state of a whole menu:
    // WinCascad and WinClose to Window, Vector and FullScreen to Diagram.
    const std::pair<const char*, QAction*> pairs[] = {{"Copy", m->mnuEditCopy},
                                                      {"Print", m->mnuFilePrint},
                                                      {"PrintView", m->mnuFilePrintView},
                                                      {"Paste", m->mnuEditPaste},
                                                      {"Open", m->mnuFileOpen},
                                                      {"Cut", m->mnuEditCut},
                                                      {"Filter", m->mnuFileFilter},
                                                      {"WinCascad", m->mnuWindow->menuAction()},
                                                      {"WinClose", m->mnuWindow->menuAction()},
                                                      {"Vector", m->mnuDiagram->menuAction()},
                                                      {"FullScreen", m->mnuDiagram->menuAction()}};
    for (const auto& [key, item] : pairs)
        EXPECT_EQ(m->Button(key)->isEnabled(), item->isEnabled()) << key;
    // The items inside the Diagram menu must share its state too, not just the menu's title.
    // Separators are skipped because they run no command.
    for (QAction* a : m->mnuDiagram->actions()) {
        if (!a->isSeparator()) {
            EXPECT_EQ(a->isEnabled(), m->mnuDiagram->menuAction()->isEnabled())
                << a->objectName().toStdString();
        }
    }
}

struct Step {
    const char* what;    // "open", "activate", "filter", "closeall"
    const char* window;  // for open and activate
    // Expected letters in the order enabledCommands() gives them. In each row the text without a
    // printer is the other one less P and V.
    const char* withPrinter;
    const char* withoutPrinter;
};

// The rows are one continuous session, not separate cases: each starts with the windows the rows
// before it left open, so moving or removing a row can change what later ones see. "start" matches
// no branch of the loop and so checks the state before any child exists. After "filter" gives
// "CPVWF", opening frmTableCorelation must drop the F again.
const Step kSteps[] = {
    {"start", "", "", ""},
    {"open", "frmTableVectors", "CPVSW", "CSW"},
    {"open", "frmDiagram", "CPVWD", "CWD"},
    {"activate", "frmTableVectors", "CPVSW", "CSW"},
    {"open", "frmViewPicture", "CPVSWOT", "CSWOT"},
    {"open", "frmTableMode", "CPVSW", "CSW"},
    {"open", "frmTablePrirar", "CPVW", "CW"},
    {"open", "frmTableChuv", "CPVW", "CW"},
    {"filter", "", "CPVWF", "CWF"},  // the extended view switches the Filter on
    {"open", "frmTableCorelation", "CPVW", "CW"},
    {"activate", "frmDiagram", "CPVWD", "CWD"},
    {"open", "frmViewLine", "CPVW", "CW"},
    {"open", "frmViewGraphik", "CPVW", "CW"},
    {"open", "frmTablePrirarMax", "CPVW", "CW"},
    {"open", "frmTableGruz", "CPVSW", "CSW"},
    {"open", "frmTableSpeed", "CPVSW", "CSW"},
    {"open", "frmTableLowFreq", "CPVSW", "CSW"},
    {"open", "frmTableHighFreq", "CPVSW", "CSW"},
    {"closeall", "", "", ""},
};

class CommandsTest : public MainWindowFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(CommandsTest, CommandsFollowTheCurrentChildWindow) {
    const bool printer = GetParam();
    // The printer has to be gone before start(), so that the main window lives its whole run
    // without one.
    if (!printer) forms::simulateNoPrinter();
    start();
    installAll();
    for (const Step& s : kSteps) {
        // All steps share the same two checks, so the trace is what tells which row failed.
        SCOPED_TRACE(std::string(s.what) + " " + s.window);
        const QString what = s.what;
        if (what == "open") {
            addChild(s.window);
        } else if (what == "activate") {
            // Windows are found by the object name of the widget inside the frame; the frame is
            // what the MDI area activates.
            for (QMdiSubWindow* sub : main_->MDIArea->subWindowList())
                if (sub->widget()->objectName() == s.window)
                    main_->MDIArea->setActiveSubWindow(sub);
            QApplication::processEvents();
        } else if (what == "filter") {
            // No window changes here: the call acts on the current child, frmTableChuv, opened by
            // the row before.
            frame::EnableFilterCommands(true);
        } else if (what == "closeall") {
            main_->MDIArea->closeAllSubWindows();
            settle();
        }
        EXPECT_EQ(enabledCommands(main_), printer ? s.withPrinter : s.withoutPrinter);
        expectButtonsAgree(main_);
    }
    // Reads as "enabled exactly when there is a printer". All children are closed by now, so the
    // item may not depend on one.
    EXPECT_NE(main_->mnuFilePrinter->isEnabled(), !printer);
}

INSTANTIATE_TEST_SUITE_P(Printer, CommandsTest, ::testing::Values(true, false),
                         [](const auto& i) { return i.param ? "WithPrinter" : "WithoutPrinter"; });

using CommandEnabling = MainWindowFixture;

TEST_F(CommandEnabling, AToolWindowTakingTheFocusSwitchesNothingOff) {
    start();
    activate();
    installAll();
    addChild("frmTableVectors");
    // Stops the test here if the starting state is wrong, since the same string is compared again
    // at the end.
    ASSERT_EQ(enabledCommands(main_), "CPVSW");
    // Qt reports no active child as soon as another top-level window has the focus.
    emit main_->MDIArea->subWindowActivated(nullptr);
    QWidget tool;
    tool.setWindowTitle("Конвертор");
    tool.show();
    tool.activateWindow();
    (void)QTest::qWaitForWindowActive(&tool);
    QApplication::processEvents();
    EXPECT_EQ(enabledCommands(main_), "CPVSW");
    EXPECT_EQ(main_->CurrentChild()->objectName(), "frmTableVectors");
}

TEST_F(CommandEnabling, ClosingTheLastChildSwitchesEverythingOff) {
    start();
    installAll();
    QWidget* diagram = addChild("frmDiagram");
    diagram->close();  // the window closes itself; its frame follows
    settle();
    EXPECT_TRUE(main_->MDIArea->subWindowList().isEmpty());
    EXPECT_EQ(main_->CurrentChild(), nullptr);
    EXPECT_EQ(enabledCommands(main_), "");
}

TEST_F(CommandEnabling, ChildWindowsAreToldWhenTheyBecomeAndStopBeingCurrent) {
    start();
    QStringList told;
    // Declared after the list, so it is destroyed first and no lambda can write to a list that is
    // gone.
    QObject listener;  // the connections end with the test
    QObject::connect(main_, &frmMain::ChildActivated, &listener,
                     [&](QWidget* w) { told << "+" + w->objectName(); });
    QObject::connect(main_, &frmMain::ChildDeactivated, &listener, [&](QWidget* w) {
        told << "-" + (w ? w->objectName() : QString("(closed)"));
    });
    addChild("frmTableChuv");
    QWidget* gruz = addChild("frmTableGruz");
    gruz->close();
    settle();
    // Opening the second window ends the first one's turn before its own begins, and closing it
    // hands the turn back. "-frmTableGruz" instead of "-(closed)" shows that the signal still
    // carried the widget.
    EXPECT_EQ(told, QStringList({"+frmTableChuv", "-frmTableChuv", "+frmTableGruz", "-frmTableGruz",
                                 "+frmTableChuv"}));
}

// Windows that "Закрыть все" knows by name, each noting when it closes (they may
// outlive the test, so the note goes to a list that does too).
QStringList& closedLog() {
    static QStringList log;
    return log;
}

// Each number makes a separate type, so forms::existing() can look up each window by itself, even
// the two that are both named frmEdit.
template <int N>
struct Fake : forms::Form<Fake<N>, QWidget> {
    Fake(bool* flag, const char* name) : forms::Form<Fake<N>, QWidget>(flag) {
        // The base class depends on N, so its members are found only through this->.
        this->setObjectName(name);
    }
    void closeEvent(QCloseEvent* e) override {
        closedLog().append(this->objectName());
        QWidget::closeEvent(e);
    }
};

TEST_F(CommandEnabling, CloseAllClosesInItsOrderAndLeavesTheRest) {
    start();
    QStringList& closed = closedLog();
    // The log is static and may hold names from windows closed earlier.
    closed.clear();
    shell::WindowsClose();  // nothing open: nothing happens
    EXPECT_TRUE(closed.isEmpty());

    static bool noFlag = false;  // the windows outlive the test
    main_->AddChild(new Fake<1>(&gTablePrirarMaxLoaded, "frmTablePrirarMax"))->show();
    auto* forecast = new Fake<2>(&gViewGruzLoaded, "frmViewGruz");
    // Qt::Window keeps it a top-level window owned by the main one, outside the MDI area.
    // setParent() hides a widget, so show() must come after it.
    forecast->setParent(main_, Qt::Window);
    forecast->show();
    main_->AddChild(new Fake<3>(&gDiagramLoaded, "frmDiagram"))->show();
    main_->AddChild(new Fake<4>(&gTableModeLoaded, "frmTableMode"))->show();
    main_->AddChild(new Fake<5>(&gTableVectorsLoaded, "frmTableVectors"))->show();
    // These are made but not shown; frmServisTranslation is expected in the closing log all the
    // same.
    new Fake<6>(&gHelpLoaded, "frmHelp");
    new Fake<7>(&noFlag, "frmBearning");
    new Fake<8>(&noFlag, "frmEdit");
    new Fake<9>(&noFlag, "frmEdit");
    new Fake<10>(&gServisTranslationLoaded, "frmServisTranslation");
    auto* gruz = new Fake<11>(&gTableGruzLoaded, "frmTableGruz");
    main_->AddChild(gruz)->show();
    gTableGruzLoaded = false;  // a window whose flag is clear is skipped

    shell::WindowsClose();
    settle();
    // The order differs from that of creation: frmTablePrirarMax was made first and closes last.
    EXPECT_EQ(closed, QStringList({"frmTableVectors", "frmTableMode", "frmDiagram", "frmViewGruz",
                                   "frmServisTranslation", "frmTablePrirarMax"}));
    EXPECT_FALSE(gTableVectorsLoaded || gTableModeLoaded || gDiagramLoaded || gViewGruzLoaded ||
                 gTablePrirarMaxLoaded);
    EXPECT_TRUE(gHelpLoaded);
    EXPECT_NE(forms::existing<Fake<7>>(), nullptr);
    EXPECT_NE(forms::existing<Fake<8>>(), nullptr);
    EXPECT_NE(forms::existing<Fake<9>>(), nullptr);
    EXPECT_NE(forms::existing<Fake<11>>(), nullptr);
    // Five windows went into the area and four were closed; the frame left is that of
    // frmTableGruz.
    EXPECT_EQ(main_->MDIArea->subWindowList().size(), 1)
        << "the MDI frames went with their windows";
}

TEST_F(CommandEnabling, ArrangeCascadesAndTilesBothWays) {
    start();
    main_->resize(900, 700);
    main_->show();
    addChild("frmTableVectors");
    addChild("frmTableMode");
    addChild("frmTableGruz");
    QApplication::processEvents();
    const QRect area = main_->MDIArea->viewport()->rect();
    // Creation order is needed because the loops below expect the first window made at the top or
    // left edge.
    const QList<QMdiSubWindow*> subs = main_->MDIArea->subWindowList(QMdiArea::CreationOrder);

    main_->mnuWindowArrange[1]->trigger();  // one above another
    // Each window must begin where the one before ends, and the last must reach the bottom. A
    // height of 500 does not divide by three, so heights of 166 each would leave 2 pixels over and
    // fail.
    int y = 0;
    for (QMdiSubWindow* s : subs) {
        EXPECT_EQ(s->geometry().x(), 0);
        EXPECT_EQ(s->geometry().width(), area.width());
        EXPECT_EQ(s->geometry().y(), y);
        y += s->geometry().height();
    }
    EXPECT_EQ(y, area.height());

    main_->mnuWindowArrange[2]->trigger();  // side by side
    int x = 0;
    for (QMdiSubWindow* s : subs) {
        EXPECT_EQ(s->geometry().y(), 0);
        EXPECT_EQ(s->geometry().height(), area.height());
        EXPECT_EQ(s->geometry().x(), x);
        x += s->geometry().width();
    }
    EXPECT_EQ(x, area.width());

    main_->mnuWindowArrange[0]->trigger();
    // A cascade is checked loosely: the third window's corner must lie further from the area's
    // corner than the first's.
    EXPECT_LT(subs[0]->geometry().topLeft().manhattanLength(),
              subs[2]->geometry().topLeft().manhattanLength());
}

TEST_F(CommandEnabling, WindowMenuListsTheChildWindowsAndActivatesTheChosenOne) {
    start();
    installAll();
    addChild("frmTableVectors");
    addChild("frmDiagram");
    main_->RefreshWindowList();
    QStringList list;
    // The star marks the checked entry, which must be the window opened last. The ampersand makes
    // the digit the entry's shortcut key in the menu.
    for (QAction* a : main_->mnuWindow->actions())
        if (a->objectName().startsWith("mnuWindowList"))
            list << a->text() + (a->isChecked() ? "*" : "");
    EXPECT_EQ(list, QStringList({"&1 frmTableVectors", "&2 frmDiagram*"}));
    action("mnuWindowList1")->trigger();
    EXPECT_EQ(main_->CurrentChild()->objectName(), "frmTableVectors");
    EXPECT_EQ(enabledCommands(main_), "CPVSW");
}

}  // namespace
