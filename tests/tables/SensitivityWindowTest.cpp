/*
 * Drives the sensitivity table window from the main menu in its two views, the main one for the
 * open job and the extended one across jobs, together with the hand-entry form reached from them.
 * A test puts its rows into the database, calls start() and then openView(), and compares the
 * grid, its recordset and the Chuv table with what it expects. Answers to questions are queued
 * before the action that asks, because the question is met inside that action. messages() keeps
 * growing during a test, so its sizes are running totals. Globals such as gKey and gFilterStancia
 * steer InitGrid(), so tests set them just before calling it.
 */
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>

#include "../frame/JobListSupport.h"
#include "TablesFixture.h"
#include "forms/MsgBox.h"
#include "frame/frmOpis.h"
#include "tables/frmEditDataChuv.h"
#include "tables/frmTableChuv.h"
#include "tables/frmViewGruz.h"

namespace {

const TableCase kChuvMain{"mnuViewTableChuvSpec", "frmTableChuv", "Chuv", "A1", true};

// The helpers fill the columns a test does not care about with fixed values, so each test names
// only the plane, amplitude, direction or date it checks. SensitivityViewSwitch derives from this
// class to reuse them with parameters.
class SensitivityWindowTest : public TablesFixture {
protected:
    void SetUp() override {
        TablesFixture::SetUp();
        allowModalLoops();
    }

    // A job with its own names; returns its key.
    int job(const QString& station, const QString& date, const QString& remark = "Работа") {
        // Works through a connection of its own, opened and closed here, so it can run before
        // start(). The tests call it there, and the window then finds the jobs when it first
        // opens.
        auto db = dao::Database::Open(dir_.dbPath());
        db->Execute("INSERT INTO Stancia (Name) VALUES (?)", {station});
        // The highest Code is the station just inserted. The three lookups after it simply borrow
        // the last row present in Men, Agregat and Type.
        const int st = db->Scalar("SELECT max(Code) FROM Stancia").toInt();
        const int men = db->Scalar("SELECT max(Code) FROM Men").toInt();
        const int ag = db->Scalar("SELECT max(Code) FROM Agregat").toInt();
        const int ty = db->Scalar("SELECT max(Code) FROM Type").toInt();
        // Only Name1 is given, built from the first three letters of the station: "Кольская АЭС"
        // yields "Кол-1". Tests recognise a job by this name in the grid captions.
        db->Execute("INSERT INTO Config (Remark, Men, Stancia, Agregat, Type, Date, Name1) "
                    "VALUES (?,?,?,?,?,?,?)",
                    {remark, men, st, ag, ty, date, station.left(3) + "-1"});
        const int key = db->Scalar("SELECT max(Key) FROM Config").toInt();
        db->Close();
        return key;
    }
    // Inserts one set directly, past the grid and its checks. N is fixed at 1 and F1 at 5. Passing
    // "Расчет" as the status makes a row that counts as computed, and the direction is stored
    // unchecked, so a test can also use a code that has no name.
    void hand(int key, const QString& plane, double a1, int direction = 1,
              const QString& status = "Ручной ввод") {
        prepare("INSERT INTO Chuv (N, P, A1, F1, Status, Direction, Key) VALUES (1, ?, ?, 5, ?, ?, ?)",
                {plane, a1, status, direction, key});
    }
    // Returns whichever frmTableChuv exists after the action has run. Switching views keeps the
    // same window, so a pointer from an earlier call stays good while that window is open.
    frmTableChuv* openView(const char* action) {
        main_->findChild<QAction*>(action)->trigger();
        QApplication::processEvents();
        return forms::existing<frmTableChuv>();
    }
    static QStringList column(frmTableChuv* w, const char* field) {
        QStringList out;
        // Walks a clone, which has its own position. Moving the window's recordset itself would
        // change the current row, and with it the captions that follow that row.
        auto rs = w->datData->Recordset()->Clone();
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) out << rs->Value(field).toString();
        return out;
    }
};

