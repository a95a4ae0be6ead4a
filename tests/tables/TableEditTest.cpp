/*
 * Edits the table grids the way a user does, by typing, pressing Enter or Escape, leaving a row or
 * deleting it, and then reads the database back to see what was stored. A test first puts rows in
 * with addRow, calls start(), opens a window and works on its dbGrid; messages() holds the message
 * boxes shown so far. Beyond stored values, the tests follow the run number given to a new row,
 * the announcements an edit sends out, the lock during a forecast and the length limits of text.
 * Globals such as gAutoN, gKey and the loaded flags steer the windows, so the point at which a
 * test sets them matters.
 */
#include "TablesFixture.h"
#include "forms/MsgBox.h"
#include "state/Follow.h"
#include "state/Job.h"

namespace {

using TableEditTest = TablesFixture;

// The stamp of the row written last: its run number (-1 for none), direction, key.
struct Stamp {
    int n;
    int direction;
    int key;
};

// Takes the row with the highest rowid, which in SQLite is the one inserted last, because a new
// row gets the highest rowid plus one. Both %1 markers are filled by the single arg call. A table
// without a direction reports 0 for it.
Stamp lastRow(const TableCase& c) {
    auto rs = gDB->OpenRecordset(
        QString("SELECT * FROM %1 WHERE rowid=(SELECT max(rowid) FROM %1)").arg(c.table));
    const QVariant n = rs->Value("N");
    // The null test has to come before toInt(), which would turn a null run number into 0 and hide
    // the difference between "no number" and a number.
    return {dao::IsNull(n) ? -1 : n.toInt(), c.directional ? rs->Value("Direction").toInt() : 0,
            rs->Value("Key").toInt()};
}

struct NumberingCase {
    const char* name;
    TableCase table;
    std::vector<int> runs;  // of the job, direction 1
    int hiddenRun;          // vectors only: a run not shown (0: none)
    int deletedRow;         // the grid row deleted first (-1: none)
    bool autoN;
    int expected;  // -1: written without a number
};

// GoogleTest finds PrintTo by argument-dependent lookup, so it must stay in the namespace of its
// type; without it a failing case would be printed as raw bytes.
void PrintTo(const NumberingCase& c, std::ostream* os) { *os << c.name; }

class RunNumbering : public TablesFixture, public ::testing::WithParamInterface<NumberingCase> {};

TEST_P(RunNumbering, NewRunTakesTheHighestNumberPlusOne) {
    const NumberingCase& p = GetParam();
    // The run number doubles as the row's value. The last argument is false for the hidden run
    // alone; with hiddenRun 0 no run matches, since runs start at 1.
    for (const int n : p.runs) addRow(p.table, n, n, 1, -1, n != p.hiddenRun);
    // A decoy with the high number 40: the same job's other direction where the table has
    // directions, another job's row otherwise. Numbering that looked beyond the job and direction
    // would answer 41.
    addRow(p.table, 40, 1.0, p.table.directional ? 2 : 1,
           p.table.directional ? -1 : addJob("Чужая"));
    start();
    // Set before the window is opened, so that the grid works under the wanted numbering mode from
    // its first moment.
    gAutoN = p.autoN;
    forms::DataGrid* g = open(p.table)->dbGrid;
    if (p.deletedRow >= 0) {
        g->deleteRows({p.deletedRow});
        // The grid never showed the hidden run, so it is subtracted along with the deleted one:
        // three runs with one deleted and none hidden leave 2.
        ASSERT_EQ(g->RecordCount(), static_cast<int>(p.runs.size()) - 1 - (p.hiddenRun ? 1 : 0));
    }
    // Grid rows count from 0, so the index equal to RecordCount() is the line for a new row.
    type(g, g->RecordCount(), 1, "3");
    enter(g);
    ASSERT_EQ(g->pendingRow(), -1) << "the row was written";
    // Had nothing been written, this would return the decoy, which was inserted after the job's
    // runs; the key check then fails for the regimes and the direction check for the other tables.
    const Stamp s = lastRow(p.table);
    EXPECT_EQ(s.n, p.expected);
    EXPECT_EQ(s.key, key_);
    if (p.table.directional) {
        EXPECT_EQ(s.direction, 1);
    }
    EXPECT_TRUE(messages().isEmpty());
}

// The expected number follows the highest remaining run, not the row count. Runs 1, 2, 3 without
// the second leave 1 and 3, so the next is 4, while removing the third frees 3 again. Hidden run 5
// still counts and gives 6. With automatic numbering off, vectors are numbered all the same, but
// the speed and regime tables store no number.
const NumberingCase kNumbering[] = {
    {"VectorsAfterHiddenRun", kVectors, {1, 2, 3, 4, 5}, 5, -1, true, 6},
    {"VectorsAfterDeletion", kVectors, {1, 2, 3}, 0, 1, true, 4},
    {"VectorsWithoutAutoN", kVectors, {1, 2}, 0, -1, false, 3},
    {"VectorsFirstRun", kVectors, {}, 0, -1, true, 1},
    {"ModeAfterDeletion", kMode, {1, 2, 3}, 0, 1, true, 4},
    {"SpeedAfterDeletion", kSpeed, {1, 2, 3}, 0, 1, true, 4},
    {"LowFreqAfterDeletion", kLowFreq, {1, 2, 3}, 0, 1, true, 4},
    {"HighFreqAfterDeletion", kHighFreq, {1, 2, 3}, 0, 1, true, 4},
    {"HighFreqLastDeleted", kHighFreq, {1, 2, 3}, 0, 2, true, 3},
    {"SpeedWithoutAutoN", kSpeed, {1, 2}, 0, -1, false, -1},
    {"ModeWithoutAutoN", kMode, {1, 2}, 0, -1, false, -1},
};

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Tables, RunNumbering, ::testing::ValuesIn(kNumbering),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TableEditTest, LettersBecomeZeroInTheNumericTables) {
    for (const TableCase& c : {kVectors, kSpeed, kLowFreq, kHighFreq}) addRow(c, 1, 9.0);
    start();
    for (const TableCase& c : {kVectors, kSpeed, kLowFreq, kHighFreq}) {
        SCOPED_TRACE(c.window);
        forms::DataGrid* g = open(c)->dbGrid;
        type(g, 0, 1, "abc");
        type(g, 0, 2, "x1");
        enter(g);
        EXPECT_EQ(g->pendingRow(), -1);
        const QString where = QString(" FROM %1 WHERE Key=%2 AND N=1").arg(c.table).arg(key_);
        // Column 1 is bound to the case's own field; the field of column 2 is read from the grid
        // because TableCase names just the one.
        for (const QString& field : {QString(c.field), g->Columns()[2].DataField()}) {
            EXPECT_EQ(scalar(QString("SELECT %1").arg(field) + where).toDouble(), 0.0)
                << field.toStdString();
            EXPECT_NE(scalar(QString("SELECT typeof(%1)").arg(field) + where).toString(), "text")
                << field.toStdString() << " holds a number";
        }
    }
    EXPECT_TRUE(messages().isEmpty()) << "the cell check shows nothing";
}

