/*
 * Drives the job list window with simulated mouse and key events and checks its title, table,
 * tree, buttons and the database rows behind them. Jobs are written to the closed database file
 * first. The program then starts either on the list itself or, when a last job is stored, in the
 * main window, over which the list is run as a modal dialog. Modal dialogs block the caller, so an
 * OnDialog object created beforehand acts on them from a timer. Results are read from the window
 * and from shared globals such as gKey, gRemark and rsConfig, which the base fixture resets
 * between tests.
 */
#include <QFocusEvent>
#include <QHeaderView>

#include "JobListSupport.h"
#include "dao/Vb.h"
#include "frame/RecentJobs.h"
#include "frame/frmFilter.h"
#include "frame/frmList.h"
#include "frame/frmMain.h"
#include "frame/frmOpis.h"
#include "frame/frmWait.h"

namespace {

using Kind = forms::ScriptedInteraction::Kind;

// Grid row r and the record at absolute position r of datConfig stand for the same job, and the
// helpers below rely on this to turn keys into rows and back. Some of them move that recordset as
// a side effect, so their order relative to checks on the recordset matters.
class JobListTest : public JobListFixture {
protected:
    // Gives null once the list has closed, which is how the tests check that it went away.
    static frmList* list() { return forms::existing<frmList>(); }

    // Starts with the job list (no last job).
    frmList* startList() {
        // EXPECT is used because gtest's ASSERT macros return without a value and do not compile
        // in a function that returns a pointer. A failed start therefore still returns, possibly
        // with null, and a caller that goes on to use the pointer has to allow for that.
        EXPECT_TRUE(frame::StartProgram());
        frmList* l = list();
        EXPECT_NE(l, nullptr);
        return l;
    }

    // Starts with job `key` open in the main window.
    frmMain* startWithJob(int key) {
        // The key has to be in the settings before StartProgram runs, because it decides whether
        // the program comes up with this job or with the list.
        settings::SaveLong(settings::kConfig, "LastOpenWorkKey", key);
        EXPECT_TRUE(frame::StartProgram());
        frmMain* m = forms::existing<frmMain>();
        EXPECT_NE(m, nullptr);
        return m;
    }

    // Clicks the middle of the row's cell in column 1. visualRect gives viewport coordinates, so
    // the event goes to the viewport and not to the grid widget, whose origin differs by the
    // header and frame.
    static void clickRow(frmList& l, int row) {
        QTest::mouseClick(l.dbGrid->viewport(), Qt::LeftButton, {},
                          l.dbGrid->visualRect(l.dbGrid->model()->index(row, 1)).center());
    }

    // Clicks the middle of the column's header section, away from the edges where a press would
    // start a resize. A section that begins at 120 and is 80 wide is clicked at x = 160; the start
    // position already takes horizontal scrolling into account.
    static void clickHeader(frmList& l, int column) {
        QHeaderView* h = l.dbGrid->horizontalHeader();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(column) + h->sectionSize(column) / 2,
                                 h->height() / 2));
    }

    // The tree is expanded first because an item under a collapsed parent has no rectangle to
    // click. This leaves all nodes open, so a test about which nodes are open must click by itself
    // instead.
    static void clickNode(frmList& l, QTreeWidgetItem* item) {
        l.TreeView->expandAll();
        QTest::mouseClick(l.TreeView->viewport(), Qt::LeftButton, {},
                          l.TreeView->visualItemRect(item).center());
    }

    // Finds a job's node by its stored text, "Key" followed by the job's key. The whole text is
    // compared, so job 1 ("Key1") is not mistaken for job 12 ("Key12"). Returns null when the tree
    // has no such job; callers use the result unchecked.
    static QTreeWidgetItem* jobNode(frmList& l, int key) {
        for (QTreeWidgetItemIterator it(l.TreeView); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toString() == "Key" + QString::number(key)) return *it;
        return nullptr;
    }

    // Searches by moving the list's recordset through the rows, so the recordset is left on the
    // found row, or on the last one when the result is -1. A row number holds only until the next
    // rebuild, so look it up again after a sort, copy, delete or filter.
    static int rowOf(frmList& l, int key) {
        for (int r = 0; r < l.dbGrid->model()->rowCount(); ++r) {
            l.datConfig->Recordset()->SetAbsolutePosition(r);
            if (l.datConfig->Recordset()->Value("Key").toInt() == key) return r;
        }
        return -1;
    }

    // The order is Open, Delete, Edit, Copy, Filter, and comparisons are made on the whole vector.
    // New and Add are left out because they stay enabled on an empty list too.
    static std::vector<bool> jobButtons(frmList& l) {
        return {l.cmdOpen->isEnabled(), l.cmdDel->isEnabled(), l.cmdEdit->isEnabled(),
                l.cmdCopy->isEnabled(), l.cmdFilter->isEnabled()};
    }

    // The job of the grid's current row, 0 when no row is current or it is not highlighted.
    static int currentKey(frmList& l) {
        // Both conditions are needed: Qt keeps the current index and the selection apart, so a row
        // can be current without being highlighted. When a job is found, the recordset is left
        // standing on it.
        const QModelIndex i = l.dbGrid->currentIndex();
        if (!i.isValid() || !l.dbGrid->selectionModel()->isRowSelected(i.row())) return 0;
        l.datConfig->Recordset()->SetAbsolutePosition(i.row());
        return l.datConfig->Recordset()->Value("Key").toInt();
    }

    // Collects the displayed text from top to bottom, so one comparison covers both the order of
    // the rows and their formatting. The tests read column 0 for the date and column 4 for the
    // description.
    static QStringList column(frmList& l, int c) {
        QStringList out;
        for (int r = 0; r < l.dbGrid->model()->rowCount(); ++r)
            out << l.dbGrid->model()->index(r, c).data().toString();
        return out;
    }

    // Delivers a focus event straight to the widget, so the result does not depend on whether the
    // test window is active on the desktop. sendEvent returns after the event was handled, which
    // is why a local event object is enough. The widget does not gain the real keyboard focus from
    // this.
    static void focusIn(QWidget* w) {
        QFocusEvent e(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(w, &e);
    }
};

// The two states the five job buttons are compared with, in the order jobButtons returns them.
const std::vector<bool> kNone = {false, false, false, false, false};
const std::vector<bool> kAll = {true, true, true, true, true};