TEST_F(SensitivityWindowTest, MainViewProtectsComputedRowsAndStampsHandRows) {
    // Two runs with amplitudes 10 and 20, and one weight placed in run 2, are the input for
    // exactly one computed row. The test then has row 0 as computed and row 1 as the line for a
    // new row.
    for (int n : {1, 2}) prepare("INSERT INTO Vectors (N, A1, F1, Direction, Key) VALUES (?, ?, 0, 1, ?)", {n, 10.0 * n, key_});
    prepare("INSERT INTO Gruz (N, P, Massa, F, Prim, Key) VALUES (2, 'П1', 100, 0, '-', ?)", {key_});
    start();
    frmTableChuv* w = openView("mnuViewTableChuvSpec");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Таблица чувствительностей (Основная)");
    forms::DataGrid* g = w->dbGrid;
    ASSERT_EQ(g->RecordCount(), 1) << "computed as the window opens";
    EXPECT_FALSE(main_->mnuFileFilter->isEnabled());

    // Both refusals must leave the stored row alone. The message count goes to 1 here and to 2
    // after the delete, and it must still be 2 at the end, which shows that the hand row was
    // accepted without a word.
    type(g, 0, 9, "7");
    ASSERT_EQ(messages().size(), 1);
    EXPECT_EQ(messages()[0].text, "Данную строку нельзя редактировать, так как она расчетная.");
    EXPECT_EQ(messages()[0].title, "Редактирование");
    EXPECT_EQ(messages()[0].flags, forms::vbExclamation);
    g->deleteRows({0});
    ASSERT_EQ(messages().size(), 2);
    EXPECT_EQ(messages()[1].text, "Данную строку нельзя удалить, так как она расчетная.");
    EXPECT_EQ(messages()[1].title, "Удаление");
    EXPECT_EQ(scalar("SELECT count(*) FROM Chuv WHERE Status='Расчет'").toInt(), 1);

    // A new row with the plane and one amplitude: a hand row of this job and direction.
    type(g, 1, 7, "Q");
    // Row 1 is one past the single computed row, so typing there starts a new record. Column 7 is
    // the plane and column 9 is A1.
    type(g, 1, 9, "x");
    pressEnter(g);
    EXPECT_EQ(scalar("SELECT count(*) FROM Chuv WHERE P='Q'").toInt(), 0)
        << "Enter goes on to the next cell";
    // Left for the row above, the new row is written.
    QTest::keyClick(editor(g), Qt::Key_Escape);
    // Escape gives up only the cell editor that Enter had opened; the plane and the amplitude
    // entered before it survive. Moving up leaves the row, and that is the step that writes it.
    QTest::keyClick(g, Qt::Key_Up);
    QApplication::processEvents();
    auto rs = gDB->OpenRecordset("SELECT * FROM Chuv WHERE P='Q'");
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->Value("Status").toString(), "Ручной ввод");
    EXPECT_EQ(rs->Value("Direction").toInt(), 1);
    EXPECT_EQ(rs->Value("Key").toInt(), key_);
    EXPECT_TRUE(dao::IsNull(rs->Value("N"))) << "no run number unless typed";
    EXPECT_EQ(rs->Value("A1").toDouble(), 0.0) << "letters become 0";
    EXPECT_EQ(messages().size(), 2);
}

TEST_F(SensitivityWindowTest, NothingIsTypedUnderTheForecastsScratchKey) {
    start();
    frmTableChuv* w = openView("mnuViewTableChuvSpec");
    // Sets up by hand the state of a running forecast: the real key is parked in gSavedKey, gKey
    // is 0 and the forecast window is flagged as loaded. InitGrid() has to be called again, since
    // it is what turns these globals into grid permissions.
    gSavedKey = gKey;
    gKey = 0;
    gViewGruzLoaded = true;
    w->InitGrid();
    // These are EXPECT and not ASSERT, so a failure still lets the test reach the lines that
    // restore the globals.
    EXPECT_FALSE(w->dbGrid->AllowAddNew());
    EXPECT_FALSE(w->dbGrid->AllowUpdate());
    gViewGruzLoaded = false;
    gKey = gSavedKey;
}