TEST_F(TableEditTest, ANumberTypedWithAPointIsStoredAsTyped) {
    // Both the point and the comma must work as decimal separator. The three values are exact in
    // binary, so they can be compared with plain equality.
    const std::pair<const char*, double> typed[] = {{"12.5", 12.5}, {"-0.25", -0.25}, {"7,75", 7.75}};
    for (const TableCase& c : {kVectors, kSpeed, kLowFreq, kHighFreq}) addRow(c, 1, 9.0);
    start();
    for (const TableCase& c : {kVectors, kSpeed, kLowFreq, kHighFreq}) {
        SCOPED_TRACE(c.window);
        forms::DataGrid* g = open(c)->dbGrid;
        // The three texts go into the same cell one after another, each read back before the next
        // overwrites it.
        for (const auto& [text, value] : typed) {
            type(g, 0, 1, text);
            enter(g);
            EXPECT_EQ(g->pendingRow(), -1);
            EXPECT_EQ(scalar(QString("SELECT %1 FROM %2 WHERE Key=%3 AND N=1")
                                 .arg(g->Columns()[1].DataField(), c.table)
                                 .arg(key_))
                          .toDouble(),
                      value)
                << text;
        }
    }
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(TableEditTest, LettersInARegimeParameterAreRefusedAndNothingIsStored) {
    addRow(kMode, 1, 9.0);
    start();
    forms::DataGrid* g = open(kMode)->dbGrid;

    // In a stored row.
    type(g, 0, 1, "abc");
    enter(g);
    ASSERT_EQ(messages().size(), 1);
    // The mask keeps only the bits that hold the icon, so other flags of the box do not affect the
    // comparison.
    EXPECT_EQ(messages()[0].flags & 0x70, forms::vbExclamation);
    EXPECT_EQ(messages()[0].title, "Таблица режимов");
    EXPECT_TRUE(messages()[0].text.contains("abc"));
    EXPECT_EQ(g->pendingRow(), 0) << "the typed row stays to be corrected";
    EXPECT_EQ(scalar("SELECT Param1 FROM Mode WHERE Key=?", {key_}).toDouble(), 9.0);
    // Escape drops the pending row. Without it the refused text would still be waiting when the
    // test moves on to another row.
    QTest::keyClick(g, Qt::Key_Escape);
    EXPECT_EQ(g->pendingRow(), -1);

    // On the new-row line: no row appears at all.
    type(g, 1, 2, "x");
    enter(g);
    // The messages add up over the test: one from the stored row and one from the new line. The
    // count must still be 2 after the text columns are written below.
    EXPECT_EQ(messages().size(), 2);
    EXPECT_EQ(scalar("SELECT count(*) FROM Mode").toInt(), 1);
    EXPECT_EQ(scalar("SELECT count(*) FROM Mode WHERE typeof(Param2)='text'").toInt(), 0);
    QTest::keyClick(g, Qt::Key_Escape);

    // Date and description are texts and take what is typed.
    type(g, 0, 27, "12:00 Start");
    type(g, 0, 28, "Pusk 3");
    type(g, 0, 3, "2,5");
    enter(g);
    EXPECT_EQ(messages().size(), 2);
    auto rs = gDB->OpenRecordset("SELECT * FROM Mode WHERE Key=?", {key_});
    EXPECT_EQ(rs->Value("Time").toString(), "12:00 Start");
    EXPECT_EQ(rs->Value("Mode").toString(), "Pusk 3");
    EXPECT_DOUBLE_EQ(rs->Value("Param3").toDouble(), 2.5);
}

// What follows an edit, as the followers see it: the cause and the editing window, the
// global recordset re-queried, and the computed tables the plan wrote (those whose
// windows are open: here the correlation, not the sensitivity).
// A row the recomputed correlation would not keep: its going shows the plan ran. The
// announcement after it takes its own write out of the next one.
void plantCorelationRow() {
    gDB->Execute("INSERT INTO Corelation (Param) VALUES ('planted')");
    frame::Announce(frame::Cause::Pasted);
}

// Turns an announcement into a short text such as "vectors:3,corelation": the cause, the record
// count at that moment, then the computed tables written. The recordset pointer comes by
// reference, so the count is taken from whatever the global holds when the announcement arrives.
QString seen(const frame::Announcement& a, const QWidget* by, RecordsetPtr& rows) {
    // Indexed by the numeric value of frame::Cause, so the order here must match the enumerators.
    static const char* const names[] = {"job",    "vectors",    "mode",   "points",   "weights",
                                        "shown",  "thresholds", "pasted", "forecast", "step"};
    // plantCorelationRow announces Pasted itself; the empty text keeps that out of the recorded
    // calls.
    if (a.cause == frame::Cause::Pasted) return "";
    QString s = QString("%1:%2").arg(names[static_cast<int>(a.cause)]).arg(rows->RecordCount());
    if (a.by != by) s += "(elsewhere)";
    if (a.Wrote("Corelation")) s += ",corelation";
    if (a.Wrote("Chuv")) s += ",chuv";
    return s;
}

TEST_F(TableEditTest, VectorsEditRequeriesAndRecomputesOnlyWhatIsOpen) {
    for (int n = 1; n <= 3; ++n) addRow(kMode, n, 1.0 * n);
    addRow(kVectors, 1, 1.0);
    addRow(kVectors, 2, 2.0);
    start();
    QStringList calls;
    // The flags alone tell the plan which computed windows count as open; neither window is really
    // opened here.
    gTableCorelationLoaded = true;
    gTableChuvLoaded = false;
    tables::TableWindow* w = open(kVectors);
    // Created after the window is open, so that only what the edits announce is recorded. The
    // lambda holds calls and w by reference, and both outlive it.
    const frame::Following follow([&](const frame::Announcement& a) {
        if (const QString s = seen(a, w, rsVectors); !s.isEmpty()) calls << s;
    });
    forms::DataGrid* g = w->dbGrid;

    plantCorelationRow();
    type(g, 2, 1, "3");
    enter(g);
    EXPECT_EQ(calls.join(";"), "vectors:3,corelation")
        << "rsVectors holds the new row before the views redraw";

    calls.clear();
    plantCorelationRow();
    type(g, 0, 2, "90");
    // Moving to another row must write the edit just as Enter does. It changes a stored row, so
    // the count stays at 3.
    g->setCurrentCell(1, 2);  // leaving the row writes it
    EXPECT_EQ(calls.join(";"), "vectors:3,corelation");

    calls.clear();
    plantCorelationRow();
    g->deleteRows({0});
    EXPECT_EQ(calls.join(";"), "vectors:2,corelation");
    EXPECT_EQ(rsVectors->RecordCount(), 2);
    // The flag is global and would otherwise stay set after this test.
    gTableCorelationLoaded = false;
}

TEST_F(TableEditTest, RegimeAndPointTablesAnnounceTheirEditsAndRecomputeOnlyWhatIsOpen) {
    for (const TableCase& c : {kMode, kSpeed, kLowFreq, kHighFreq}) addRow(c, 1, 1.0);
    addRow(kVectors, 1, 1.0);
    addRow(kVectors, 2, 2.0);
    start();
    QStringList calls;

    struct Case {
        TableCase table;
        // Points at the global recordset variable, not at a copy, so the count after each edit is
        // read from its current content.
        RecordsetPtr* rows;
        bool corelationOpen;
        const char* expected;
    };
    const Case cases[] = {
        {kMode, &rsMode, false, "mode:2"},
        {kMode, &rsMode, true, "mode:2,corelation"},
        {kSpeed, &rsSpeed, false, "points:2"},
        {kSpeed, &rsSpeed, true, "points:2,corelation"},
        {kLowFreq, &rsLowFreq, true, "points:2,corelation"},
        {kHighFreq, &rsHighFreq, true, "points:2,corelation"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table.window) + " " + c.expected);
        gTableCorelationLoaded = c.corelationOpen;
        tables::TableWindow* w = open(c.table);
        forms::DataGrid* g = w->dbGrid;
        // Holds for a table listed twice because each case deletes the row it added, leaving the
        // one row from the setup.
        ASSERT_EQ(g->RecordCount(), 1);
        const frame::Following follow([&](const frame::Announcement& a) {
            if (const QString s = seen(a, w, *c.rows); !s.isEmpty()) calls << s;
        });

        calls.clear();
        plantCorelationRow();
        type(g, 1, 1, "5");
        enter(g);
        EXPECT_EQ(calls.join(";"), c.expected) << "after a write";
        EXPECT_EQ((*c.rows)->RecordCount(), 2) << "the global recordset is re-queried";

        calls.clear();
        plantCorelationRow();
        g->deleteRows({1});
        // Only the count differs after the delete: "mode:2,corelation" becomes
        // "mode:1,corelation".
        EXPECT_EQ(calls.join(";"), QString(c.expected).replace(":2", ":1")) << "after a delete";
        EXPECT_EQ((*c.rows)->RecordCount(), 1);
        close(window(c.table));
    }
    gTableCorelationLoaded = false;
}