// With no jobs the five job buttons are off, yet New and Add must stay usable, since they are the
// ways to get a first job into the list.
TEST_F(JobListTest, EmptyListDisablesTheJobButtonsAndThePanelsStillOpenTheFilter) {
    frmList* l = startList();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->windowTitle(), "Список работ [0]");
    EXPECT_EQ(jobButtons(*l), kNone);
    EXPECT_TRUE(l->cmdNew->isEnabled());
    EXPECT_TRUE(l->cmdAdd->isEnabled());
    for (const char* p : {"Stancia", "Agregat", "TypeAgr", "Men"})
        EXPECT_EQ(l->StatusBar->findChild<QLabel*>(p)->text(), "Все") << p;
    EXPECT_EQ(l->StatusBar->findChild<QLabel*>("Men")->toolTip(), "Фильтр: Специалист");

    // The action is empty, so OnDialog merely cancels each filter dialog. A click on a panel
    // returns after its dialog has closed, and the limit of 6 allows one dialog for each of the
    // six panels; with a lower limit a later click would stay in its modal loop.
    OnDialog<frmFilter> filter([](frmFilter&) {}, 6);
    for (QLabel* panel : l->Panels) QTest::mouseClick(panel, Qt::LeftButton);
    EXPECT_EQ(filter.times(), 6);
}

// Three jobs go in and one is listed. The second is left out for its description, the third
// because its specialist code 999 has no row in Men. The numbers in "Stancia1" and "Agregat1"
// count tree nodes and are not database codes.
TEST_F(JobListTest, ListsJobsButNotCarriersNorJobsWithAMissingName) {
    const int a = addJobRow({"Рязанская ГРЭС", "ТГ-3", "К-300", "Иванов", "Пуск"});
    addJobRow({"Рязанская ГРЭС", "ТГ-3", "К-300", "Иванов", "Ручной ввод КБЧ"});
    const int broken = addJobRow({"Рязанская ГРЭС", "ТГ-3", "К-300", "Иванов", "Без специалиста"});
    // This has to come before the start, while the file is not yet open in the program.
    prepare("UPDATE Config SET Men = 999 WHERE Key = ?", {broken});
    frmList* l = startList();
    EXPECT_EQ(l->windowTitle(), "Список работ [1]");
    ASSERT_EQ(l->dbGrid->model()->rowCount(), 1);
    EXPECT_EQ(column(*l, 0), QStringList{"1 декабря 2026 г."});
    EXPECT_EQ(column(*l, 4), QStringList{"Пуск"});
    EXPECT_EQ(treeText(l->Tree()),
              (QStringList{"Stancia1 Рязанская ГРЭС", "  Agregat1 ТГ-3 (К-300)",
                           "    Key" + QString::number(a) + " 01.12.2026 Пуск (Иванов)"}));
}

// The two jobs are dated 1 and 5 December, so the date sort puts `a` first and its reverse puts
// `b` first. That lets the test tell whether a rebuild really went to the new first row or just
// stayed on the old job.
TEST_F(JobListTest, AfterARebuildTheTableStandsOnItsFirstJobAndTheTreeOnNoNode) {
    const int a = addJobRow({"Рязанская ГРЭС", "ТГ-3", "К-300", "Иванов", "Первая"});
    const int b = addJobRow({"Шатурская ГРЭС", "ТГ-1", "К-200", "Петров", "Вторая", "2026-12-05"});
    frmList* l = startList();

    // Table view, sorted by date: the earlier job is first and current.
    focusIn(l->dbGrid);
    EXPECT_EQ(currentKey(*l), a);
    EXPECT_EQ(jobButtons(*l), kAll);
    clickRow(*l, rowOf(*l, b));
    EXPECT_EQ(jobButtons(*l), kAll);
    // ReadData copies the chosen job's header into the globals. The click above chose `b`, so key,
    // description and specialist must all be those of the second job.
    ASSERT_TRUE(l->ReadData());
    EXPECT_EQ(gKey, b);
    EXPECT_EQ(gRemark, "Вторая");
    EXPECT_EQ(gMenName, "Петров");
    clickHeader(*l, 0);  // a rebuild, by date descending: b comes first
    focusIn(l->dbGrid);
    EXPECT_EQ(currentKey(*l), b);
    EXPECT_EQ(jobButtons(*l), kAll);
    ASSERT_TRUE(l->ReadData());
    EXPECT_EQ(gKey, b) << "Open and Edit act on the highlighted row";

    // A Ctrl+click on the current row does not leave the table on no job.
    QTest::mouseClick(l->dbGrid->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      l->dbGrid->visualRect(l->dbGrid->model()->index(0, 1)).center());
    EXPECT_EQ(currentKey(*l), b);
    EXPECT_EQ(jobButtons(*l), kAll);

    // Tree view: the five buttons wait for a job node.
    QTest::mouseClick(l->cmdView, Qt::LeftButton);
    EXPECT_EQ(l->cmdView->text(), "Таблица");
    focusIn(l->TreeView);
    EXPECT_EQ(l->TreeView->currentItem(), nullptr);
    EXPECT_EQ(jobButtons(*l), kNone);
    // A station node can be current without being a job, so a current node alone is not enough to
    // enable the buttons. Moving from the job back to its parent further down checks that they are
    // switched off again.
    clickNode(*l, l->TreeView->topLevelItem(0));
    EXPECT_EQ(jobButtons(*l), kNone) << "a station node is no job";
    clickNode(*l, jobNode(*l, b));
    EXPECT_EQ(jobButtons(*l), kAll);
    EXPECT_EQ(l->datConfig->Recordset()->Value("Key").toInt(), b)
        << "the list stands on the job clicked";
    clickNode(*l, jobNode(*l, b)->parent());
    EXPECT_EQ(jobButtons(*l), kNone);
}

// Every command that rebuilds the list leaves it on its first job in the table view and on
// no node in the tree view.
struct RebuildCase {
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // or underscores.
    const char* name;
    bool tree;
    // Runs the command under test on the list. The scripted user is passed along for commands that
    // ask a question, because the answer must be queued before the click.
    std::function<void(frmList&, forms::ScriptedInteraction&)> act;
    // Number of jobs expected in the window title, starting from the three that the test adds.
    int jobsAfter;
    bool chooseFirst = true;  // the user stands on the middle job before the command
};

// gtest finds this overload through the type's namespace and uses it to print the parameter in
// messages; without it the struct would be shown as raw bytes.
void PrintTo(const RebuildCase& c, std::ostream* os) { *os << c.name; }

// For the load cases the start itself is the build being checked, so no command follows.
void nothing(frmList&, forms::ScriptedInteraction&) {}
void copyJob(frmList& l, forms::ScriptedInteraction&) {
    QTest::mouseClick(l.cmdCopy, Qt::LeftButton);
}
// The answer is queued first because the confirmation is asked and answered inside the click.
void deleteJob(frmList& l, forms::ScriptedInteraction& user) {
    user.answerMessage(forms::vbYes);
    QTest::mouseClick(l.cmdDel, Qt::LeftButton);
}
// The OnDialog object must exist before the click, since the click does not return until the
// filter dialog is closed. Filter box 3 is the specialist; "Петров" fits two of the three jobs, so
// 2 remain.
void filterBySpecialist(frmList& l, forms::ScriptedInteraction&) {
    OnDialog<frmFilter> f([](frmFilter& d) {
        d.cmbFilter[3]->setCurrentText("Петров");
        QTest::mouseClick(d.cmdOK, Qt::LeftButton);
    });
    QTest::mouseClick(l.cmdFilter, Qt::LeftButton);
}
// The first click shows the tree and the second returns to the table, so the table is checked
// after having been hidden.
void treeAndBack(frmList& l, forms::ScriptedInteraction&) {
    QTest::mouseClick(l.cmdView, Qt::LeftButton);
    QTest::mouseClick(l.cmdView, Qt::LeftButton);
}