TEST_F(SensitivityWindowTest, ExtendedViewListsEveryJobFilteredAndSorted) {
    // The dates are deliberately out of insertion order. Oldest first gives c (January), a
    // (March), b (May), so the planes read А, Б, В although they were inserted as Б, В, А.
    const int a = job("Кольская 'АЭС'", "2026-03-01");
    const int b = job("Рязанская ГРЭС-2", "2026-05-01");
    const int c = job("Ёлкинская ТЭЦ", "2026-01-01", "Ручной ввод КБЧ");
    hand(a, "Б", 1);
    hand(b, "В", 2, 2, "Расчет");
    hand(c, "А", 3, 6);
    hand(b, "Г", 4, 9);  // a direction with no name: not in the view
    start();
    frmTableChuv* w = openView("mnuViewTableChuvAll");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Таблица чувствительностей (Расширенная)");
    EXPECT_TRUE(main_->mnuFileFilter->isEnabled());
    // Opened straight into this view (no order before): oldest date first.
    EXPECT_EQ(column(w, "P"), (QStringList{"А", "Б", "В"}));
    EXPECT_EQ(column(w, "Direction"), (QStringList{"Неопределенное", "Вертикальное", "Поперечное"}));
    // The point captions belong to the job of the current row. The first row is the January job,
    // hence "Ёлк-1", and MoveNext() brings the captions of the March job, "Кол-1".
    EXPECT_EQ(w->dbGrid->Columns().Find("A1")->Caption(), "Ёлк-1 (A)");
    EXPECT_EQ(w->dbGrid->Columns().Find("F1")->Caption(), "Ёлк-1 (Ф)");
    w->datData->MoveNext();
    EXPECT_EQ(w->dbGrid->Columns().Find("A1")->Caption(), "Кол-1 (A)");

    // Each click turns the previous order round; columns without a sort key change nothing.
    struct Click {
        int col;
        QStringList planes;
        const char* order;
    };
    // The clicks build on each other, so their order matters. There is one direction for the whole
    // view, not one per column: date ascending becomes plane descending, then plane ascending.
    // Columns 8 and 12 leave that standing, so the click on column 1 turns it round and starts the
    // stations at descending.
    const Click clicks[] = {{7, {"В", "Б", "А"}, "ORDER BY Chuv.P Desc"},
                            {7, {"А", "Б", "В"}, "ORDER BY Chuv.P"},
                            {8, {"А", "Б", "В"}, "ORDER BY Chuv.P"},
                            {12, {"А", "Б", "В"}, "ORDER BY Chuv.P"},
                            {1, {"В", "Б", "А"}, "ORDER BY Stancia Desc"}};
    for (const Click& k : clicks) {
        w->dbGrid_HeadClick(k.col);
        EXPECT_EQ(column(w, "P"), k.planes) << k.col;
        EXPECT_TRUE(w->datData->RecordSource().endsWith(k.order)) << k.col;
    }
    // From the main view the extended one comes newest date first.
    openView("mnuViewTableChuvSpec");
    EXPECT_FALSE(main_->mnuFileFilter->isEnabled());
    openView("mnuViewTableChuvAll");
    EXPECT_EQ(column(w, "P"), (QStringList{"В", "Б", "А"}));

    // The filters are bound values; Cyrillic letters match in any case.
    struct Filter {
        const char* station;
        QStringList planes;
    };
    // The first two give the station in another case and end in a wildcard, the third has
    // apostrophes that would break a quoted SQL literal, and the last matches every station.
    // Ending on "*" also leaves the shared filter wide open.
    const Filter filters[] = {{"рязан*", {"В"}}, {"ЁЛКИН*", {"А"}}, {"Кольская 'АЭС'", {"Б"}}, {"*", {"А", "Б", "В"}}};
    for (const Filter& f : filters) {
        gFilterStancia = QString::fromUtf8(f.station);
        w->InitGrid();
        QStringList got = column(w, "P");
        // Sorted because this loop is about which rows pass the filter, not about the order the
        // earlier clicks left behind.
        got.sort();
        EXPECT_EQ(got, f.planes) << f.station;
        EXPECT_EQ(w->datData->Source().params.at(0).toString(), QString::fromUtf8(f.station));
        // The typed text may appear among the parameters only. For the "*" filter this also means
        // that the SQL can hold no asterisk at all, so its columns have to be listed by name.
        EXPECT_FALSE(w->datData->Source().sql.contains(QString::fromUtf8(f.station)));
    }
}

