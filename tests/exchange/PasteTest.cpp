/*
 * Puts text on the clipboard, pastes it into an open table window and checks the stored rows, the
 * message boxes and the grid. The tests first set the measurement points and existing rows, then
 * start the program, open the table and paste, so the window opens on data already in place. The
 * parameterised test covers the shape of the block: its line ends, its width against the points
 * shown and its number of rows. The tests after it cover what a paste leaves alone, a failure
 * halfway, the states in which it does nothing, the announcement to other windows and the parser
 * by itself.
 */
#include "ClipboardFixture.h"
#include "exchange/Paste.h"
#include "state/Follow.h"

namespace {

using Kind = forms::ScriptedInteraction::Kind;
// The one message for a block whose shape doesn't fit, whether it is too wide, too long or no
// point is shown. The comparison is exact, line break included.
const char* const kRefusal =
    "Данные не могут быть вставлены из-за несоответствия\r\n"
    "формы и размеров области копирования и области вставки.";

// Rows of n cells r × 1000 + c (row, cell), each row ended by `eol`.
QString block(int rows, int cells, const QString& eol = "\r\n") {
    // The value tells where a cell came from: 3006 in F3 is the sixth cell of the third row. The
    // last row gets its `eol` too, since a line without an end is not written.
    QString text;
    for (int r = 1; r <= rows; ++r) {
        QStringList row;
        for (int c = 1; c <= cells; ++c) row << QString::number(r * 1000 + c);
        text += row.join('\t') + eol;
    }
    return text;
}

// When `refused` is set, `field` is not used: the test reads the table's own first field, and
// `values` must be what the rows held before.
struct PasteCase {
    const char* name;
    TableCase table;
    int points;          // measurement points shown
    int rowsBefore;      // rows of the job before the paste (N = 1 …, first field = 100 + N)
    QString text;
    bool refused;
    const char* field;   // a field to look at afterwards
    QStringList values;  // its values by N, or the unchanged rows when refused
};

std::ostream& operator<<(std::ostream& os, const PasteCase& c) { return os << c.name; }

// The first-field values of n untouched rows: hundreds(2) is 101, 102 and hundreds(0) is empty.
QStringList hundreds(int n) {
    QStringList l;
    for (int i = 1; i <= n; ++i) l << QString::number(100 + i);
    return l;
}

// Several cases stand in pairs on both sides of a limit: 101 rows are taken and 102 refused, 16
// regime parameters are taken and 17 refused. Width also depends on the points shown: three points
// give Vectors six cells, so the extra tab before each line end makes a seventh, empty one and the
// block is refused. Rows below the block keep their values, as 104 and 105 do under three pasted
// weights. An empty cell is stored as 0 even in the text field Prim, whereas a row not reached
// keeps its Null.
const PasteCase kCases[] = {
    {"WeightsThreeByFour", kGruz, 8, 5, "1\t500\t30\tпробный\r\n2\t250,5\t90\t\r\n3\t1.5\t180\tх\r\n",
     false, "Prim", {"пробный", "0", "х", "Null", "Null"}},
    {"WeightsKeepTheRowsBeyondTheBlock", kGruz, 8, 5, block(3, 4), false, "Massa",
     {"1002", "2002", "3002", "104", "105"}},
    {"VectorsSevenRowsIntoFourRuns", kVectors, 3, 4, block(7, 6), false, "F3",
     {"1006", "2006", "3006", "4006", "5006", "6006", "7006"}},
    {"VectorsSevenWideRefused", kVectors, 3, 4, block(7, 6).replace("\r\n", "\t\r\n"), true, "A1",
     hundreds(4)},
    {"LastLineWithoutLineEndIsNotWritten", kSpeed, 8, 0, "1\t2\r\n3\t4", false, "P1", {"1"}},
    {"LineFeedsOnly", kSpeed, 2, 0, "1,5\t2\n3\t4\n", false, "P2", {"2", "4"}},
    {"CarriageReturnsOnly", kSpeed, 2, 0, "1,5\t2\r3\t4\r", false, "P2", {"2", "4"}},
    {"CarriageReturnLineFeed", kSpeed, 2, 0, "1,5\t2\r\n3\t4\r\n", false, "P2", {"2", "4"}},
    {"AHundredAndOneRows", kLowFreq, 1, 0, block(101, 1), false, "N", hundreds(0)},
    {"AHundredAndTwoRowsRefused", kLowFreq, 1, 2, block(102, 1), true, "P1", hundreds(2)},
    {"NoPointShown", kHighFreq, 0, 2, "1\r\n", true, "P1", hundreds(2)},
    {"NoPointShownVectors", kVectors, 0, 2, "1\r\n", true, "A1", hundreds(2)},
    {"SixteenRegimeParameters", kMode, 8, 0, block(1, 16), false, "Param16", {"1016"}},
    {"SeventeenCellsRefused", kMode, 8, 1, block(1, 17), true, "Param1", hundreds(1)},
    {"TooWideForTheShownPoints", kSpeed, 2, 1, block(1, 3), true, "P1", hundreds(1)},
};

class PasteTest : public ClipboardFixture, public ::testing::WithParamInterface<PasteCase> {};

TEST_P(PasteTest, WritesTheBlockOrRefusesIt) {
    const PasteCase& c = GetParam();
    showPoints(c.points);
    for (int n = 1; n <= c.rowsBefore; ++n) addRow(c.table, n, 100 + n);
    start();
    ASSERT_NE(open(c.table), nullptr);
    paste(c.text);

    const auto boxes = messages();
    if (c.refused) {
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0].text, kRefusal);
        EXPECT_EQ(boxes[0].title, "Вставка");
        EXPECT_EQ(boxes[0].flags, forms::vbExclamation);
        EXPECT_EQ(column(c.table.table, c.table.field), c.values) << "the table is as it was";
        return;
    }
    EXPECT_TRUE(boxes.isEmpty());
    const QStringList got = column(c.table.table, c.field);
    // Only the count and the last number are compared here; the `values` of this case are not
    // used. The table was empty, so numbering begins at 1 and ends at 101.
    if (QString(c.name) == "AHundredAndOneRows") {
        EXPECT_EQ(got.size(), 101);
        EXPECT_EQ(got.last(), "101");
    } else {
        EXPECT_EQ(got, c.values);
    }
    // Every written row is the open job's; a directional table's in the current direction.
    EXPECT_EQ(scalar(QString("SELECT count(*) FROM %1 WHERE Key<>?").arg(c.table.table), {key_})
                  .toInt(),
              0);
    // NULL is asked for separately because in SQL `Direction<>1` is not true for a NULL, and such
    // a row would slip through.
    if (c.table.directional) {
        EXPECT_EQ(scalar(QString("SELECT count(*) FROM %1 WHERE Direction IS NULL OR Direction<>1")
                             .arg(c.table.table))
                      .toInt(),
                  0);
    }
    // The grid shows what was written.
    EXPECT_EQ(window(c.table)->dbGrid->RecordCount(), column(c.table.table, "N").size());
}