TEST_F(TableEditTest, EveryGridIsReadOnlyWhileTheForecastRuns) {
    for (const TableCase& c : kAllTables) addRow(c, 1, 1.0);
    start();
    // The forecast's scratch rows, written once the program runs (a start clears them).
    for (const TableCase& c : kAllTables) addRow(c, 1, 8.0, 1, 0);
    for (const TableCase& c : kAllTables) open(c);

    // Puts the program into the state of a running forecast: key 0 selects the scratch rows, the
    // flag marks the forecast as open, and the announcement makes the open windows show it.
    gSavedKey = gKey;
    gKey = 0;
    gViewGruzLoaded = true;
    frame::Announce(frame::Cause::JobShown);
    for (const TableCase& c : kAllTables) {
        SCOPED_TRACE(c.window);
        forms::DataGrid* g = window(c)->dbGrid;
        ASSERT_EQ(g->RecordCount(), 1) << "the scratch row is shown";
        EXPECT_FALSE(g->AllowAddNew());
        EXPECT_FALSE(g->AllowUpdate());
        EXPECT_FALSE(g->AllowDelete());
        EXPECT_EQ(g->model()->rowCount(), 1) << "no new-row line";
        // Typing, Enter and deletion are all tried on the locked grid; the scratch row must
        // survive them with its value 8.
        type(g, 0, 1, "5");
        EXPECT_FALSE(g->EditActive());
        enter(g);
        g->deleteRows({0});
        EXPECT_EQ(scalar(QString("SELECT count(*) FROM %1 WHERE Key=0").arg(c.table)).toInt(), 1);
        EXPECT_DOUBLE_EQ(
            scalar(QString("SELECT %1 FROM %2 WHERE Key=0").arg(c.field, c.table)).toDouble(), 8.0);
    }

    // The key and the flag go back before the tables are reopened and announced, so the windows
    // return to the job's rows and can be edited again.
    gKey = gSavedKey;
    gViewGruzLoaded = false;
    frame::OpenJobTables();
    frame::Announce(frame::Cause::JobShown);
    for (const TableCase& c : kAllTables) {
        SCOPED_TRACE(c.window);
        forms::DataGrid* g = window(c)->dbGrid;
        EXPECT_TRUE(g->AllowAddNew());
        EXPECT_TRUE(g->AllowUpdate());
        EXPECT_TRUE(g->AllowDelete());
        type(g, 0, 1, "5");
        enter(g);
        EXPECT_DOUBLE_EQ(
            scalar(QString("SELECT %1 FROM %2 WHERE Key=? AND N=1").arg(c.field, c.table), {key_})
                .toDouble(),
            5.0);
    }
}