TEST_F(SensitivityWindowTest, ExtendedViewDeletesExactlyTheRowShown) {
    const int a = job("Кольская АЭС", "2026-03-01");
    // The two hand rows are equal in every column, so only the rowid tells them apart. A delete
    // that matched on values would take both, and the count would fall from 3 to 1.
    hand(a, "Б", 1);
    hand(a, "Б", 1);
    hand(a, "Б", 2, 1, "Расчет");
    start();
    frmTableChuv* w = openView("mnuViewTableChuvAll");
    // All three planes are "Б", so the sort direction decides nothing here and the rows stay in
    // stored order: the hand rows at positions 0 and 1, the computed one at 2.
    w->dbGrid_HeadClick(7);  // plane, ascending; equal planes keep the stored order
    // The larger rowid among the hand rows is the one inserted second. The ASSERT below ties it to
    // position 1 through the ChuvRow column before anything is deleted.
    const qint64 second = gDB->Scalar("SELECT max(rowid) FROM Chuv WHERE Status='Ручной ввод'").toLongLong();
    w->datData->setPosition(1);
    ASSERT_EQ(w->datData->Recordset()->Value("ChuvRow").toLongLong(), second);

    user_->answerMessage(forms::vbNo);
    w->DeleteData();
    EXPECT_EQ(scalar("SELECT count(*) FROM Chuv").toInt(), 3);
    ASSERT_EQ(messages().size(), 1);
    EXPECT_EQ(messages()[0].title, "Удаление");
    EXPECT_EQ(messages()[0].flags, forms::vbYesNo | forms::vbQuestion);

    // The position is set again so that the second attempt starts from the same row, whatever the
    // refused one did to the cursor.
    w->datData->setPosition(1);
    user_->answerMessage(forms::vbYes);
    w->DeleteData();
    EXPECT_EQ(scalar("SELECT count(*) FROM Chuv WHERE rowid=?", {second}).toInt(), 0);
    EXPECT_EQ(scalar("SELECT count(*) FROM Chuv").toInt(), 2);
    EXPECT_EQ(w->dbGrid->RecordCount(), 2);
}