INSTANTIATE_TEST_SUITE_P(Cases, PasteTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

using PasteDetailTest = ClipboardFixture;

TEST_F(PasteDetailTest, OverwrittenRunsKeepTheFieldsBeyondTheBlockAndAppendedOnesAreShown) {
    showPoints(3);
    // The last argument makes run 2 hidden.
    for (int n = 1; n <= 4; ++n) addRow(kVectors, n, 100 + n, 1, -1, n != 2);
    // The block's six cells fill A1 to F3, so A4 and F8 lie beyond it and must keep these values.
    prepare("UPDATE Vectors SET A4=44, F8=88 WHERE Key=?", {key_});
    // Another job's run with the same N: a paste that looked rows up by number alone would touch
    // it or take it for its own.
    addRow(kVectors, 1, 9.0, 1, addJob("Чужая"));
    start();
    tables::TableWindow* w = open(kVectors);
    paste(block(7, 6));
    EXPECT_EQ(column("Vectors", "N"), QStringList({"1", "2", "3", "4", "5", "6", "7"}));
    EXPECT_EQ(column("Vectors", "A1"),
              QStringList({"1001", "2001", "3001", "4001", "5001", "6001", "7001"}));
    EXPECT_EQ(column("Vectors", "A4"), QStringList({"44", "44", "44", "44", "0", "0", "0"}));
    EXPECT_EQ(column("Vectors", "F8"), QStringList({"88", "88", "88", "88", "0", "0", "0"}));
    // The hidden run 2 was overwritten in its turn and stays hidden; new runs are shown.
    EXPECT_EQ(column("Vectors", "View"),
              QStringList({"true", "false", "true", "true", "true", "true", "true"}));
    // Seven runs are stored and the hidden one is not shown.
    EXPECT_EQ(w->dbGrid->RecordCount(), 6);
    EXPECT_EQ(scalar("SELECT count(*) FROM Vectors WHERE Key<>?", {key_}).toInt(), 1);
}

TEST_F(PasteDetailTest, AFailingRowLeavesTheWholeTableAsItWas) {
    addRow(kGruz, 1, 100);
    // Run 1 exists, so the block overwrites it and has to insert runs 2 and 3; the trigger fails
    // the insert of run 3. Unless the whole paste is undone, Massa would read 1002 and 2002
    // instead of the single 100.
    prepare("CREATE TRIGGER refuse_third BEFORE INSERT ON Gruz WHEN NEW.N=3 "
            "BEGIN SELECT RAISE(ABORT, 'третья строка'); END");
    start();
    open(kGruz);
    paste(block(3, 4));
    EXPECT_EQ(column("Gruz", "Massa"), QStringList({"100"}));
    ASSERT_EQ(messages().size(), 1);
    EXPECT_EQ(messages()[0].title, "Вставка");
}

TEST_F(PasteDetailTest, NothingHappensWhileTheForecastRunsOrWithoutText) {
    addRow(kSpeed, 1, 100);
    start();
    open(kSpeed);
    // The clipboard holds a picture and no text, so the menu command finds nothing to paste.
    clip_->SetImage(QImage(4, 4, QImage::Format_RGB32));
    main_->mnuEditPaste->trigger();
    // The key is saved before it is zeroed, and both globals are put back before the checks so
    // that later tests don't inherit them. The text is a block Speed would take, so only this
    // state keeps 100 from becoming 5.
    gSavedKey = gKey;
    gKey = 0;
    gViewGruzLoaded = true;
    clip_->SetText("5\r\n");
    exchange::PasteData();
    gKey = gSavedKey;
    gViewGruzLoaded = false;
    EXPECT_EQ(column("Speed", "P1"), QStringList({"100"}));
    EXPECT_EQ(scalar("SELECT count(*) FROM Speed").toInt(), 1);
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(PasteDetailTest, PasteRefillsTheOpenRegimesListOnlyForVectorsAndRegimes) {
    start();
    int refills = 0;
    gViewModeLoaded = true;
    // The regimes list refills on a paste announced.
    const frame::Following follow([&](const frame::Announcement& a) {
        if (a.cause == frame::Cause::Pasted) ++refills;
    });
    for (const TableCase& c : {kVectors, kMode, kSpeed}) {
        open(c);
        paste("1\r\n");
    }
    // Three tables are pasted into, but the paste into Speed is not announced with this cause.
    EXPECT_EQ(refills, 2);
    gViewModeLoaded = false;
}

TEST_F(PasteDetailTest, ParsedBlocks) {
    struct Case {
        const char* text;
        int rows;
        int width;
        bool refused;
    };
    // Only ended lines count as rows, so "a\tb" gives none. The width is that of the last ended
    // line: "a\tb\tc\nd\te\n" is two wide. Sixteen tabs begin a seventeenth cell, which refuses
    // the block even without a line end.
    const Case cases[] = {{"", 0, 1, false},
                          {"a\tb", 0, 1, false},
                          {"a\tb\r\nc\r\n", 2, 1, false},
                          {"a\r\n\r\n", 2, 1, false},
                          {"a\tb\tc\nd\te\n", 2, 2, false},
                          {"1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\t13\t14\t15\t16\r\n", 1, 16, false},
                          {"1\t2\t3\t4\t5\t6\t7\t8\t9\t10\t11\t12\t13\t14\t15\t16\t", 0, 0, true}};
    for (const Case& c : cases) {
        const exchange::PasteBlock b = exchange::ParseBlock(c.text);
        EXPECT_EQ(b.refused, c.refused) << c.text;
        // The rows and width of a refused block are not looked at; the zeros in its case only fill
        // the fields.
        if (c.refused) continue;
        EXPECT_EQ(b.rows.size(), c.rows) << c.text;
        EXPECT_EQ(b.width, c.width) << c.text;
        for (const QStringList& r : b.rows) EXPECT_EQ(r.size(), c.width) << c.text;
    }
    // Rows are fitted to the last line's width: a longer one loses its extra cells, a shorter one
    // is filled with empty cells.
    EXPECT_EQ(exchange::ParseBlock("a\tb\r\nc\r\n").rows[0], QStringList({"a"}));
    EXPECT_EQ(exchange::ParseBlock("x\r\ny\tz\r\n").rows[0], QStringList({"x", ""}));
}

}  // namespace
