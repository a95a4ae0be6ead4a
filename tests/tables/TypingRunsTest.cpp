// Runs typed one after another into a data table, as an engineer types them: the first
// two cells of a row, then Tab through the rest of it and past its last cell, or Enter.
// Every run lands in a row of its own, in order, and the run already there is left as
// it was; the cursor waits on the new-row line, in its first data column.

#include <numeric>

#include "TablesFixture.h"

namespace {

struct TypingCase {
    const char* name;
    const char* action;  // the View menu item that opens the window
    const char* window;
    const char* table;
    // The run already there, written with the job key bound to its one "?".
    const char* existing;
    // The fields of the first two data columns and what is typed into them, run by run.
    const char* first;
    const char* second;
    QStringList firsts;
    QStringList seconds;
};

std::ostream& operator<<(std::ostream& os, const TypingCase& c) { return os << c.name; }

const TypingCase kTyping[] = {
    {"Vectors",
     "mnuViewTableVectors",
     "frmTableVectors",
     "Vectors",
     "INSERT INTO Vectors (N, A1, F1, View, Direction, Key) VALUES (1, 7, 8, 1, 1, ?)",
     "A1",
     "F1",
     {"21", "31", "41"},
     {"22", "32", "42"}},
    {"Regimes",
     "mnuViewTableMode",
     "frmTableMode",
     "Mode",
     "INSERT INTO Mode (N, Param1, Param2, Key) VALUES (1, 7, 8, ?)",
     "Param1",
     "Param2",
     {"21", "31", "41"},
     {"22", "32", "42"}},
    {"Velocities",
     "mnuViewTableSpeed",
     "frmTableSpeed",
     "Speed",
     "INSERT INTO Speed (N, P1, P2, Direction, Key) VALUES (1, 7, 8, 1, ?)",
     "P1",
     "P2",
     {"21", "31", "41"},
     {"22", "32", "42"}},
    {"LowFrequencies",
     "mnuViewTableLowFreq",
     "frmTableLowFreq",
     "LowFreq",
     "INSERT INTO LowFreq (N, P1, P2, Direction, Key) VALUES (1, 7, 8, 1, ?)",
     "P1",
     "P2",
     {"21", "31", "41"},
     {"22", "32", "42"}},
    {"HighFrequencies",
     "mnuViewTableHighFreq",
     "frmTableHighFreq",
     "HighFreq",
     "INSERT INTO HighFreq (N, P1, P2, Direction, Key) VALUES (1, 7, 8, 1, ?)",
     "P1",
     "P2",
     {"21", "31", "41"},
     {"22", "32", "42"}},
    // A weight's run number is a run of the vectors without a weight of its own.
    {"Weights",
     "mnuViewTableGruz",
     "frmTableGruz",
     "Gruz",
     "INSERT INTO Gruz (N, P, Massa, F, Prim, Key) VALUES (2, '7', 100, 10, 'есть', ?)",
     "N",
     "P",
     {"3", "4", "5"},
     {"31", "41", "51"}},
    {"ManualSensitivities",
     "mnuViewTableChuvSpec",
     "frmTableChuv",
     "Chuv",
     "INSERT INTO Chuv (N, P, A1, Status, Direction, Key) VALUES (7, '8', 1, 'Ручной ввод', 1, ?)",
     "N",
     "P",
     {"21", "31", "41"},
     {"22", "32", "42"}},
};

enum class RowEnd { Tab, Enter };

class TypingFixture : public TablesFixture {
protected:
    // Runs in the vectors for the weights to stand on, in the first two directions.
    void vectorsForWeights(const TypingCase& c) {
        if (QString(c.table) == "Vectors") return;
        for (int direction = 1; direction <= 2; ++direction)
            for (int n = 1; n <= 5; ++n)
                prepare("INSERT INTO Vectors (N, A1, F1, View, Direction, Key) "
                        "VALUES (?, 5, 5, 1, ?, ?)",
                        {n, direction, key_});
    }
    forms::DataGrid* openGrid(const TypingCase& c) {
        QAction* a = main_->findChild<QAction*>(c.action);
        if (!a) return nullptr;
        a->trigger();
        QApplication::processEvents();
        QWidget* w = nullptr;
        for (const QPointer<QWidget>& f : forms::openForms())
            if (f && f->objectName() == c.window) w = f;
        return w ? w->findChild<forms::DataGrid*>("dbGrid") : nullptr;
    }
    // Shown columns after the second: Tab or Enter crosses each, then the row's end.
    static int columnsAfter(forms::DataGrid* g, int secondCol) {
        int after = 0;
        for (int col = secondCol + 1; col < g->Columns().Count(); ++col)
            if (g->Columns()[col].Visible()) ++after;
        return after;
    }