// The point captions follow the current row's job; a click that brings longer names must
// not move the rows, so a right-click on the same spot acts on the row under the pointer,
// and the question says which set goes.
TEST_F(SensitivityWindowTest, ARightClickDeletesTheRowUnderThePointer) {
    const int a = job("Кольская АЭС", "2026-01-01");
    const int b = job("Рязанская ГРЭС", "2026-02-01", "Балансировка после ремонта");
    const int c = job("Ёлкинская ТЭЦ", "2026-03-01");
    // Every point of job b gets a name far longer than "Кол-1". Making its row current therefore
    // changes all the captions at once, which is the moment when the header could grow and push
    // the rows down.
    for (int i = 1; i <= 8; ++i)
        prepare(QString("UPDATE Config SET Name%1='Подшипник генератора передний %1' WHERE Key=?")
                    .arg(i),
                {b});
    hand(a, "А", 1);
    hand(b, "Б", 2);
    hand(c, "В", 3);
    start();
    frmTableChuv* w = openView("mnuViewTableChuvAll");
    ASSERT_NE(w, nullptr);
    forms::DataGrid* g = w->dbGrid;
    g->window()->resize(1024, 600);
    g->resize(1000, 400);
    // Widths as a saved layout restores them: the long names need two lines there.
    for (int i = 1; i <= 8; ++i) {
        g->Columns().Find(QString("A%1").arg(i))->setWidth(1500);
        g->Columns().Find(QString("F%1").arg(i))->setWidth(1500);
    }
    settle();
    ASSERT_EQ(column(w, "P"), (QStringList{"А", "Б", "В"}));
    // Measured while the first row is current and the captions are short. The left click below
    // must leave this height as it is, even though the long names appear then.
    const int header = g->horizontalHeader()->height();
    const int planeCol = g->Columns().Find("P")->ColIndex();

    struct Click {
        int row;         // the row clicked
        bool leftFirst;  // a left click on the spot before the right one
        QString plane;   // the set that goes
    };
    // Both clicks aim at row 1. Deleting "Б" moves "В" up into its place, so the second round
    // meets another set on the same spot, this time without a left click to select it first.
    const Click clicks[] = {{1, true, "Б"}, {1, false, "В"}};
    for (const Click& k : clicks) {
        SCOPED_TRACE(k.plane.toStdString());
        // Computed once and used for both buttons. Were the rows to shift after the left click,
        // the right click would land on a different row and the check of Row() would catch it.
        const QPoint spot = g->visualRect(g->model()->index(k.row, planeCol)).center();
        if (k.leftFirst) {
            QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, spot);
            settle();
            EXPECT_EQ(g->horizontalHeader()->height(), header) << "the rows stay where they were";
        }
        QTest::mouseClick(g->viewport(), Qt::RightButton, {}, spot);
        settle();
        ASSERT_EQ(g->Row(), k.row);
        user_->answerMessage(forms::vbYes);
        ASSERT_TRUE(main_->mnuTCDel->isEnabled());
        main_->mnuTCDel->trigger();
        // Triggering an action from code does not close the popup it belongs to, so the menu is
        // closed by hand. Left open, it would take the mouse click of the next round.
        main_->mnuTC->close();
        settle();
        ASSERT_FALSE(messages().isEmpty());
        EXPECT_TRUE(messages().last().text.contains("плоскость «" + k.plane + "»"))
            << messages().last().text.toStdString();
        EXPECT_EQ(scalar("SELECT count(*) FROM Chuv WHERE P=?", {k.plane}).toInt(), 0);
    }
    EXPECT_EQ(column(w, "P"), (QStringList{"А"}));
    EXPECT_TRUE(messages().first().text.contains("Балансировка после ремонта"));

    // Shown again (a filter, another job), the narrow layout gives way to what the rows
    // need: the longest point name on the header's two lines, the whole description.
    hand(b, "Б", 2);
    // Job b has lost its set to the first click, so it was given one again above; otherwise no
    // long name would be among the rows. InitGrid() lays the columns out anew and replaces the
    // widths of 1500 set earlier.
    w->InitGrid();
    settle();
    QFont bold = g->horizontalHeader()->font();
    bold.setBold(true);
    const QFontMetrics captions(bold);
    // On two lines the caption breaks into "Подшипник генератора" and "передний 1 (A)". The column
    // has to be wider than the longer half, measured in bold so that the bound also holds for a
    // bold header.
    const int name = std::max(captions.horizontalAdvance("Подшипник генератора"),
                              captions.horizontalAdvance("передний 1 (A)"));
    EXPECT_GT(g->columnWidth(g->Columns().Find("A1")->ColIndex()), name);
    EXPECT_GT(g->columnWidth(g->Columns().Find("Remark")->ColIndex()),
              g->fontMetrics().horizontalAdvance("Балансировка после ремонта"));
}

