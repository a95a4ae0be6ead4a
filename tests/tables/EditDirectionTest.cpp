/*
 * Checks moving a job's vectors to another direction through the modal dialog, and the locking of
 * run numbers from the setup window. The direction tests add rows, start the program with modal
 * loops allowed, and call moveFromMenu(), which answers the dialog from inside its own event loop.
 * They then compare the database with the global direction, the menu marks and the open window.
 * The forecast test sets the program's global state by hand and puts it back at the end.
 */
#include <QCheckBox>
#include <QMenu>
#include <QTimer>

#include "TablesFixture.h"
#include "frame/Commands.h"
#include "frame/frmSetup.h"
#include "tables/frmEditDirection.h"

namespace {

using Kind = forms::ScriptedInteraction::Kind;

class EditDirectionTest : public TablesFixture {
protected:
    void startWithModalLoops() {
        allowModalLoops();
        start();
    }

    // Chooses `direction` (0: none) in the dialog that Edit > "Изменить направление"
    // opens and presses OK, or Cancel when `ok` is false. Returns whether it opened.
    bool moveFromMenu(int direction, bool ok = true) {
        bool opened = false;
        // The timer is set before the command because trigger() does not return while the dialog
        // is open; it fires inside the dialog's loop. If no dialog opens, it fires in
        // processEvents() below, finds no modal widget and leaves `opened` false. Either way it
        // must run before this method returns, as it refers to local variables.
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<frmEditDirection*>(QApplication::activeModalWidget());
            if (!d) return;
            opened = true;
            for (int i = 1; i <= 6; ++i) EXPECT_FALSE(d->optDirection[i]->isChecked());
            EXPECT_FALSE(d->cmdOK->isEnabled()) << "nothing chosen yet";
            // The click lands near the left edge, on the indicator: the middle of a wide button
            // can lie outside the part that takes clicks.
            if (direction) QTest::mouseClick(d->optDirection[direction], Qt::LeftButton, {},
                                             QPoint(5, d->optDirection[direction]->height() / 2));
            // With nothing chosen OK is disabled and clicking it would do nothing, so Cancel is
            // pressed instead; otherwise the modal loop would never end.
            if (ok && d->cmdOK->isEnabled())
                d->cmdOK->click();
            else
                d->cmdCancel->click();
        });
        main_->mnuEditDirection->trigger();
        QApplication::processEvents();
        return opened;
    }

    int vectors(int key, int direction) {
        return scalar("SELECT count(*) FROM Vectors WHERE Key=? AND Direction=?", {key, direction})
            .toInt();
    }
};

TEST_F(EditDirectionTest, MovesOnlyTheOpenJobsVectorsOfTheCurrentDirection) {
    const int other = addJob("Другая");
    for (int n = 1; n <= 4; ++n) addRow(kVectors, n, n);
    addRow(kVectors, 7, 7.0, 3);          // already in the target direction
    addRow(kVectors, 1, 1.0, 2);          // another direction of the job
    addRow(kVectors, 1, 1.0, 1, other);   // another job
    addRow(kSpeed, 1, 1.0, 1);            // velocities stay
    startWithModalLoops();
    tables::TableWindow* w = open(kVectors);

    ASSERT_TRUE(moveFromMenu(3));
    EXPECT_EQ(vectors(key_, 1), 0);
    // Runs 1 to 4 join run 7, which was there already: five in all. The rows of direction 2 and of
    // the other job keep their counts.
    EXPECT_EQ(vectors(key_, 3), 5);
    EXPECT_EQ(vectors(key_, 2), 1);
    EXPECT_EQ(vectors(other, 1), 1);
    EXPECT_EQ(scalar("SELECT count(*) FROM Speed WHERE Key=? AND Direction=1", {key_}).toInt(), 1);
    EXPECT_EQ(scalar("SELECT group_concat(N) FROM (SELECT N FROM Vectors WHERE Key=? AND "
                     "Direction=3 ORDER BY N)",
                     {key_})
                  .toString(),
              "1,2,3,4,7");
    // The program follows the vectors: the current direction, the menu mark and the open window
    // all switch to 3.
    EXPECT_EQ(gDirection, 3);
    EXPECT_TRUE(main_->mnuViewDirect[3]->isChecked());
    EXPECT_EQ(w->ShownDirection(), 3);
    EXPECT_EQ(w->dbGrid->RecordCount(), 5);
}