    // A key to whatever has it: the open editor, else the grid.
    static void key(forms::DataGrid* g, Qt::Key k) {
        QWidget* e = editor(g);
        QTest::keyClick(e ? e : g, k);
        QApplication::processEvents();
    }
    // Digits typed where the cursor is, as a user types them: never placed by the test.
    // Into the editor Tab left open, else to the grid, whose first key opens one.
    static void typeHere(forms::DataGrid* g, const QString& text) {
        if (QWidget* e = editor(g)) {
            QTest::keyClicks(e, text);
            return;
        }
        QTest::keyClick(g, text.at(0).toLatin1());
        if (QWidget* e = editor(g)) QTest::keyClicks(e, text.mid(1));
    }
    static int columnOf(forms::DataGrid* g, const char* field) {
        const forms::GridColumn* c = g->Columns().Find(field);
        return c ? c->ColIndex() : -1;
    }
    QList<QStringList> stored(const TypingCase& c) {
        QList<QStringList> rows;
        auto rs = gDB->OpenRecordset(QString("SELECT %1, %2 FROM %3 WHERE Key=? ORDER BY rowid")
                                         .arg(c.first, c.second, c.table),
                                     {key_});
        for (; !rs->Eof(); rs->MoveNext())
            rows << QStringList{rs->Value(0).toString(), rs->Value(1).toString()};
        return rows;
    }
    QStringList firstRow(const TypingCase& c) {
        QStringList values;
        auto rs = gDB->OpenRecordset(
            QString("SELECT * FROM %1 WHERE Key=? ORDER BY rowid LIMIT 1").arg(c.table), {key_});
        for (int i = 0; i < rs->FieldCount(); ++i) values << rs->Value(i).toString();
        return values;
    }
};

class TypingRuns : public TypingFixture,
                   public ::testing::WithParamInterface<std::tuple<TypingCase, RowEnd>> {};

TEST_P(TypingRuns, LeaveExactlyTheRunsTypedInOrderAndRunOneAsItWas) {
    const auto& [c, end] = GetParam();
    vectorsForWeights(c);
    prepare(c.existing, {key_});
    start();
    forms::DataGrid* g = openGrid(c);
    ASSERT_NE(g, nullptr);
    // Keys typed as soon as the window shows go to its grid, not to the window around it.
    EXPECT_EQ(main_->focusWidget(), g);
    const QStringList before = firstRow(c);
    const int firstCol = columnOf(g, c.first), secondCol = columnOf(g, c.second);
    ASSERT_GE(firstCol, 0);
    ASSERT_EQ(secondCol, firstCol + 1);
    const int after = columnsAfter(g, secondCol);

    // The one click of the user: the new-row line, in the first column typed.
    g->setCurrentCell(g->RecordCount(), firstCol);
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        ASSERT_TRUE(g->isNewRowLine(g->Row())) << "the cursor waits on the new-row line";
        ASSERT_EQ(g->Col(), firstCol) << "in its first data column";
        // Enter on a new row goes on to its next cell as Tab does.
        const Qt::Key next = end == RowEnd::Enter ? Qt::Key_Return : Qt::Key_Tab;
        typeHere(g, c.firsts[run]);
        key(g, next);
        typeHere(g, c.seconds[run]);
        for (int i = 0; i < after; ++i) key(g, next);
        key(g, next);
        settle();
    }

    EXPECT_TRUE(messages().isEmpty())
        << (messages().isEmpty() ? std::string() : messages()[0].text.toStdString());
    const QList<QStringList> rows = stored(c);
    ASSERT_EQ(rows.size(), 4);
    for (int run = 0; run < 3; ++run)
        EXPECT_EQ(rows[run + 1], (QStringList{c.firsts[run], c.seconds[run]})) << "run " << run + 2;
    EXPECT_EQ(firstRow(c), before) << "the run already there is untouched";
    EXPECT_TRUE(g->isNewRowLine(g->Row()));
    EXPECT_EQ(g->Col(), firstCol);
    EXPECT_FALSE(g->DataChanged());
}

INSTANTIATE_TEST_SUITE_P(Tables, TypingRuns,
                         ::testing::Combine(::testing::ValuesIn(kTyping),
                                            ::testing::Values(RowEnd::Tab, RowEnd::Enter)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == RowEnd::Tab ? "_Tab" : "_Enter");
                         });

enum class Opening { WithRuns, Empty, AfterDirectionSwitch };