TEST_F(SensitivityWindowTest, AHandEnteredSetRoundTripsThroughTheExtendedView) {
    const int a = job("Кольская АЭС", "2026-03-01");
    hand(a, "Б", 12.5, 2);
    start();
    frmTableChuv* w = openView("mnuViewTableChuvAll");
    ASSERT_EQ(w->dbGrid->RecordCount(), 1);
    // The edit command works on the current row, here the only one. The form shows 12.5 with a
    // decimal comma and takes the point name from the job of that row.
    main_->mnuTCEdit->trigger();
    QApplication::processEvents();
    frmEditDataChuv* e = forms::existing<frmEditDataChuv>();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->txtPloskost->text(), "Б");
    EXPECT_EQ(e->cmbDirection->currentText(), "Поперечное");
    EXPECT_EQ(e->txtA[1]->text(), "12,5");
    EXPECT_EQ(e->txtPodsch[1]->text(), "Кол-1");
    EXPECT_TRUE(e->lblInfo->text().contains("Станция: Кольская АЭС"));

    // Silent checks: the focus goes to the first field at fault, nothing is written.
    e->txtA[3]->setText("x");
    e->txtA[4]->setText("y");
    e->show();
    // A widget gets the keyboard focus only in an active window, so the form is shown and
    // activated before the button is pressed.
    QApplication::setActiveWindow(e);
    e->cmdRecord_Click();
    EXPECT_TRUE(e->txtA[3]->hasFocus() || QApplication::focusWidget() == e->txtA[3]);
    EXPECT_EQ(scalar("SELECT count(*) FROM Chuv").toInt(), 1);

    e->txtA[3]->setText("3,5");
    e->txtA[4]->setText("0");
    // No direction chosen: a set nobody would find, so nothing is written.
    e->cmbDirection->setCurrentIndex(-1);
    e->cmdRecord_Click();
    EXPECT_EQ(scalar("SELECT count(*) FROM Chuv").toInt(), 1);
    // Index 1 is "Поперечное" and is stored as Direction 2, one more than its place in the list.
    // The check on the saved row below relies on this.
    e->cmbDirection->setCurrentIndex(1);
    e->txtF[2]->setText("400");
    e->txtPloskost->setText("Новая");
    e->cmdRecord_Click();
    ASSERT_EQ(messages().size(), 1);
    EXPECT_EQ(messages()[0].text, "Данные благополучно записаны.");
    EXPECT_EQ(messages()[0].title, "Ручной ввод");
    // After a successful write the button is off and the captions fall back to their defaults, so
    // pressing it twice cannot store the set twice.
    EXPECT_FALSE(e->cmdRecord->isEnabled());
    EXPECT_EQ(e->txtPodsch[1]->text(), "Подш. №1");

    // The join finds a row only if the new set has a job record of its own. That record carries
    // the fixed remark for manual entry and the point name copied from the source job, and its key
    // has to differ from the key of the source.
    auto rs = gDB->OpenRecordset(
        "SELECT Chuv.*, Config.Remark, Config.Name1 FROM Chuv INNER JOIN Config ON Chuv.Key=Config.Key "
        "WHERE P='Новая'");
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(rs->Value("Remark").toString(), "Ручной ввод КБЧ");
    EXPECT_EQ(rs->Value("Name1").toString(), "Кол-1");
    EXPECT_EQ(rs->Value("N").toInt(), 1);
    EXPECT_EQ(rs->Value("Status").toString(), "Ручной ввод");
    EXPECT_EQ(rs->Value("Direction").toInt(), 2);
    EXPECT_EQ(rs->Value("A1").toDouble(), 12.5);
    EXPECT_EQ(rs->Value("A3").toDouble(), 3.5);
    EXPECT_EQ(rs->Value("F2").toInt(), 400);
    EXPECT_NE(rs->Value("Key").toInt(), a);
    EXPECT_EQ(scalar("SELECT count(*) FROM Chuv WHERE Key=? AND P='Б'", {a}).toInt(), 1) << "source untouched";
    // No InitGrid() is called here: the write itself has to refresh the open view from 1 row to 2.
    EXPECT_EQ(w->dbGrid->RecordCount(), 2) << "the open view shows the new set";
    e->close();
}

TEST_F(SensitivityWindowTest, AddingAsksForTheDescriptionFirst) {
    start();
    // Has to exist before the menu item is triggered, because the description dialog runs inside
    // that call and the test gets control back only after it closes. The station is typed as free
    // text, since it is not in the list yet.
    OnDialog<frmOpis> opis([](frmOpis& d) {
        d.txtRem->setText("С другого агрегата");
        d.dbcStancia->setEditText("Новая станция");
        QTest::mouseClick(d.cmdOK, Qt::LeftButton);
    });
    main_->mnuServisEditDataChuv->trigger();
    QApplication::processEvents();
    EXPECT_EQ(opis.times(), 1);
    frmEditDataChuv* e = forms::existing<frmEditDataChuv>();
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->lblInfo->text().contains("Станция: Новая станция"));
    EXPECT_TRUE(e->lblInfo->text().contains("Описание: С другого агрегата"));
    EXPECT_EQ(gRemark, "Таблицы") << "the open job's header is put back";
    // Only the plane is typed. A set with no amplitudes is still written, and it gets Direction 1
    // although the test chose none.
    e->txtPloskost->setText("П");
    e->cmdRecord_Click();
    EXPECT_EQ(scalar("SELECT count(*) FROM Stancia WHERE Name='Новая станция'").toInt(), 1);
    EXPECT_EQ(scalar("SELECT count(*) FROM Chuv WHERE Status='Ручной ввод' AND Direction=1").toInt(), 1);
    e->close();
}

