/*
 * Drives the weights and increments windows through menu actions and typed keys, then compares the
 * grids with the tables behind them. Each test puts its rows in the database first, calls start(),
 * opens a window and edits cells; leaving a row writes it and sets off the recalculation. Refusals
 * are read from the recorded messages, so their number matters as much as their text. The
 * fixture's key_ ties the rows to one job.
 */
#include <QLineEdit>

#include "TablesFixture.h"
#include "forms/MsgBox.h"
#include "tables/frmZakazPrirar.h"

namespace {

const TableCase kGruz{"mnuViewTableGruz", "frmTableGruz", "Gruz", "P", false};
const TableCase kPrirar{"mnuViewTablePrirarSmall", "frmTablePrirar", "Prirar", "A1", false};

class CalculationWindowsTest : public TablesFixture {
protected:
    // One amplitude fills both A1 and A2, and F2 is F1 plus 90, so two numbers make a complete
    // row. The direction defaults to 1, the one the tests start in.
    void addVectors(int n, double a, int f, int direction = 1) {
        prepare("INSERT INTO Vectors (N, A1, F1, A2, F2, Direction, Key) VALUES (?, ?, ?, ?, ?, ?, ?)",
                {n, a, f, a, f + 90, direction, key_});
    }
    void addWeight(int n, const QString& plane, int massa, int angle, const QString& note = "-") {
        prepare("INSERT INTO Gruz (N, P, Massa, F, Prim, Key) VALUES (?, ?, ?, ?, ?, ?)",
                {n, plane, massa, angle, note, key_});
    }
    // Counts only the sets marked as calculated for this job, so sets of another status in the
    // same table do not disturb the expected numbers.
    int computed() {
        return scalar("SELECT count(*) FROM Chuv WHERE Status='Расчет' AND Key=?", {key_}).toInt();
    }
    // The events are processed before returning, so work that the action queued is done when the
    // test looks at the result.
    void trigger(const char* action) {
        main_->findChild<QAction*>(action)->trigger();
        QApplication::processEvents();
    }
    // There is no ORDER BY: the pairs come in the order the table gives them, and the tests
    // compare whole lists, so a change in the order of writing shows up too.
    QList<std::pair<int, int>> prirarPairs() {
        QList<std::pair<int, int>> pairs;
        auto rs = gDB->OpenRecordset("SELECT N, M FROM Prirar");
        for (; !rs->Eof(); rs->MoveNext()) pairs.append({rs->Value("N").toInt(), rs->Value("M").toInt()});
        return pairs;
    }
};

struct RunNumberCase {
    const char* name;
    const char* typed;  // "" clears the cell
    const char* message;
};

void PrintTo(const RunNumberCase& c, std::ostream* os) { *os << c.name; }

class WeightRunNumber : public CalculationWindowsTest,
                        public ::testing::WithParamInterface<RunNumberCase> {};

TEST_P(WeightRunNumber, IsRefusedWithTheFirstFailingCheck) {
    const RunNumberCase& c = GetParam();
    // Runs 1 to 4 have vectors in the current direction and run 3 has the weight being edited. Run
    // 1 is thus refused for its number alone, not for lack of vectors.
    for (int n : {1, 2, 3, 4}) addVectors(n, n, 10 * n);
    addVectors(7, 7, 0, 2);  // in another direction only
    addWeight(3, "П1", 100, 0);
    start();
    forms::DataGrid* g = open(kGruz)->dbGrid;
    ASSERT_EQ(g->RecordCount(), 1);
    const QString typed = QString::fromUtf8(c.typed);
    if (typed.isEmpty()) {
        // Clearing needs a real edit: a digit is typed and erased, so that the commit meets an
        // empty text rather than an untouched cell.
        type(g, 0, 0, "5");
        QTest::keyClick(editor(g), Qt::Key_Backspace);
    } else {
        type(g, 0, 0, typed);
    }
    enter(g);
    ASSERT_EQ(messages().size(), 1);
    EXPECT_EQ(messages()[0].text, QString::fromUtf8(c.message));
    EXPECT_EQ(messages()[0].title, "Внимание");
    EXPECT_EQ(messages()[0].flags, forms::vbExclamation);
    // The refused row is still pending; it is dropped before the stored run number is read.
    g->cancelPendingRow();
    EXPECT_EQ(scalar("SELECT N FROM Gruz WHERE Key=?", {key_}).toInt(), 3) << "the row keeps its run";
}

// The cases follow the order of the checks: a whole number, above one, with vectors in this
// direction, without a weight yet. Zero has no vectors either but is reported as too small, and
// 99999999999 exceeds a 32-bit integer, so it fails as a number before any run is looked up.
const RunNumberCase kRunNumbers[] = {
    {"Letter", "x", "Значение должно быть номером режима."},
    {"Cleared", "", "Значение должно быть номером режима."},
    {"Fraction", "2,5", "Значение должно быть номером режима."},
    {"One", "1", "Значение должно быть больше единицы."},
    {"Zero", "0", "Значение должно быть больше единицы."},
    {"Negative", "-4", "Значение должно быть больше единицы."},
    {"OtherDirectionOnly", "7", "Для данного режима отсутствуют значения в таблице векторов!"},
    {"NoSuchRun", "99999999999", "Значение должно быть номером режима."},
    {"OwnRun", "3", "Для данного режима уже установлен груз."},
};

// The names become part of the test names, which may hold only ASCII letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Messages, WeightRunNumber, ::testing::ValuesIn(kRunNumbers),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CalculationWindowsTest, ARefusedRunNumberKeepsTheCursorAndNoWeightIsStoredWithoutOne) {
    for (int n : {1, 2, 3}) addVectors(n, n, 10 * n);
    start();
    forms::DataGrid* g = open(kGruz)->dbGrid;
    ASSERT_EQ(g->RecordCount(), 0);