// Keys typed as the window appears, before any click: a new run, exactly as typed, and
// the runs already there untouched.
class TypingAtOnce : public TypingFixture,
                     public ::testing::WithParamInterface<std::tuple<TypingCase, Opening>> {
protected:
    QList<QStringList> allRows(const TypingCase& c) {
        QList<QStringList> rows;
        auto rs = gDB->OpenRecordset(QString("SELECT * FROM %1 ORDER BY rowid").arg(c.table));
        for (; !rs->Eof(); rs->MoveNext()) {
            QStringList values;
            for (int i = 0; i < rs->FieldCount(); ++i) values << rs->Value(i).toString();
            rows << values;
        }
        return rows;
    }
};

TEST_P(TypingAtOnce, StartsANewRunWithTheValuesInTheirColumns) {
    const auto& [c, opening] = GetParam();
    vectorsForWeights(c);
    if (opening != Opening::Empty) prepare(c.existing, {key_});
    start();
    forms::DataGrid* g = openGrid(c);
    ASSERT_NE(g, nullptr);
    int direction = 1;
    if (opening == Opening::AfterDirectionSwitch) {
        g->setCurrentCell(0, 0);  // the cursor left on the run there
        main_->mnuViewDirect[2]->trigger();
        settle();
        direction = 2;
    }
    const QList<QStringList> before = allRows(c);
    const int secondCol = columnOf(g, c.second);
    ASSERT_GE(secondCol, 0);

    typeHere(g, c.firsts[0]);
    key(g, Qt::Key_Tab);
    typeHere(g, c.seconds[0]);
    for (int i = columnsAfter(g, secondCol); i > 0; --i) key(g, Qt::Key_Tab);
    key(g, Qt::Key_Tab);
    settle();

    EXPECT_TRUE(messages().isEmpty())
        << (messages().isEmpty() ? std::string() : messages()[0].text.toStdString());
    const QList<QStringList> after = allRows(c);
    ASSERT_EQ(after.size(), before.size() + 1);
    EXPECT_EQ(after.mid(0, before.size()), before) << "the runs already there are untouched";
    auto added = gDB->OpenRecordset(QString("SELECT %1, %2 FROM %3 ORDER BY rowid DESC LIMIT 1")
                                        .arg(c.first, c.second, c.table));
    EXPECT_EQ(added->Value(0).toString(), c.firsts[0]);
    EXPECT_EQ(added->Value(1).toString(), c.seconds[0]);
    if (QString(c.table) != "Mode" && QString(c.table) != "Gruz") {
        EXPECT_EQ(
            scalar(QString("SELECT Direction FROM %1 ORDER BY rowid DESC LIMIT 1").arg(c.table))
                .toInt(),
            direction);
    }
}

const char* const kOpenings[] = {"WithRuns", "Empty", "AfterDirectionSwitch"};

INSTANTIATE_TEST_SUITE_P(Tables, TypingAtOnce,
                         ::testing::Combine(::testing::ValuesIn(kTyping),
                                            ::testing::Values(Opening::WithRuns, Opening::Empty,
                                                              Opening::AfterDirectionSwitch)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    kOpenings[static_cast<int>(std::get<1>(info.param))];
                         });

// Value, Enter, value, Enter on the new-row line: one run, written when the row is left,
// never a run per value with 0 in the cells not reached.
TEST_F(TypingFixture, EnterAfterEachValueOfANewRowGivesOneRun) {
    const TypingCase* cases[] = {&kTyping[0], &kTyping[5]};  // vectors, weights
    for (const TypingCase* c : cases) {
        vectorsForWeights(*c);
        prepare(c->existing, {key_});
    }
    start();
    for (const TypingCase* c : cases) {
        SCOPED_TRACE(c->name);
        forms::DataGrid* g = openGrid(*c);
        ASSERT_NE(g, nullptr);
        const int rowsBefore = scalar(QString("SELECT count(*) FROM %1").arg(c->table)).toInt();
        typeHere(g, c->firsts[0]);
        key(g, Qt::Key_Return);
        EXPECT_EQ(g->Col(), columnOf(g, c->second)) << "on to the next cell";
        EXPECT_EQ(scalar(QString("SELECT count(*) FROM %1").arg(c->table)).toInt(), rowsBefore)
            << "nothing written yet";
        typeHere(g, c->seconds[0]);
        key(g, Qt::Key_Return);
        EXPECT_EQ(scalar(QString("SELECT count(*) FROM %1").arg(c->table)).toInt(), rowsBefore);
        // The user leaves the row for the runs above it: now it is written, once.
        key(g, Qt::Key_Escape);
        if (g->EditActive()) key(g, Qt::Key_Escape);
        ASSERT_TRUE(g->DataChanged());
        key(g, Qt::Key_Up);
        settle();
        EXPECT_TRUE(messages().isEmpty())
            << (messages().isEmpty() ? std::string() : messages()[0].text.toStdString());
        auto rs = gDB->OpenRecordset(QString("SELECT %1, %2 FROM %3 ORDER BY rowid DESC LIMIT 1")
                                         .arg(c->first, c->second, c->table));
        EXPECT_EQ(scalar(QString("SELECT count(*) FROM %1").arg(c->table)).toInt(), rowsBefore + 1);
        EXPECT_EQ(rs->Value(0).toString(), c->firsts[0]);
        EXPECT_EQ(rs->Value(1).toString(), c->seconds[0]);
    }
}