// Where the cursor stands when the view is switched over, and how it got there.
struct SwitchCase {
    const char* name;
    bool rows;      // the job has a hand row
    bool forecast;  // the balancing forecast runs
    // Runs once the main view is open and just before the first switch, so whatever it leaves
    // behind, even an open editor, is what the switch has to cope with.
    std::function<void(forms::DataGrid*)> place;
};

// Lets the test framework print a case by its name; a struct holding a std::function has no
// readable form of its own.
std::ostream& operator<<(std::ostream& os, const SwitchCase& c) { return os << c.name; }

// The row index RecordCount() is one past the last record, which is the line for a new row. The
// key opens an editor and nothing closes it. Column 6 is shown in the main view only, so the
// switch hides the very cell being typed in.
void typeOnNewRowLine(forms::DataGrid* g) {
    g->setCurrentCell(g->RecordCount(), 6);
    QTest::keyClick(g, '5');
}

// With no rows, index 0 is already the new row line, so "WithoutRows" uses the same place as
// RecordCount() would give. The forecast case needs a hand row to stand on as well as the running
// forecast.
const SwitchCase kSwitches[] = {
    {"OnARow", true, false, [](forms::DataGrid* g) { g->setCurrentCell(0, 9); }},
    {"OnTheNewRowLine", true, false,
     [](forms::DataGrid* g) { g->setCurrentCell(g->RecordCount(), 6); }},
    {"InARowBeingTyped", true, false, typeOnNewRowLine},
    {"InARowTypedAndWrittenWithEnter", true, false,
     [](forms::DataGrid* g) {
         typeOnNewRowLine(g);
         QWidget* e = g->indexWidget(g->currentIndex());
         // Enter goes to the cell's editor if one is open and otherwise to the grid, so the step
         // works either way.
         QTest::keyClick(e ? e : g, Qt::Key_Return);
     }},
    {"WithoutRows", false, false, [](forms::DataGrid* g) { g->setCurrentCell(0, 6); }},
    {"DuringTheForecast", true, true, [](forms::DataGrid* g) { g->setCurrentCell(0, 9); }},
};

class SensitivityViewSwitch : public SensitivityWindowTest,
                              public ::testing::WithParamInterface<SwitchCase> {
protected:
    // As the menu runs it: from the event loop, where a failure would reach the program's
    // failure handler.
    void choose(QAction* item) {
        // This only posts the trigger. It runs while settle() processes events, so a caller may
        // check the result as soon as choose() returns.
        QMetaObject::invokeMethod(item, "trigger", Qt::QueuedConnection);
        settle();
    }
};