// Text longer than its field is refused with the column's caption, never cut; the
// longest text the field holds is stored whole.
struct LongTextCase {
    const char* name;
    int col;
    const char* field;
    int length;
    const char* message;  // empty: stored
};

void PrintTo(const LongTextCase& c, std::ostream* os) { *os << c.name; }

class LongText : public TablesFixture, public ::testing::WithParamInterface<LongTextCase> {};

TEST_P(LongText, IsRefusedByItsColumnOrStoredWhole) {
    const LongTextCase& c = GetParam();
    addRow(kMode, 1, 9.0);
    prepare("UPDATE Mode SET Time='12:00', Mode='Пуск' WHERE Key=?", {key_});
    start();
    forms::DataGrid* g = open(kMode)->dbGrid;
    // Ties the column number to the field name, so a shifted column stops the test here instead of
    // checking the wrong field.
    ASSERT_EQ(g->Columns()[c.col].DataField(), c.field);
    const QString text(c.length, QLatin1Char('w'));
    for (const int row : {0, 1}) {  // a stored row, then the new-row line
        SCOPED_TRACE(row);
        // Clears the messages of the previous pass, so that each pass counts its own.
        user_->clear();
        type(g, row, c.col, text);
        enter(g);
        const QString sql =
            QStringLiteral("SELECT %1 FROM Mode WHERE Key=? ORDER BY N").arg(c.field);
        if (!*c.message) {
            EXPECT_TRUE(messages().isEmpty());
            // Row 0 leaves one record with the whole text and the new line adds a second, hence
            // row + 1.
            EXPECT_EQ(
                scalar(
                    QStringLiteral("SELECT count(*) FROM Mode WHERE Key=? AND %1=?").arg(c.field),
                    {key_, text})
                    .toInt(),
                row + 1);
            continue;
        }
        ASSERT_EQ(messages().size(), 1);
        EXPECT_EQ(messages()[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(messages()[0].flags & 0x70, forms::vbExclamation);
        EXPECT_EQ(messages()[0].title, "Таблица режимов");
        EXPECT_EQ(g->pendingRow(), row) << "the typed text stays to be shortened";
        // Drops the refused text, so the second pass starts with no pending row and the count
        // below sees only stored records.
        QTest::keyClick(g, Qt::Key_Escape);
        EXPECT_EQ(scalar("SELECT count(*) FROM Mode").toInt(), 1) << "no row added";
        EXPECT_EQ(scalar(sql, {key_}).toString(), QString(c.field) == "Mode" ? "Пуск" : "12:00");
    }
}

// Each field is tried at its limit and above it: 255 and 300 characters for the description, 50
// and 51 for the time. The length 51 also checks the Russian plural, "51 символ" against "300
// символов".
INSTANTIATE_TEST_SUITE_P(
    Cases, LongText,
    ::testing::Values(
        LongTextCase{"DescriptionFull", 28, "Mode", 255, ""},
        LongTextCase{"DescriptionOver", 28, "Mode", 300,
                     "Столбец «Краткое описание режима»: текст слишком длинный — 300 символов, а "
                     "поле вмещает 255 символов. Сократите текст."},
        LongTextCase{"TimeFull", 27, "Time", 50, ""},
        LongTextCase{"TimeOneOver", 27, "Time", 51,
                     "Столбец «Дата, время»: текст слишком длинный — 51 символ, а поле вмещает 50 "
                     "символов. Сократите текст."}),
    [](const auto& i) { return std::string(i.param.name); });

}  // namespace