// Down from the new-row line of an empty table writes the run typed so far, the
// value still in its cell editor included, and the next run starts on a fresh line.
TEST_F(TypingFixture, DownLeavesANewRowWithNothingAboveIt) {
    start();
    const TypingCase& c = kTyping[0];  // vectors
    forms::DataGrid* g = openGrid(c);
    ASSERT_NE(g, nullptr);
    for (const bool entered : {false, true}) {
        SCOPED_TRACE(entered ? "after Enter" : "in the editor");
        const int rowsBefore = scalar("SELECT count(*) FROM Vectors").toInt();
        typeHere(g, c.firsts[0]);
        key(g, Qt::Key_Return);
        typeHere(g, c.seconds[0]);
        if (entered) key(g, Qt::Key_Return);
        key(g, Qt::Key_Down);
        settle();
        EXPECT_TRUE(messages().isEmpty());
        EXPECT_EQ(scalar("SELECT count(*) FROM Vectors").toInt(), rowsBefore + 1);
        auto rs = gDB->OpenRecordset(QString("SELECT N, %1, %2 FROM Vectors ORDER BY rowid DESC LIMIT 1")
                                         .arg(c.first, c.second));
        EXPECT_EQ(rs->Value(0).toInt(), rowsBefore + 1);
        EXPECT_EQ(rs->Value(1).toString(), c.firsts[0]);
        EXPECT_EQ(rs->Value(2).toString(), c.seconds[0]);
        EXPECT_EQ(g->Row(), rowsBefore + 1) << "on the fresh new-row line";
        EXPECT_EQ(g->Col(), columnOf(g, c.first));
    }
}

// A table emptied by deleting its rows shows the runs typed next at once, with their
// values, not as empty rows until the table is read again.
TEST_F(TypingFixture, RunsTypedIntoAnEmptiedTableShowAtOnce) {
    for (const TypingCase& c : kTyping) vectorsForWeights(c);
    for (const TypingCase& c : kTyping) prepare(c.existing, {key_});
    start();
    // The vectors last: the weights stand on them.
    for (auto it = std::rbegin(kTyping); it != std::rend(kTyping); ++it) {
        const TypingCase& c = *it;
        // The sensitivities computed from the weight are not the user's to delete.
        if (QString(c.table) == "Chuv") continue;
        SCOPED_TRACE(c.name);
        forms::DataGrid* g = openGrid(c);
        ASSERT_NE(g, nullptr);
        std::vector<int> rows(static_cast<std::size_t>(g->RecordCount()));
        std::iota(rows.begin(), rows.end(), 0);
        g->deleteRows(rows);
        settle();
        ASSERT_EQ(g->RecordCount(), 0);
        const int firstCol = columnOf(g, c.first), secondCol = columnOf(g, c.second);
        for (int run = 0; run < 2; ++run) {
            typeHere(g, c.firsts[run]);
            key(g, Qt::Key_Tab);
            typeHere(g, c.seconds[run]);
            for (int i = columnsAfter(g, secondCol); i > 0; --i) key(g, Qt::Key_Tab);
            key(g, Qt::Key_Tab);
            settle();
        }
        ASSERT_EQ(g->RecordCount(), 2)
            << (messages().isEmpty() ? std::string() : messages()[0].text.toStdString());
        for (int run = 0; run < 2; ++run) {
            EXPECT_EQ(g->model()->index(run, firstCol).data(Qt::EditRole).toString(), c.firsts[run])
                << run;
            EXPECT_EQ(g->model()->index(run, secondCol).data(Qt::EditRole).toString(),
                      c.seconds[run])
                << run;
        }
        EXPECT_TRUE(messages().isEmpty())
            << (messages().isEmpty() ? std::string() : messages()[0].text.toStdString());
    }
}

}  // namespace