TEST_P(SensitivityViewSwitch, RebuildsTheViewAndItsCaptionAndTheProgramGoesOn) {
    const SwitchCase& c = GetParam();
    for (int n : {1, 2})
        prepare("INSERT INTO Vectors (N, A1, F1, Direction, Key) VALUES (?, ?, 0, 1, ?)",
                {n, 10.0 * n, key_});
    // The weight is inserted only for the forecast case. In the other cases the two runs have no
    // weight between them, so the hand row is the one set the test supplies.
    if (c.forecast)
        prepare("INSERT INTO Gruz (N, P, Massa, F, Prim, Key) VALUES (2, 'П1', 100, 0, '-', ?)",
                {key_});
    if (c.rows) hand(key_, "Р", 3.5);
    start();
    if (c.forecast) {
        main_->findChild<QAction*>("mnuViewPrognoz")->trigger();
        settle();
        ASSERT_TRUE(ForecastRunning());
    }
    frmTableChuv* w = openView("mnuViewTableChuvSpec");
    ASSERT_NE(w, nullptr);
    c.place(w->dbGrid);
    settle();

    choose(main_->mnuViewTableChuvAll);
    EXPECT_FALSE(frame::ProgramEnded());
    EXPECT_TRUE(messages().isEmpty())
        << (messages().isEmpty() ? std::string() : messages()[0].text.toStdString());
    // The window is rebuilt in place and not replaced, so w and its grid stay valid for the rest
    // of the test.
    ASSERT_EQ(forms::existing<frmTableChuv>(), w);
    EXPECT_EQ(w->windowTitle(), "Таблица чувствительностей (Расширенная)");
    ASSERT_NE(w->datData->Recordset(), nullptr);
    // Name1 comes from Config and is selected by the extended view only, so its presence tells
    // which query is behind the grid. Columns 0 and 6 swap visibility in the same way, and the
    // return to the main view checks all of this in reverse.
    EXPECT_TRUE(w->datData->Recordset()->HasField("Name1")) << "the rows of the extended view";
    EXPECT_TRUE(w->dbGrid->Columns()[0].Visible()) << "Дата";
    EXPECT_FALSE(w->dbGrid->Columns()[6].Visible()) << "№ режима";
    EXPECT_FALSE(w->dbGrid->AllowAddNew());

    choose(main_->mnuViewTableChuvSpec);
    EXPECT_FALSE(frame::ProgramEnded());
    EXPECT_TRUE(messages().isEmpty())
        << (messages().isEmpty() ? std::string() : messages()[0].text.toStdString());
    EXPECT_EQ(w->windowTitle(), "Таблица чувствительностей (Основная)");
    EXPECT_FALSE(w->datData->Recordset()->HasField("Name1"));
    EXPECT_FALSE(w->dbGrid->Columns()[0].Visible());
    EXPECT_TRUE(w->dbGrid->Columns()[6].Visible());
    if (c.forecast) {
        EXPECT_TRUE(ForecastRunning()) << "the forecast goes on";
    }
}

// The framework accepts only letters, digits and underscores in these names, so a new case must be
// named without blanks.
INSTANTIATE_TEST_SUITE_P(Positions, SensitivityViewSwitch, ::testing::ValuesIn(kSwitches),
                         [](const auto& info) { return std::string(info.param.name); });

// An amplitude is stored as a Single and a phase as a Long: a value beyond them is
// refused by its field, as the grid refuses it, and nothing is written.
TEST_F(SensitivityWindowTest, ManualEntryRefusesValuesBeyondTheirFields) {
    const int a = job("Кольская АЭС", "2026-03-01");
    hand(a, "Б", 12.5, 2);
    start();
    openView("mnuViewTableChuvAll");
    struct Case {
        int point;
        bool phase;
        const char* text;
    };
    // Each value lies beyond its type on a different side: a Single ends near 3.4e38, so 1e40 and
    // -3,5e38 are both too large in size, and a Long ends at 2147483647, below 3000000000.
    const Case cases[] = {{2, false, "1e40"}, {5, false, "-3,5e38"}, {3, true, "3000000000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        main_->mnuTCEdit->trigger();
        QApplication::processEvents();
        frmEditDataChuv* e = forms::existing<frmEditDataChuv>();
        ASSERT_NE(e, nullptr);
        QLineEdit* field = c.phase ? e->txtF[c.point] : e->txtA[c.point];
        field->setText(c.text);
        e->txtPloskost->setText("Новая");
        e->show();
        QApplication::setActiveWindow(e);
        // Messages pile up over the loop, so each round counts from where it began.
        const qsizetype before = messages().size();
        e->cmdRecord_Click();
        ASSERT_EQ(messages().size(), before + 1);
        const QString caption = e->txtPodsch[c.point]->text() + (c.phase ? " (Ф)" : " (A)");
        EXPECT_EQ(
            messages().last().text,
            QString("Поле «%1»: значение «%2» не подходит (Переполнение).").arg(caption, c.text));
        EXPECT_EQ(messages().last().title, "Ручной ввод");
        EXPECT_TRUE(field->hasFocus() || QApplication::focusWidget() == field);
        EXPECT_EQ(scalar("SELECT count(*) FROM Chuv").toInt(), 1) << "nothing written";
        // No job record may be left behind either. A set needs its own Config row, so a refusal
        // that came after creating it would leave an empty job.
        EXPECT_EQ(scalar("SELECT count(*) FROM Config WHERE Remark='Ручной ввод КБЧ'").toInt(), 0);
        e->close();
        settle();
    }
}

}  // namespace
