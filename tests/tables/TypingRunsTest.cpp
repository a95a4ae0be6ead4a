// Runs typed one after another into a data table, as an engineer types them: the first
// two cells of a row, then Tab through the rest of it and past its last cell, or Enter.
// Every run lands in a row of its own, in order, and the run already there is left as
// it was; the cursor waits on the new-row line, in its first data column.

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

class TypingRuns : public TablesFixture,
                   public ::testing::WithParamInterface<std::tuple<TypingCase, RowEnd>> {
protected:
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

TEST_P(TypingRuns, LeaveExactlyTheRunsTypedInOrderAndRunOneAsItWas) {
    const auto& [c, end] = GetParam();
    // Runs in the vectors for the weights to stand on.
    for (int n = 1; n <= 5; ++n)
        if (QString(c.table) != "Vectors")
            prepare(
                "INSERT INTO Vectors (N, A1, F1, View, Direction, Key) VALUES (?, 5, 5, 1, 1, ?)",
                {n, key_});
    prepare(c.existing, {key_});
    start();
    QAction* a = main_->findChild<QAction*>(c.action);
    ASSERT_NE(a, nullptr);
    a->trigger();
    QApplication::processEvents();
    QWidget* w = nullptr;
    for (const QPointer<QWidget>& f : forms::openForms())
        if (f && f->objectName() == c.window) w = f;
    ASSERT_NE(w, nullptr);
    auto* g = w->findChild<forms::DataGrid*>("dbGrid");
    ASSERT_NE(g, nullptr);
    const QStringList before = firstRow(c);
    const int firstCol = columnOf(g, c.first), secondCol = columnOf(g, c.second);
    ASSERT_GE(firstCol, 0);
    ASSERT_EQ(secondCol, firstCol + 1);
    int after = 0;  // shown columns after the second: Tab crosses each, then the row's end
    for (int col = secondCol + 1; col < g->Columns().Count(); ++col)
        if (g->Columns()[col].Visible()) ++after;

    // The one click of the user: the new-row line, in the first column typed.
    g->setCurrentCell(g->RecordCount(), firstCol);
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        ASSERT_TRUE(g->isNewRowLine(g->Row())) << "the cursor waits on the new-row line";
        ASSERT_EQ(g->Col(), firstCol) << "in its first data column";
        typeHere(g, c.firsts[run]);
        key(g, Qt::Key_Tab);
        typeHere(g, c.seconds[run]);
        if (end == RowEnd::Enter) {
            key(g, Qt::Key_Return);
        } else {
            for (int i = 0; i < after; ++i) key(g, Qt::Key_Tab);
            key(g, Qt::Key_Tab);
        }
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

}  // namespace