class JobListRebuild : public JobListTest, public ::testing::WithParamInterface<RebuildCase> {};

// Jobs are dated 1, 2 and 3 November, so `b` stands in the middle under the default date sort.
// Choosing it first means that finding row 0 current afterwards, or no node in the tree, must come
// from the rebuild and not from the earlier choice.
TEST_P(JobListRebuild, CurrentRowAndButtons) {
    const RebuildCase& c = GetParam();
    addJobRow({"Рязанская ГРЭС", "ТГ-3", "К-300", "Иванов", "Первая", "2026-11-01"});
    const int b = addJobRow({"Шатурская ГРЭС", "ТГ-1", "К-200", "Петров", "Вторая", "2026-11-02"});
    addJobRow({"Шатурская ГРЭС", "ТГ-2", "К-200", "Петров", "Третья", "2026-11-03"});
    // Stored before the start, so that the list opens in the wanted view. The setting names the
    // view that is shown, while the text on cmdView names the view it would switch to.
    settings::SaveSetting(settings::kConfig, "ViewList", c.tree ? "Дерево" : "Таблица");
    frmList* l = startList();
    ASSERT_EQ(l->TreeShown(), c.tree);
    if (c.chooseFirst) {
        if (c.tree)
            clickNode(*l, jobNode(*l, b));
        else
            clickRow(*l, rowOf(*l, b));
    }
    // The list pointer stays in use after the command, so a command given here must leave the list
    // open.
    c.act(*l, *user_);
    EXPECT_EQ(l->windowTitle(), QStringLiteral("Список работ [%1]").arg(c.jobsAfter));
    if (c.tree) {
        EXPECT_EQ(l->TreeView->currentItem(), nullptr);
        EXPECT_TRUE(l->TreeView->selectedItems().isEmpty());
        EXPECT_EQ(jobButtons(*l), kNone);
        EXPECT_FALSE(l->ReadData());
    } else {
        ASSERT_TRUE(l->dbGrid->currentIndex().isValid());
        EXPECT_EQ(l->dbGrid->currentIndex().row(), 0);
        EXPECT_EQ(l->dbGrid->selectionModel()->selectedRows().size(), 1) << "highlighted";
        EXPECT_EQ(jobButtons(*l), kAll);
        ASSERT_TRUE(l->ReadData());
        // Compared with the grid's own first row, because the first job depends on the case: after
        // the specialist filter it is "Вторая", after the delete it is still "Первая".
        EXPECT_EQ(gRemark, l->dbGrid->model()->index(0, 4).data().toString());
    }
}

// The expected counts follow from three jobs: a copy makes 4, a delete makes 2, the filter keeps
// 2, and loading or switching views keeps 3. The last argument is false where no job is to be
// chosen before the command.
INSTANTIATE_TEST_SUITE_P(JobListCases, JobListRebuild,
                         ::testing::Values(RebuildCase{"LoadTable", false, nothing, 3, false},
                                           RebuildCase{"LoadTree", true, nothing, 3, false},
                                           RebuildCase{"CopyTable", false, copyJob, 4},
                                           RebuildCase{"CopyTree", true, copyJob, 4},
                                           RebuildCase{"DeleteTable", false, deleteJob, 2},
                                           RebuildCase{"DeleteTree", true, deleteJob, 2},
                                           RebuildCase{"FilterTable", false, filterBySpecialist, 2},
                                           RebuildCase{"FilterTree", true, filterBySpecialist, 2},
                                           RebuildCase{"TableAfterTree", false, treeAndBack, 3,
                                                       false}),
                         [](const auto& i) { return std::string(i.param.name); });

// Each filter panel stands under its column, also after a column is resized.
TEST_F(JobListTest, FilterPanelsStandUnderTheirColumns) {
    addJobRow({"Рязанская ГРЭС", "ТГ-3", "К-300", "Иванов", "Первая"});
    frmList* l = startList();
    // Positions are meaningful only after the window has been shown and laid out, so the test
    // waits for that before measuring.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(l));
    // Maps the left edge of a column and of its panel into the list window's coordinates, so that
    // the two can be compared although they have different parents. Events are processed first to
    // let a pending layout take effect; a difference of up to 3 pixels is accepted.
    const auto check = [&] {
        QApplication::processEvents();
        for (int i = 0; i < 6; ++i) {
            const int column = l->dbGrid->viewport()
                                   ->mapTo(l, QPoint(l->dbGrid->columnViewportPosition(i), 0))
                                   .x();
            const int panel = l->Panels[i]->mapTo(l, QPoint(0, 0)).x();
            EXPECT_NEAR(panel, column, 3) << i;
        }
    };
    check();
    // Resizing column 1 moves the left edges of columns 2 to 5, so their panels have to follow.
    l->dbGrid->horizontalHeader()->resizeSection(1, 100);
    check();
}

// The station names mix cases on purpose. By character code the order would be Б, В, а, since
// capitals come first; ignoring case it is а, Б, В, which gives "Поздняя", "Средняя", "Ранняя".
// The dates are in a different order from the insertion, so an unsorted list would fail as well.
TEST_F(JobListTest, HeaderClicksToggleTheSortAndSaveIt) {
    addJobRow({"Б-станция", "ТГ-1", "К-1", "Иванов", "Средняя", "2026-02-01"});
    addJobRow({"а-станция", "ТГ-1", "К-1", "Иванов", "Поздняя", "2026-03-01"});
    addJobRow({"В-станция", "ТГ-1", "К-1", "Иванов", "Ранняя", "2026-01-01"});
    frmList* l = startList();
    EXPECT_EQ(l->SortExpression(), "Config.Date");
    EXPECT_EQ(column(*l, 4), (QStringList{"Ранняя", "Средняя", "Поздняя"}));
    const QStringList tree = treeText(l->Tree());

    struct Step {
        int column;
        const char* sort;
        QStringList remarks;
    };
    // The steps build on one another and cannot be reordered freely. The list starts sorted by
    // date, so the first click on column 0 already reverses it; a click on another column starts
    // ascending, and a second click there reverses that.
    const Step steps[] = {
        {0, "Config.Date Desc", {"Поздняя", "Средняя", "Ранняя"}},
        {1,
         "Stancia.Name",
         {"Поздняя", "Средняя", "Ранняя"}},  // а, Б, В: letter case does not count
        {1, "Stancia.Name Desc", {"Ранняя", "Средняя", "Поздняя"}},
        {4, "Config.Remark", {"Поздняя", "Ранняя", "Средняя"}},
    };
    for (const Step& s : steps) {
        clickHeader(*l, s.column);
        EXPECT_EQ(l->SortExpression(), s.sort);
        EXPECT_EQ(settings::GetSetting(settings::kConfig, "SortList"), s.sort);
        EXPECT_EQ(column(*l, 4), s.remarks) << s.sort;
        EXPECT_EQ(treeText(l->Tree()), tree) << "the tree keeps its own order";
    }
}