    // Tab after a refused run number: the cursor stays in the cell, the text as typed.
    type(g, 0, 0, "1");
    QTest::keyClick(editor(g), Qt::Key_Tab);
    QApplication::processEvents();
    ASSERT_EQ(messages().size(), 1);
    EXPECT_EQ(messages()[0].text, "Значение должно быть больше единицы.");
    EXPECT_EQ(g->Col(), 0) << "the cursor did not move on to the plane";
    ASSERT_NE(editor(g), nullptr) << "the cell is still being edited";
    EXPECT_EQ(static_cast<QLineEdit*>(editor(g))->text(), "1");
    // What is typed next goes into the run number, and Escape abandons the edit.
    QTest::keyClicks(editor(g), "3");
    // Escape must drop the whole new row, not just the text: no row is pending afterwards and the
    // table stays empty.
    QTest::keyClick(editor(g), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(g->pendingRow(), -1);
    EXPECT_EQ(scalar("SELECT count(*) FROM Gruz WHERE Key=?", {key_}).toInt(), 0);

    // A row typed without any run number is not written.
    type(g, 0, 2, "500");
    enter(g);
    QApplication::processEvents();  // the cursor returns once the write is refused
    ASSERT_EQ(messages().size(), 2);
    EXPECT_EQ(messages()[1].text, "Значение должно быть номером режима.");
    EXPECT_EQ(scalar("SELECT count(*) FROM Gruz WHERE Key=?", {key_}).toInt(), 0);
    EXPECT_EQ(g->pendingRow(), 0) << "the typed cells wait for a run number";
    EXPECT_EQ(g->Col(), 0);
    type(g, 0, 0, "3");
    enter(g);
    // No third message: the run number completes the waiting row, and the mass typed earlier is
    // stored with it.
    EXPECT_EQ(messages().size(), 2);
    EXPECT_EQ(scalar("SELECT N FROM Gruz WHERE Key=? AND Massa=500", {key_}).toInt(), 3);
}

TEST_F(CalculationWindowsTest, AWeightTypedWithItsDefaultsGivesCoefficientsAtOnce) {
    // The amplitudes and phases differ from run to run, so each weight has a change of vibration
    // to compute from.
    for (int n : {1, 2, 3}) addVectors(n, 10 * n, 15 * n);
    addWeight(3, "П2", 200, 0);
    addWeight(1, "П9", 50, 0, "Режим");  // the forecast's pseudo weight: never shown
    start();
    forms::DataGrid* g = open(kGruz)->dbGrid;
    ASSERT_EQ(g->RecordCount(), 1);
    EXPECT_EQ(computed(), 0) << "nothing computed before a write";

    type(g, 1, 2, "500");  // mass first, on the new-row line
    type(g, 1, 0, "2");
    enter(g);
    ASSERT_TRUE(messages().isEmpty()) << messages()[0].text.toStdString();
    auto rs = gDB->OpenRecordset("SELECT * FROM Gruz WHERE Key=? AND N=2 AND Prim<>'Режим'", {key_});
    ASSERT_EQ(rs->RecordCount(), 1);
    // Only the mass and the run were typed; the plane, the angle and the note come from the
    // defaults of a new row.
    EXPECT_EQ(rs->Value("P").toString(), "?");
    EXPECT_EQ(rs->Value("Massa").toInt(), 500);
    EXPECT_EQ(rs->Value("F").toInt(), 0);
    EXPECT_EQ(rs->Value("Prim").toString(), "-");
    EXPECT_EQ(computed(), 2) << "both weights give a set";

    // Deleting a weight takes its set away at once.
    const int rowOfThree = g->model()->index(0, 0).data().toInt() == 3 ? 0 : 1;
    // The row is found by its run number, since the place of the new row in the grid is not
    // assumed. With run 3 gone, the one set left must be that of run 2.
    g->deleteRows({rowOfThree});
    EXPECT_EQ(computed(), 1);
    EXPECT_EQ(scalar("SELECT N FROM Chuv WHERE Key=? AND Status='Расчет'", {key_}).toInt(), 2);
}

TEST_F(CalculationWindowsTest, IncrementsWindowFollowsTheCheckedVariant) {
    // Runs 1, 2 and 5 tell the variants apart: neighbours give 1-2 and 2-5, the extended variant
    // gives three rows, and the chosen one takes its pairs from Zakaz. The gap shows that a
    // neighbour is the next run present, not the next number.
    for (int n : {1, 2, 5}) addVectors(n, n, 20 * n);
    prepare("INSERT INTO Zakaz (N, M) VALUES (5, 1)");
    start();
    tables::TableWindow* w = open(kPrirar);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Таблица приращений (Основная)");
    EXPECT_EQ(w->dbGrid->Caption(), "Приращения");
    EXPECT_FALSE(w->dbGrid->AllowAddNew());
    EXPECT_FALSE(w->dbGrid->AllowUpdate());
    EXPECT_FALSE(w->dbGrid->AllowDelete());
    EXPECT_EQ(w->dbGrid->RecordCount(), 2);
    EXPECT_EQ(prirarPairs(), (QList<std::pair<int, int>>{{1, 2}, {2, 5}}));

    trigger("mnuViewTablePrirarLarge");
    EXPECT_EQ(w->windowTitle(), "Таблица приращений (Расширенная)");
    EXPECT_EQ(w->dbGrid->RecordCount(), 3);

    trigger("mnuViewTablePrirarZakaz");
    EXPECT_EQ(w->windowTitle(), "Таблица приращений (Выборочная)");
    // The chosen pair keeps its direction, from run 5 to run 1, though the other variants go from
    // the lower run to the higher.
    EXPECT_EQ(prirarPairs(), (QList<std::pair<int, int>>{{5, 1}}));
    frmZakazPrirar* pairs = forms::existing<frmZakazPrirar>();
    ASSERT_NE(pairs, nullptr);
    ASSERT_EQ(pairs->dbGrid->RecordCount(), 1);

    // A pair typed in the pairs window counts once the window closes, with the
    // variant checked at that moment.
    type(pairs->dbGrid, 1, 0, "1");
    type(pairs->dbGrid, 1, 1, "2");
    enter(pairs->dbGrid);
    pairs->close();
    settle();
    EXPECT_EQ(prirarPairs(), (QList<std::pair<int, int>>{{5, 1}, {1, 2}}));
    EXPECT_EQ(w->dbGrid->RecordCount(), 2);

    // A vectors edit recomputes the open increments table.
    tables::TableWindow* v = open(kVectors);
    // Index 3 is the new-row line below the three runs, so this adds a fourth run.
    type(v->dbGrid, 3, 1, "3");
    enter(v->dbGrid);
    EXPECT_EQ(w->dbGrid->RecordCount(), 2) << "still the chosen pairs";
    EXPECT_EQ(scalar("SELECT count(*) FROM Vectors WHERE Key=?", {key_}).toInt(), 4);
    trigger("mnuViewTablePrirarSmall");
    // Four runs have three neighbouring pairs, which shows that the added run is counted.
    EXPECT_EQ(w->dbGrid->RecordCount(), 3);
}

TEST_F(CalculationWindowsTest, IncrementsFollowTheDirection) {
    // Direction 1 has two runs and so one increment; direction 2 has a single run, which makes no
    // pair.
    addVectors(1, 1, 0);
    addVectors(2, 2, 0);
    addVectors(1, 1, 0, 2);
    start();
    tables::TableWindow* w = open(kPrirar);
    EXPECT_EQ(w->dbGrid->RecordCount(), 1);
    trigger("mnuViewDirect2");
    EXPECT_EQ(w->dbGrid->RecordCount(), 0);
}

}  // namespace