TEST_F(EditDirectionTest, NothingChosenOrCancelWritesNothing) {
    addRow(kVectors, 1, 1.0);
    startWithModalLoops();
    ASSERT_TRUE(moveFromMenu(0));
    ASSERT_TRUE(moveFromMenu(4, false));
    EXPECT_EQ(vectors(key_, 1), 1);
    EXPECT_EQ(gDirection, 1);
    // Called directly, without the dialog, to try the values just outside the range 1 to 6.
    EXPECT_FALSE(frmEditDirection::MoveVectors(0));
    EXPECT_FALSE(frmEditDirection::MoveVectors(7));
    EXPECT_EQ(vectors(key_, 1), 1);
}

TEST_F(EditDirectionTest, WithoutVectorsItSaysSoAndOpensNothing) {
    // The job does have vectors, but in direction 2, while the current direction is 1: only the
    // current one counts.
    addRow(kVectors, 1, 1.0, 2);
    startWithModalLoops();
    EXPECT_FALSE(moveFromMenu(3));
    ASSERT_EQ(messages().size(), 1);
    EXPECT_EQ(messages()[0].text, "Нет данных");
    EXPECT_EQ(messages()[0].title, "Изменение направления");
    EXPECT_EQ(vectors(key_, 2), 1);
}

TEST_F(EditDirectionTest, NoDirectionChangesWhileTheForecastRuns) {
    addRow(kVectors, 1, 1.0);
    startWithModalLoops();
    // The forecast's scratch row, written once the program runs (a start clears them).
    addRow(kVectors, 1, 8.0, 1, 0);
    // Puts the program in the state of a running forecast without opening its window: the open key
    // becomes 0 and the job's own key waits in gSavedKey.
    gSavedKey = gKey;
    gKey = 0;
    gViewGruzLoaded = true;
    frame::EnableDirectionCommands(false);
    EXPECT_FALSE(main_->mnuEditDirection->isEnabled());
    EXPECT_FALSE(main_->mnuViewDirection->menuAction()->isEnabled());
    EXPECT_FALSE(main_->Button("Direction")->isEnabled());

    // Whatever still reaches the handlers does nothing.
    main_->mnuViewDirect_Click(4);
    main_->Button("DirectO")->trigger();
    EXPECT_FALSE(moveFromMenu(3));
    // A direct call passes by the disabled menu command, so here the function itself has to
    // refuse.
    EXPECT_FALSE(frmEditDirection::MoveVectors(3));
    EXPECT_EQ(gDirection, 1);
    EXPECT_TRUE(main_->mnuViewDirect[1]->isChecked());
    EXPECT_FALSE(main_->mnuViewDirect[4]->isChecked());
    // Both the scratch row under key 0 and the job's own row must still be in direction 1.
    EXPECT_EQ(vectors(0, 1), 1);
    EXPECT_EQ(vectors(key_, 1), 1);
    EXPECT_TRUE(messages().isEmpty());

    // These globals outlive the test, so they are restored; the direction change that follows
    // shows that the commands work again.
    gKey = gSavedKey;
    gViewGruzLoaded = false;
    frame::EnableDirectionCommands(true);
    EXPECT_TRUE(main_->mnuEditDirection->isEnabled());
    main_->mnuViewDirect[4]->trigger();
    EXPECT_EQ(gDirection, 4);
}

using SetupTablesTest = TablesFixture;

TEST_F(SetupTablesTest, AutomaticNumberingLocksTheOpenTablesAtOnce) {
    start();
    for (const TableCase& c : kAllTables) open(c);
    // Set before the setup window is built, so that its box starts checked. The first click then
    // unlocks the run number column in each open table and the second locks it again, with no
    // table reopened.
    gAutoN = true;
    auto* s = new frmSetup(main_);
    s->show();
    ASSERT_TRUE(s->chkSet[0]->isChecked());
    s->chkSet[0]->click();
    for (const TableCase& c : kAllTables)
        EXPECT_FALSE(window(c)->dbGrid->Columns()[0].Locked()) << c.window;
    s->chkSet[0]->click();
    for (const TableCase& c : kAllTables)
        EXPECT_TRUE(window(c)->dbGrid->Columns()[0].Locked()) << c.window;
    s->close();
}

}  // namespace