// The stored text is not one of the sort expressions the list uses, so the list falls back to the
// date. The count of 1 at the end shows that the second statement inside the setting was not
// carried out.
TEST_F(JobListTest, AForeignSortSettingSortsByDate) {
    addJobRow({"Рязанская ГРЭС", "ТГ-3", "К-300", "Иванов", "Пуск"});
    settings::SaveSetting(settings::kConfig, "SortList", "Config.Date; DELETE FROM Config");
    frmList* l = startList();
    EXPECT_EQ(l->SortExpression(), "Config.Date");
    EXPECT_EQ(l->windowTitle(), "Список работ [1]");
    EXPECT_EQ(count("SELECT count(*) FROM Config"), 1);
}

// Rows are sorted without regard to case, but a new node starts whenever the exact name differs
// from the row before. "ГРЭС-1", "грэс-1", "ГРЭС-1" are equal to the sort and stay in date order,
// so they give three station nodes, the third repeating the first one's name. The units of
// "Грэс-2" split in the same way into Agregat5, 6 and 7. Unit numbers run on across stations.
TEST_F(JobListTest, TreeGroupsByExactNamesOverACaseBlindSort) {
    struct Row {
        JobHeaderRow job;
        // Filled in after the insert, since the database assigns the key; the expected texts are
        // built from it.
        int key = 0;
    };
    std::vector<Row> rows = {
        {{"ГРЭС-1", "ТГ-1", "К-200", "Иванов", "один", "2026-01-01"}},
        {{"грэс-1", "ТГ-1", "К-200", "Иванов", "два", "2026-01-02"}},
        {{"ГРЭС-1", "ТГ-1", "К-300", "Иванов", "три", "2026-01-03"}},
        {{"ГРЭС-1", "ТГ-2", "К-200", "О'Нил", "четыре", "2026-01-04"}},
        {{"Грэс-2", "ТГ-2", "К-500", "Иванов", "пять", "2026-01-05"}},
        {{"Грэс-2", "тг-2", "К-500", "Иванов", "шесть", "2026-01-06"}},
        {{"Грэс-2", "ТГ-2", "К-500", "Иванов", "семь", "2026-01-07"}},
    };
    for (Row& r : rows) r.key = addJobRow(r.job);
    const auto k = [&](int i) { return QString::number(rows[i].key); };
    frmList* l = startList();
    const QStringList expected = {
        "Stancia1 ГРЭС-1",
        "  Agregat1 ТГ-1 (К-200)",
        "    Key" + k(0) + " 01.01.2026 один (Иванов)",
        "Stancia2 грэс-1",
        "  Agregat2 ТГ-1 (К-200)",
        "    Key" + k(1) + " 02.01.2026 два (Иванов)",
        "Stancia3 ГРЭС-1",
        "  Agregat3 ТГ-1 (К-300)",
        "    Key" + k(2) + " 03.01.2026 три (Иванов)",
        "  Agregat4 ТГ-2 (К-200)",
        "    Key" + k(3) + " 04.01.2026 четыре (О'Нил)",
        "Stancia4 Грэс-2",
        "  Agregat5 ТГ-2 (К-500)",
        "    Key" + k(4) + " 05.01.2026 пять (Иванов)",
        "  Agregat6 тг-2 (К-500)",
        "    Key" + k(5) + " 06.01.2026 шесть (Иванов)",
        "  Agregat7 ТГ-2 (К-500)",
        "    Key" + k(6) + " 07.01.2026 семь (Иванов)",
    };
    EXPECT_EQ(treeText(l->Tree()), expected);
}

// The unit node is labelled from its earliest job, so it shows К-200 although the later job under
// it has К-300. The third job has the same unit name as the row just before it, but its station
// differs, and a new station must begin a new unit node.
TEST_F(JobListTest, SameUnitNameUnderOneStationIsOneNodeShowingTheFirstType) {
    const int first = addJobRow({"ГРЭС", "ТГ-1", "К-200", "Иванов", "раньше", "2026-01-01"});
    const int second = addJobRow({"ГРЭС", "ТГ-1", "К-300", "Иванов", "позже", "2026-01-02"});
    const int other = addJobRow({"ТЭЦ", "ТГ-1", "К-300", "Иванов", "там", "2026-01-01"});
    frmList* l = startList();
    EXPECT_EQ(treeText(l->Tree()),
              (QStringList{"Stancia1 ГРЭС", "  Agregat1 ТГ-1 (К-200)",
                           "    Key" + QString::number(first) + " 01.01.2026 раньше (Иванов)",
                           "    Key" + QString::number(second) + " 02.01.2026 позже (Иванов)",
                           "Stancia2 ТЭЦ", "  Agregat2 ТГ-1 (К-300)",
                           "    Key" + QString::number(other) + " 01.01.2026 там (Иванов)"}));
}

TEST_F(JobListTest, FiltersTakeApostrophesMixedCaseAndBrokenPatterns) {
    addJobRow({"Станция д'Арк", "ТГ-1", "К-1", "О'Нил", "одна"});
    addJobRow({"Рязанская ГРЭС", "ТГ-3", "К-300", "Иванов", "две"});
    addJobRow({"ГРЭС*", "ТГ-3", "К-300", "Иванов", "три"});
    frmList* l = startList();
    struct Case {
        const char* station;
        const char* men;
        int jobs;
    };
    // Patterns ignore case and `*` stands for any text. "*грэс*" fits two stations, while "ГРЭС*"
    // fits one, because "Рязанская ГРЭС" does not begin that way. An unclosed bracket matches
    // nothing instead of raising an error, and a quote in a filter is ordinary text, so "' OR
    // ''='" is just a name that no specialist has.
    const Case cases[] = {
        {"станция Д'*", "*", 1}, {"*грэс*", "*", 2}, {"*", "о'нИЛ", 1}, {"*", "*", 3},
        {"[abc", "*", 0},        {"ГРЭС*", "*", 1},  {"*'*", "*", 1},   {"*", "' OR ''='", 0},
    };
    for (const Case& c : cases) {
        // The filters are set directly in the globals, without the dialog, so the list has to be
        // told: SortTable rebuilds it, then the buttons and the panels are refreshed from the
        // result.
        gFilterStancia = c.station;
        gFilterMen = c.men;
        l->SortTable();
        l->EnabledButton();
        l->OutStatusBar();
        EXPECT_EQ(l->windowTitle(), QStringLiteral("Список работ [%1]").arg(c.jobs)) << c.station;
        int jobs = 0;
        for (QTreeWidgetItemIterator it(l->Tree()); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toString().startsWith("Key")) ++jobs;
        EXPECT_EQ(jobs, c.jobs) << c.station;
        // The condition singles out the pattern made of one star, which the panel shows as "Все".
        // Any longer pattern, such as "*грэс*", must appear exactly as entered.
        EXPECT_EQ(l->Panels[1]->text(), c.station[0] == '*' && !c.station[1] ? "Все" : c.station);
        EXPECT_EQ(l->cmdFilter->isEnabled(), c.jobs != 0);
    }
    // Counts without a filter, to show that the odd patterns above changed no rows.
    EXPECT_EQ(count("SELECT count(*) FROM Config"), 3);
}

// The second job is opened, not the first, so the check on gKey proves that the chosen row counts.
// The list must close, and the program must go on, because the main window has taken its place.
TEST_F(JobListTest, OpenAtAFirstStartShowsTheMainWindowWithTheJob) {
    addJobRow({"Рязанская ГРЭС", "ТГ-3", "К-300", "Иванов", "Первая"});
    const int b = addJobRow({"Шатурская ГРЭС", "ТГ-1", "К-200", "О'Нил", "Вторая"});
    frmList* l = startList();
    clickRow(*l, rowOf(*l, b));
    QTest::mouseClick(l->cmdOpen, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(list(), nullptr);
    EXPECT_NE(forms::existing<frmMain>(), nullptr);
    EXPECT_FALSE(frame::ProgramEnded());
    EXPECT_EQ(gKey, b);
    EXPECT_EQ(gMenName, "О'Нил");
    EXPECT_EQ(gPointOnCount, 8);
    EXPECT_EQ(gDirection, 1);
    EXPECT_EQ(rsConfig->Value("Key").toInt(), b);
    EXPECT_EQ(frame::RecentJobKeys()[0], b) << "an opened job heads the recent jobs";
}

TEST_F(JobListTest, DoubleClickOnAGridRowOpensIt) {
    addJobRow({"Рязанская ГРЭС", "ТГ-3", "К-300", "Иванов", "Первая"});
    const int b = addJobRow({"Шатурская ГРЭС", "ТГ-1", "К-200", "Петров", "Вторая"});
    frmList* l = startList();
    // The point is worked out once, before the clicks. After the double click the list is expected
    // to be gone, so `l` must not be used any more.
    const QPoint at = l->dbGrid->visualRect(l->dbGrid->model()->index(rowOf(*l, b), 1)).center();
    QTest::mouseClick(l->dbGrid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(l->dbGrid->viewport(), Qt::LeftButton, {}, at);
    QApplication::processEvents();
    EXPECT_EQ(list(), nullptr);
    EXPECT_EQ(gKey, b);
}

TEST_F(JobListTest, DoubleClickOnAJobNodeOpensIt) {
    const int a = addJobRow({"Рязанская ГРЭС", "ТГ-3", "К-300", "Иванов", "Первая"});
    settings::SaveSetting(settings::kConfig, "ViewList", "Дерево");
    frmList* l = startList();
    EXPECT_EQ(l->cmdView->text(), "Таблица");
    EXPECT_EQ(jobButtons(*l), kNone);
    // A double click reaches the view as a press, a release and the double click.
    const auto doubleClick = [&](QTreeWidgetItem* item) {
        l->TreeView->expandAll();
        const QPoint at = l->TreeView->visualItemRect(item).center();
        QTest::mouseClick(l->TreeView->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(l->TreeView->viewport(), Qt::LeftButton, {}, at);
    };
    // The station is tried first because a double click that opens a job closes the list, after
    // which there would be no tree left to click.
    doubleClick(l->TreeView->topLevelItem(0));
    EXPECT_NE(list(), nullptr) << "a station node opens nothing";
    doubleClick(jobNode(*l, a));
    QApplication::processEvents();
    EXPECT_EQ(list(), nullptr);
    EXPECT_EQ(gKey, a);
}

TEST_F(JobListTest, NewJobAtAFirstStartShowsTheMainWindowWithEightVisiblePoints) {
    frmList* l = startList();
    // The action runs inside the dialog's own modal loop, started by the click on New further
    // down. It checks the empty defaults before typing, then confirms.
    OnDialog<frmOpis> opis([](frmOpis& d) {
        EXPECT_EQ(d.txtRem->text(), "");
        EXPECT_EQ(d.dtpRemDate->date(), QDate::currentDate());
        // None of these names is in the reference tables yet, so creating the job must add them.
        // The query at the end of the test joins Config to Stancia to confirm that the new row
        // points to the added station.
        d.dbcStancia->setEditText("Станция д'Арк");
        d.dbcAgregat->setEditText("ТГ-1");
        d.dbcType->setEditText("К-1");
        d.dbcMen->setEditText("О'Нил");
        d.txtRem->setText("Новая");
        d.dtpRemDate->setDate(QDate(2027, 5, 6));
        QTest::mouseClick(d.cmdOK, Qt::LeftButton);
    });
    QTest::mouseClick(l->cmdNew, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(opis.times(), 1);
    EXPECT_EQ(list(), nullptr);
    EXPECT_NE(forms::existing<frmMain>(), nullptr);
    EXPECT_FALSE(frame::ProgramEnded());
    EXPECT_EQ(gPointOnCount, 8);
    EXPECT_EQ(gRemark, "Новая");
    EXPECT_EQ(gStanciaName, "Станция д'Арк");
    // The chosen date is kept with the time at midnight.
    EXPECT_EQ(gDate, QDateTime(QDate(2027, 5, 6), QTime(0, 0)));
    EXPECT_EQ(gKey, count("SELECT max(Key) FROM Config"));
    EXPECT_EQ(rsVectors->RecordCount(), 0);
    EXPECT_EQ(count("SELECT count(*) FROM Config c JOIN Stancia s ON c.Stancia = s.Code WHERE "
                    "s.Name = ? AND c.Key = ?",
                    {"Станция д'Арк", gKey}),
              1);
}

// Names and description are typed before Cancel, so the test would notice if they leaked into the
// open job's globals or into the Stancia table.
TEST_F(JobListTest, NewJobCancelledLeavesTheOpenHeaderUntouched) {
    const int a = addJobRow({"Рязанская ГРЭС", "ТГ-3", "К-300", "Иванов", "Открытая"});
    frmMain* main = startWithJob(a);
    const frame::JobHeader before = frame::JobHeader::FromState();
    int shown = 0;
    // The scripts are nested like the dialogs: the outer one acts on the list and creates the
    // inner one just before clicking New. While the outer action waits in the header dialog its
    // timer keeps firing, but its busy flag stops it from acting on the list a second time.
    OnDialog<frmList> listScript([&](frmList& l) {
        OnDialog<frmOpis> opis([](frmOpis& d) {
            d.txtRem->setText("Не нужна");
            d.dbcStancia->setEditText("Другая");
            QTest::mouseClick(d.cmdCancel, Qt::LeftButton);
        });
        QTest::mouseClick(l.cmdNew, Qt::LeftButton);
        shown = opis.times();
        EXPECT_TRUE(l.isVisible()) << "the list stays";
    });
    // Returns once the list is closed. The outer script does that itself, cancelling the list
    // after its action has left it open.
    frmList::ShowModal(main);
    EXPECT_EQ(shown, 1);
    const frame::JobHeader after = frame::JobHeader::FromState();
    EXPECT_EQ(after.remark, before.remark);
    EXPECT_EQ(after.stancia, before.stancia);
    EXPECT_EQ(after.men, before.men);
    EXPECT_EQ(after.date, before.date);
    EXPECT_EQ(gKey, a);
    EXPECT_EQ(count("SELECT count(*) FROM Config"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM Stancia WHERE Name='Другая'"), 0);
    EXPECT_FALSE(frame::ProgramEnded());
}

class JobListEdit : public JobListTest, public ::testing::WithParamInterface<bool> {};

// Runs once with another job edited and once with the open one. The globals describe the open job,
// so they must change in the second case and stay as they were in the first, while the edited row
// changes in both.
TEST_P(JobListEdit, KeepsTheOpenHeaderUnlessTheOpenJobIsEdited) {
    const bool editOpen = GetParam();
    const int open = addJobRow({"Рязанская ГРЭС", "ТГ-3", "К-300", "Иванов", "Открытая"});
    const int other = addJobRow({"Шатурская ГРЭС", "ТГ-1", "К-200", "Петров", "Другая"});
    const int edited = editOpen ? open : other;
    frmMain* main = startWithJob(open);
    const frame::JobHeader before = frame::JobHeader::FromState();
    OnDialog<frmList> listScript([&](frmList& l) {
        clickRow(l, rowOf(l, edited));
        OnDialog<frmOpis> opis([&](frmOpis& d) {
            EXPECT_EQ(d.txtRem->text(), editOpen ? "Открытая" : "Другая");
            // The surrounding spaces check trimming and the apostrophe checks that the text
            // reaches the database unharmed; the stored description is "Новое д'описание".
            d.txtRem->setText("  Новое д'описание ");
            // The lower-case name must be matched to the stored "Петров", so the Men table keeps
            // its two rows and gets no third.
            d.dbcMen->setEditText("петров");
            QTest::mouseClick(d.cmdOK, Qt::LeftButton);
        });
        QTest::mouseClick(l.cmdEdit, Qt::LeftButton);
        EXPECT_EQ(opis.times(), 1);
        EXPECT_TRUE(column(l, 4).contains("Новое д'описание")) << "the list shows the new header";
        EXPECT_EQ(jobButtons(l), kAll);
    });
    frmList::ShowModal(main);
    EXPECT_EQ(gKey, open);
    EXPECT_EQ(rsConfig->Value("Key").toInt(), open) << "the open job's recordsets are back";
    EXPECT_EQ(gDB->Scalar("SELECT Remark FROM Config WHERE Key=?", {edited}).toString(),
              "Новое д'описание");
    EXPECT_EQ(gDB->Scalar("SELECT m.Name FROM Config c JOIN Men m ON c.Men=m.Code WHERE c.Key=?",
                          {edited})
                  .toString(),
              "Петров")
        << "a name in another case is the stored name";
    EXPECT_EQ(count("SELECT count(*) FROM Men"), 2);
    if (editOpen) {
        EXPECT_EQ(gRemark, "Новое д'описание");
        EXPECT_EQ(gMenName, "петров") << "as typed; the row holds the book's code";
    } else {
        EXPECT_EQ(gRemark, before.remark);
        EXPECT_EQ(gMenName, before.men);
    }
}

INSTANTIATE_TEST_SUITE_P(JobListCases, JobListEdit, ::testing::Values(false, true),
                         [](const auto& i) { return i.param ? "OpenJob" : "OtherJob"; });

TEST_F(JobListTest, AJobThatCannotBeOpenedLeavesTheJobShownBeforeOpenInsteadOfHalfOpeningIt) {
    const int open = addJobRow({"Рязанская ГРЭС", "ТГ-3", "К-300", "Иванов", "Открытая"});
    const int other = addJobRow({"Шатурская ГРЭС", "ТГ-1", "К-200", "Петров", "Другая"});
    // The job has to be opened before the table is renamed below, because this start needs the
    // same table.
    frmMain* main = startWithJob(open);
    // The file lost a table that opening a job reads.
    gDB->Execute("ALTER TABLE Speed RENAME TO SpeedOld");
    bool stillListed = false;
    OnDialog<frmList> listScript([&](frmList& l) {
        clickRow(l, rowOf(l, other));
        QTest::mouseClick(l.cmdOpen, Qt::LeftButton);
        // Recorded before Cancel is clicked, since that closes the list in any case.
        stillListed = l.isVisible();
        QTest::mouseClick(l.cmdCancel, Qt::LeftButton);
    });
    frmList::ShowModal(main);
    QApplication::processEvents();
    EXPECT_FALSE(frame::ProgramEnded()) << "only the user's Exit ends the program";
    EXPECT_TRUE(stillListed) << "the list stays for another choice";
    const auto boxes = user_->calls(forms::ScriptedInteraction::Kind::MessageBox);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.last().text.startsWith("В базе данных нет таблицы Speed")) << boxes.last().text.toStdString();
    EXPECT_EQ(gKey, open) << "the job shown before stays open";
    EXPECT_EQ(gRemark, "Открытая");
    EXPECT_EQ(gStanciaName, "Рязанская ГРЭС");
    ASSERT_NE(rsConfig, nullptr);
    EXPECT_EQ(rsConfig->Value("Key").toInt(), open);
}

TEST_F(JobListTest, EditingAHeaderDuringTheForecastLeavesTheJobsTablesAlone) {
    const int open = addJobRow({"Рязанская ГРЭС", "ТГ-3", "К-300", "Иванов", "Открытая"});
    const int other = addJobRow({"Шатурская ГРЭС", "ТГ-1", "К-200", "Петров", "Другая"});
    frmMain* main = startWithJob(open);
    // The forecast holds gKey at its scratch key while the job's tables stay the job's.
    gViewGruzLoaded = true;
    // The real key is kept in gSavedKey while gKey is 0. Code that reloaded the recordsets by gKey
    // after the edit would look for job 0 and leave rsConfig at its end, which the checks below
    // would catch.
    gSavedKey = open;
    gKey = 0;
    OnDialog<frmList> listScript([&](frmList& l) {
        clickRow(l, rowOf(l, other));
        OnDialog<frmOpis> opis([&](frmOpis& d) { QTest::mouseClick(d.cmdOK, Qt::LeftButton); });
        QTest::mouseClick(l.cmdEdit, Qt::LeftButton);
    });
    frmList::ShowModal(main);
    EXPECT_EQ(gKey, 0);
    ASSERT_FALSE(rsConfig->Eof()) << "the job's header row must not be lost to the scratch key";
    EXPECT_EQ(rsConfig->Value("Key").toInt(), open);
    // The forecast state was set by hand, so it is also undone by hand before the fixture closes
    // the windows.
    gViewGruzLoaded = false;
    gKey = open;
}

class JobListDelete : public JobListTest, public ::testing::WithParamInterface<int> {};

// Both answers go through the same steps: the question must show the full header of the chosen
// job, and the rows may disappear only after Yes. fillJob gives the job two Vectors rows, so the
// last count is 0 after Yes and 2 after No.
TEST_P(JobListDelete, AsksWithTheHeaderAndRemovesOnlyOnYes) {
    const int answer = GetParam();
    const int a =
        addJobRow({"Рязанская ГРЭС", "ТГ-3", "К-300", "О'Нил", "Удаляемая", "2026-07-08"});
    addJobRow({"Шатурская ГРЭС", "ТГ-1", "К-200", "Петров", "Остаётся"});
    fillJob(a, 1);
    frmList* l = startList();
    clickRow(*l, rowOf(*l, a));
    user_->answerMessage(answer);
    QTest::mouseClick(l->cmdDel, Qt::LeftButton);
    const auto boxes = user_->calls(Kind::MessageBox);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0].text,
              "Вы действительно желаете удалить выбранную диаграмму?\r\n\r\nДата: 08.07.2026\r\n"
              "Станция: Рязанская ГРЭС\r\nАгрегат: ТГ-3\r\nТип: К-300\r\nОписание: Удаляемая\r\n"
              "Специалист: О'Нил");
    EXPECT_EQ(boxes[0].title, "Удаление");
    EXPECT_EQ(boxes[0].flags, forms::vbYesNo | forms::vbQuestion);
    const int left = answer == forms::vbYes ? 1 : 2;
    EXPECT_EQ(l->windowTitle(), QStringLiteral("Список работ [%1]").arg(left));
    EXPECT_EQ(count("SELECT count(*) FROM Config"), left);
    EXPECT_EQ(count("SELECT count(*) FROM Vectors WHERE Key=?", {a}),
              answer == forms::vbYes ? 0 : 2);
}

INSTANTIATE_TEST_SUITE_P(JobListCases, JobListDelete, ::testing::Values(forms::vbNo, forms::vbYes),
                         [](const auto& i) { return i.param == forms::vbYes ? "Yes" : "No"; });

// The real key must be saved before gKey is set to 0. In that state comparing a job with gKey
// alone would not recognise the open one, so the refusal shows that the saved key is taken into
// account.
TEST_F(JobListTest, TheOpenJobCannotBeDeletedAlsoWhileTheForecastRuns) {
    const int a = addJobRow({"Рязанская ГРЭС", "ТГ-3", "К-300", "Иванов", "Открытая"});
    addJobRow({"Шатурская ГРЭС", "ТГ-1", "К-200", "Петров", "Другая"});
    frmMain* main = startWithJob(a);
    gSavedKey = gKey;
    gKey = 0;
    gViewGruzLoaded = true;
    OnDialog<frmList> listScript([&](frmList& l) {
        clickRow(l, rowOf(l, a));
        QTest::mouseClick(l.cmdDel, Qt::LeftButton);
    });
    frmList::ShowModal(main);
    ASSERT_EQ(listScript.times(), 1);
    ASSERT_EQ(user_->calls(Kind::MessageBox).size(), 1);
    EXPECT_EQ(user_->last().text, "Диаграмму нельзя удалить, так как она открыта");
    EXPECT_EQ(user_->last().flags, forms::vbExclamation);
    EXPECT_EQ(count("SELECT count(*) FROM Config WHERE Key=?", {a}), 1);
    EXPECT_FALSE(frame::ProgramEnded()) << "closing the list keeps the program";
    gViewGruzLoaded = false;
}

// The copy must be visible without reopening the list: the count goes from 1 to 2 and the new row
// carries the old description with "Копия " in front.
TEST_F(JobListTest, CopyAddsTheCopyToTheListAtOnce) {
    const int a = addJobRow({"Рязанская ГРЭС", "ТГ-3", "К-300", "Иванов", "Исходная"});
    fillJob(a, 1);
    frmList* l = startList();
    clickRow(*l, rowOf(*l, a));
    QTest::mouseClick(l->cmdCopy, Qt::LeftButton);
    EXPECT_EQ(l->windowTitle(), "Список работ [2]");
    EXPECT_TRUE(column(*l, 4).contains("Копия Исходная"));
    ASSERT_EQ(user_->calls(Kind::MessageBox).size(), 1);
    EXPECT_EQ(user_->last().text, "Копирование успешно завершено.");
    EXPECT_EQ(user_->last().title, "Копирование");
    EXPECT_EQ(user_->last().flags, forms::vbInformation);
    EXPECT_EQ(jobButtons(*l), kAll);
}

// A copy or a delete in the tree view leaves the stations and units the user had opened
// open, and the others closed; no node is chosen afterwards.
TEST_F(JobListTest, CopyAndDeleteKeepTheOpenedNodesOfTheTree) {
    const int a = addJobRow({"Рязанская ГРЭС", "ТГ-3", "К-300", "Иванов", "Исходная"});
    addJobRow({"Шатурская ГРЭС", "ТГ-1", "К-200", "Петров", "Другая"});
    fillJob(a, 1);
    frmList* l = startList();
    QTest::mouseClick(l->cmdView, Qt::LeftButton);
    // Looks the station up by its text on each call. A rebuild replaces the nodes, so a pointer
    // kept from before a copy or delete must not be reused.
    const auto station = [&](const QString& name) -> QTreeWidgetItem* {
        for (int i = 0; i < l->TreeView->topLevelItemCount(); ++i)
            if (l->TreeView->topLevelItem(i)->text(0) == name) return l->TreeView->topLevelItem(i);
        return nullptr;
    };
    // The ASSERT in here leaves just this lambda, not the whole test, but it keeps the lines after
    // it from using a null station.
    const auto expect = [&](const char* when) {
        ASSERT_NE(station("Рязанская ГРЭС"), nullptr) << when;
        EXPECT_TRUE(station("Рязанская ГРЭС")->isExpanded()) << when;
        EXPECT_TRUE(station("Рязанская ГРЭС")->child(0)->isExpanded()) << when;
        EXPECT_FALSE(station("Шатурская ГРЭС")->isExpanded()) << when;
        EXPECT_EQ(l->TreeView->currentItem(), nullptr) << when;
    };
    station("Рязанская ГРЭС")->setExpanded(true);
    station("Рязанская ГРЭС")->child(0)->setExpanded(true);
    // Clicked directly and not through clickNode, which would expand the whole tree and so open
    // the station that has to stay closed.
    QTest::mouseClick(l->TreeView->viewport(), Qt::LeftButton, {},
                      l->TreeView->visualItemRect(jobNode(*l, a)).center());
    QTest::mouseClick(l->cmdCopy, Qt::LeftButton);
    expect("after the copy");
    EXPECT_EQ(station("Рязанская ГРЭС")->child(0)->childCount(), 2);

    // The copy was added last, so it has the highest key. Deleting it brings the unit back from
    // two jobs to one.
    const int copy = gDB->Scalar("SELECT max(Key) FROM Config").toInt();
    QTest::mouseClick(l->TreeView->viewport(), Qt::LeftButton, {},
                      l->TreeView->visualItemRect(jobNode(*l, copy)).center());
    user_->answerMessage(forms::vbYes);
    QTest::mouseClick(l->cmdDel, Qt::LeftButton);
    expect("after the delete");
    EXPECT_EQ(station("Рязанская ГРЭС")->child(0)->childCount(), 1);
}

// The button shows the other view's name, while the setting holds the current one: with the table
// on screen the button says "Дерево", and after the click that word is what gets saved.
TEST_F(JobListTest, TheViewIsSavedAndComesBack) {
    addJobRow({"Рязанская ГРЭС", "ТГ-3", "К-300", "Иванов", "Пуск"});
    frmList* l = startList();
    EXPECT_EQ(l->cmdView->text(), "Дерево");
    EXPECT_FALSE(l->dbGrid->isHidden());
    QTest::mouseClick(l->cmdView, Qt::LeftButton);
    EXPECT_EQ(settings::GetSetting(settings::kConfig, "ViewList"), "Дерево");
    EXPECT_TRUE(l->dbGrid->isHidden());
    EXPECT_FALSE(l->TreeView->isHidden());
    QTest::mouseClick(l->cmdView, Qt::LeftButton);
    EXPECT_EQ(settings::GetSetting(settings::kConfig, "ViewList"), "Таблица");
    EXPECT_EQ(l->cmdView->text(), "Дерево");
    EXPECT_EQ(jobButtons(*l), kAll);
}

TEST_F(JobListTest, TheMergeButtonHandsThePathToTheWaitWindow) {
    frmList* l = startList();
    user_->answerOpen("");
    QTest::mouseClick(l->cmdAdd, Qt::LeftButton);
    ASSERT_EQ(user_->calls(Kind::OpenFile).size(), 1);
    EXPECT_EQ(user_->last().title, "Добавить");
    EXPECT_EQ(user_->last().folder, QDir::homePath());
    EXPECT_TRUE(user_->last().filter.startsWith("Файлы диаграммы (*.mdb)"));
    EXPECT_TRUE(user_->calls(Kind::MessageBox).isEmpty()) << "a cancelled dialog ends silently";

    QString handed;
    int waitShown = 0, merges = 0;
    // The handler stands in for the real merge and records what it was given. It closes the wait
    // window and rebuilds the list on its own. It is static and captures locals by reference, so
    // it has to be replaced or cleared before the test ends.
    frmList::SetMergeHandler([&](frmList& list, const QString& path) {
        ++merges;
        handed = path;
        // Adds 1 if the wait window is on screen at the moment of the call, so a total of 1 means
        // that it was already visible when the merge began.
        waitShown += forms::existing<frmWait>() && forms::existing<frmWait>()->isVisible();
        frmWait::Unload();
        list.SortTable();
        list.EnabledButton();
    });
    user_->answerOpen(dir_.file("other.mdb"));
    QTest::mouseClick(l->cmdAdd, Qt::LeftButton);
    EXPECT_EQ(handed, dir_.file("other.mdb"));
    EXPECT_EQ(merges, 1) << "the wait window starts the merge once";
    EXPECT_EQ(waitShown, 1);
    EXPECT_EQ(forms::existing<frmWait>(), nullptr);

    // A merge that fails still closes the wait window and leaves the list usable.
    frmList::SetMergeHandler(
        [](frmList&, const QString&) { throw dao::Error("Не удалось открыть базу данных"); });
    user_->answerOpen(dir_.file("broken.mdb"));
    QTest::mouseClick(l->cmdAdd, Qt::LeftButton);
    EXPECT_EQ(forms::existing<frmWait>(), nullptr);
    // The file dialog is titled "Добавить" and the message "Добавление", so this shows that a
    // message came after the file was chosen.
    EXPECT_EQ(user_->last().title, "Добавление");
    EXPECT_TRUE(l->isVisible());
    EXPECT_TRUE(l->cmdNew->isEnabled());
    // Removes the test's handler. The click that follows must still end with the wait window
    // closed, a message and the same list in place.
    frmList::SetMergeHandler(nullptr);

    user_->answerOpen(dir_.file("other.mdb"));
    QTest::mouseClick(l->cmdAdd, Qt::LeftButton);
    EXPECT_EQ(forms::existing<frmWait>(), nullptr);
    EXPECT_EQ(user_->last().title, "Добавление");
    EXPECT_EQ(list(), l);
}

// At a first start there is no main window behind the list, so leaving it ends the program, closes
// the database and stores no settings.
TEST_F(JobListTest, EscapeAtAFirstStartEndsTheProgramAsClosingDoes) {
    addJobRow({"Рязанская ГРЭС", "ТГ-3", "К-300", "Иванов", "Пуск"});
    frmList* l = startList();
    QTest::keyClick(l, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(list(), nullptr);
    EXPECT_TRUE(frame::ProgramEnded());
    EXPECT_EQ(gDB, nullptr) << "the database is closed";
    EXPECT_TRUE(storedKeys().isEmpty()) << storedKeys().join(",").toStdString();
}

// The counterpart of the Escape test: with a main window behind it, the closed list is gone but
// the program and its database stay open.
TEST_F(JobListTest, ClosingTheModalListKeepsTheProgram) {
    const int a = addJobRow({"Рязанская ГРЭС", "ТГ-3", "К-300", "Иванов", "Пуск"});
    frmMain* main = startWithJob(a);
    OnDialog<frmList> listScript(
        [](frmList& l) { QTest::mouseClick(l.cmdCancel, Qt::LeftButton); });
    frmList::ShowModal(main);
    EXPECT_EQ(listScript.times(), 1);
    EXPECT_EQ(list(), nullptr);
    EXPECT_FALSE(frame::ProgramEnded());
    ASSERT_NE(gDB, nullptr);
    EXPECT_TRUE(gDB->isOpen());
}

}  // namespace
