#include <gtest/gtest.h>

#include <cmath>
#include <random>


#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleOptionHeaderV2>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "dao/Database.h"
#include "support/TestSupport.h"
#include "dao/Recordset.h"
#include "dao/Vb.h"
#include "forms/DataControl.h"
#include "forms/DataGrid.h"
#include "forms/MsgBox.h"
#include "forms/RecordsetModel.h"
#include "forms/ScriptedInteraction.h"

using namespace forms;

namespace {

// A small file with a vectors-like table (numeric fields with defaults, a Yes/No
// with a default) and a regimes-like table (numbers, a date and a text), and a log
// that counts the writes the grid makes.
class DataGridTest : public ::testing::Test {
protected:
    void SetUp() override {
        db_ = testsupport::OpenEmptyFile(dir_.filePath("grid.mdb"));
        db_->Execute(
            "CREATE TABLE Vectors (N LONG, A1 SINGLE DEFAULT 0, F1 LONG DEFAULT 0, "
            "View BOOLEAN NOT NULL DEFAULT 1, Direction BYTE, Key LONG)");
        db_->Execute(
            "CREATE TABLE Mode (N LONG, Param1 SINGLE, Time DATETIME, "
            "Mode TEXT(255) COLLATE NOCASE, Key LONG)");
        db_->Execute("CREATE TABLE Log (What TEXT)");
        db_->Execute(
            "CREATE TRIGGER VectorsUpdated AFTER UPDATE ON Vectors "
            "BEGIN INSERT INTO Log VALUES ('update'); END");
        db_->Execute(
            "CREATE TRIGGER VectorsInserted AFTER INSERT ON Vectors "
            "BEGIN INSERT INTO Log VALUES ('insert'); END");
        for (int n = 1; n <= 3; ++n) {
            db_->Execute("INSERT INTO Vectors (N, A1, F1, Direction, Key) VALUES (?, ?, ?, 1, 7)",
                         {n, 10.5 * n, 30 * n});
            db_->Execute("INSERT INTO Mode (N, Param1, Mode, Key) VALUES (?, ?, ?, 7)",
                         {n, 1.5 * n, QString("режим %1").arg(n)});
        }
        db_->Execute("DELETE FROM Log");

        dc_.setObjectName("datData");
        dc_.setDatabase(db_);
        grid_.setObjectName("dbGrid");
        grid_.Error = [this](const QString& message) { errors_ << message; };
        grid_.resize(700, 300);
    }

    void TearDown() override { db_->Close(); }

    // The vectors grid as its window builds it.
    void bindVectors() {
        grid_.Columns().Add("№ режима", "N", "General Number");
        grid_.Columns().Add("А", "A1", "Standard");
        grid_.Columns().Add("Ф", "F1", "General Number");
        grid_.setDataSource(&dc_);
        dc_.setRecordSource("SELECT * FROM Vectors WHERE Key=? ORDER BY N", {7});
        ASSERT_TRUE(dc_.Refresh());
        show();
    }

    void bindModes() {
        grid_.Columns().Add("№ режима", "N");
        grid_.Columns().Add("M1", "Param1");
        grid_.Columns().Add("Дата, время", "Time");
        grid_.Columns().Add("Краткое описание режима", "Mode");
        grid_.setDataSource(&dc_);
        dc_.setRecordSource("SELECT * FROM Mode WHERE Key=7 ORDER BY N");
        ASSERT_TRUE(dc_.Refresh());
        show();
    }

    void show() {
        grid_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid_));
    }

    // Types into a cell as a user would: the first key, sent to the grid, opens the
    // editor; the rest go to the editor, which then has the focus.
    void type(int row, int col, const QString& text) {
        grid_.setCurrentCell(row, col);
        QTest::keyClick(&grid_, text.at(0).toLatin1());
        if (QWidget* editor = this->editor()) QTest::keyClicks(editor, text.mid(1));
    }
    QWidget* editor() const {
        return grid_.EditActive() ? grid_.indexWidget(grid_.currentIndex()) : nullptr;
    }
    // A key to whatever has it: the editor while it is open, else the grid.
    void key(Qt::Key k) {
        QWidget* target = editor();
        QTest::keyClick(target ? target : &grid_, k);
        QCoreApplication::processEvents();
    }
    void enter() { key(Qt::Key_Return); }
    // Enter on through a new row's cells to its end, which writes it; stops where the
    // cursor stays or goes back (a row that could not be written).
    void enterToRowEnd() {
        const int row = grid_.Row();
        for (int guard = grid_.Columns().Count() + 1; guard > 0; --guard) {
            const int col = grid_.Col();
            enter();
            if (grid_.Row() != row || grid_.Col() <= col || !grid_.DataChanged()) return;
        }
    }

    QString shown(int row, int col) const {
        return grid_.model()->index(row, col).data().toString();
    }
    QVariant scalar(const QString& sql, const dao::Params& params = {}) {
        return db_->Scalar(sql, params);
    }
    int writes(const QString& what) {
        return scalar("SELECT count(*) FROM Log WHERE What=?", {what}).toInt();
    }

    QTemporaryDir dir_;
    std::shared_ptr<dao::Database> db_;
    DataControl dc_;
    DataGrid grid_;
    QStringList errors_;
};

TEST_F(DataGridTest, TypedCellsAreHeldUntilTheRowIsLeftThenWrittenInOneUpdate) {
    bindVectors();
    QSignalSpy afterUpdate(&grid_, &DataGrid::AfterUpdate);
    type(0, 1, "12,5");
    type(0, 2, "45");  // moving to the next cell keeps the row open
    EXPECT_EQ(grid_.pendingRow(), 0);
    EXPECT_DOUBLE_EQ(scalar("SELECT A1 FROM Vectors WHERE N=1").toDouble(), 10.5);
    EXPECT_EQ(writes("update"), 0);

    grid_.setCurrentCell(1, 0);
    EXPECT_EQ(grid_.pendingRow(), -1);
    EXPECT_DOUBLE_EQ(scalar("SELECT A1 FROM Vectors WHERE N=1").toDouble(), 12.5);
    EXPECT_EQ(scalar("SELECT F1 FROM Vectors WHERE N=1").toInt(), 45);
    EXPECT_EQ(writes("update"), 1) << "both cells in one Update";
    EXPECT_EQ(afterUpdate.count(), 1);
    EXPECT_EQ(shown(0, 1), "12,50");

    // Enter writes the row and starts the next one at its first column.
    type(1, 2, "7");
    enter();
    EXPECT_EQ(scalar("SELECT F1 FROM Vectors WHERE N=2").toInt(), 7);
    EXPECT_EQ(grid_.Row(), 2);
    EXPECT_EQ(grid_.Col(), 0);
    EXPECT_EQ(writes("update"), 2);
    EXPECT_EQ(afterUpdate.count(), 2);

    // Escape on the grid drops the row's typed cells.
    type(2, 1, "99");
    key(Qt::Key_Tab);
    EXPECT_EQ(grid_.pendingRow(), 2);
    key(Qt::Key_Escape);  // closes the editor the Tab opened
    key(Qt::Key_Escape);
    EXPECT_EQ(grid_.pendingRow(), -1);
    grid_.setCurrentCell(0, 0);
    EXPECT_DOUBLE_EQ(scalar("SELECT A1 FROM Vectors WHERE N=3").toDouble(), 31.5);
    EXPECT_EQ(shown(2, 1), "31,50");
    EXPECT_EQ(writes("update"), 2);

    // A window that closes writes what is typed, the open editor's text included.
    type(2, 2, "61");
    ASSERT_TRUE(grid_.EditActive());
    EXPECT_TRUE(grid_.commitPendingRow());
    EXPECT_EQ(scalar("SELECT F1 FROM Vectors WHERE N=3").toInt(), 61);
    EXPECT_EQ(writes("update"), 3);
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
}

TEST_F(DataGridTest, BeforeColUpdateCanRefuseOrReplaceTheTypedValue) {
    bindVectors();
    QList<QVariant> olds;
    grid_.BeforeColUpdate = [&](int col, const QVariant& old, QString& text, bool& cancel) {
        olds << old;
        if (col == 2)
            cancel = true;  // the phase is refused
        else if (!vb::IsNumeric(text))
            text = "0";  // letters become 0
        // A cell check may fill the other cells of the row as well.
        if (col == 0) grid_.Columns()[2].setText("15");
    };
    type(0, 2, "99");
    grid_.setCurrentCell(0, 1);
    EXPECT_EQ(shown(0, 2), "30");
    EXPECT_EQ(grid_.pendingRow(), -1) << "a refused cell leaves the row untouched";
    EXPECT_EQ(olds.value(0).toInt(), 30) << "the old value is the stored one";

    QSignalSpy afterCol(&grid_, &DataGrid::AfterColUpdate);
    type(0, 1, "abc");
    grid_.setCurrentCell(1, 1);
    EXPECT_EQ(afterCol.count(), 1);
    EXPECT_DOUBLE_EQ(scalar("SELECT A1 FROM Vectors WHERE N=1").toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(olds.value(1).toDouble(), 10.5);

    // Retyping the same text is an edit too: the check runs on it.
    type(1, 0, "2");
    enter();
    EXPECT_EQ(olds.size(), 3);
    EXPECT_EQ(scalar("SELECT F1 FROM Vectors WHERE N=2").toInt(), 15);
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
}

TEST_F(DataGridTest, NewRowLineAddsARowWithTheTableDefaultsAndTheStampedFields) {
    bindVectors();
    QSignalSpy afterInsert(&grid_, &DataGrid::AfterInsert);
    QSignalSpy afterUpdate(&grid_, &DataGrid::AfterUpdate);
    int inserts = 0;
    grid_.BeforeInsert = [&](bool&) { ++inserts; };
    grid_.BeforeUpdate = [&](bool&) {
        dao::Recordset* rs = dc_.Recordset();
        ASSERT_EQ(rs->editMode(), dao::Recordset::EditMode::AddNew);
        EXPECT_DOUBLE_EQ(rs->Value("A1").toDouble(), 5.0) << "typed cells are in the buffer";
        if (dao::IsNull(rs->Value("N"))) rs->SetValue("N", rs->RecordCount() + 1);
        rs->SetValue("Direction", 2);
        rs->SetValue("Key", 7);
    };
    ASSERT_EQ(grid_.model()->rowCount(), 4);
    ASSERT_TRUE(grid_.isNewRowLine(3));
    type(3, 1, "5");
    type(3, 1, "5");  // a second edit of the same line asks BeforeInsert no more
    // Enter on the new-row line goes on to the next cell, as Tab does: a row is never
    // written with cells the user has not reached.
    enter();
    EXPECT_EQ(writes("insert"), 0);
    EXPECT_EQ(grid_.Row(), 3);
    EXPECT_EQ(grid_.Col(), 2);
    EXPECT_TRUE(grid_.EditActive());
    enterToRowEnd();

    EXPECT_EQ(inserts, 1);
    EXPECT_EQ(writes("insert"), 1);
    EXPECT_EQ(writes("update"), 0);
    EXPECT_EQ(afterUpdate.count(), 1);
    EXPECT_EQ(afterInsert.count(), 1);
    auto rs = db_->OpenRecordset("SELECT * FROM Vectors WHERE N=4");
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(rs->Value("A1").toDouble(), 5.0);
    EXPECT_EQ(rs->Value("F1").toInt(), 0) << "default of the table";
    EXPECT_TRUE(rs->Value("View").toBool()) << "default of the table";
    EXPECT_EQ(rs->Value("Direction").toInt(), 2);
    EXPECT_EQ(rs->Value("Key").toInt(), 7);

    // The grid shows the written row (defaults included) and a fresh new-row line.
    EXPECT_EQ(grid_.RecordCount(), 4);
    EXPECT_EQ(grid_.model()->rowCount(), 5);
    EXPECT_EQ(shown(3, 0), "4");
    EXPECT_EQ(shown(3, 2), "0");
    EXPECT_EQ(grid_.Row(), 4) << "the next row to type: the fresh new-row line";
    EXPECT_EQ(grid_.Col(), 0);
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
}

TEST_F(DataGridTest, TextThatIsNoNumberNeverReachesANumericField) {
    bindModes();
    // An existing row: the write is refused, the row keeps its typed cells and the
    // cursor comes back to it.
    grid_.setCurrentCell(0, 3);
    grid_.Columns()[3].setText(QString::fromUtf8("новое описание"));  // as if typed
    type(0, 1, "abc");
    grid_.setCurrentCell(2, 0);
    ASSERT_EQ(errors_.size(), 1);
    EXPECT_TRUE(errors_[0].contains("M1")) << errors_[0].toStdString();
    EXPECT_TRUE(errors_[0].contains("abc")) << errors_[0].toStdString();
    EXPECT_EQ(scalar("SELECT count(*) FROM Mode WHERE typeof(Param1)='text'").toInt(), 0);
    EXPECT_DOUBLE_EQ(scalar("SELECT Param1 FROM Mode WHERE N=1").toDouble(), 1.5);
    EXPECT_EQ(scalar("SELECT Mode FROM Mode WHERE N=1").toString(), QString::fromUtf8("режим 1"))
        << "nothing of the row is written";
    QCoreApplication::processEvents();
    EXPECT_EQ(grid_.Row(), 0);
    EXPECT_EQ(grid_.pendingRow(), 0);
    EXPECT_EQ(shown(0, 1), "abc");

    // Corrected, the row goes in.
    type(0, 1, "2,25");
    grid_.setCurrentCell(2, 0);
    EXPECT_EQ(errors_.size(), 1) << errors_.join('\n').toStdString();
    EXPECT_DOUBLE_EQ(scalar("SELECT Param1 FROM Mode WHERE N=1").toDouble(), 2.25);
    EXPECT_EQ(scalar("SELECT Mode FROM Mode WHERE N=1").toString(),
              QString::fromUtf8("новое описание"));

    // A new row with a bad date is not stored at all.
    type(3, 0, "4");
    type(3, 2, "xyz");
    enterToRowEnd();
    EXPECT_EQ(errors_.size(), 2);
    EXPECT_EQ(scalar("SELECT count(*) FROM Mode").toInt(), 3);
    key(Qt::Key_Escape);
    EXPECT_EQ(grid_.pendingRow(), -1);
    EXPECT_EQ(grid_.model()->rowCount(), 4);
}

// A new row that cannot be written, ended with Enter or with Tab past its last cell:
// the message comes at once, and the cursor waits on the bad cell, the row still in
// edit; typed over there, the row goes in.
TEST_F(DataGridTest, ARowThatCannotBeWrittenSaysSoAtOnceAndWaitsOnTheBadCell) {
    bindVectors();
    for (const Qt::Key end : {Qt::Key_Return, Qt::Key_Tab}) {
        SCOPED_TRACE(end == Qt::Key_Return ? "Enter" : "Tab");
        errors_.clear();
        const int line = grid_.RecordCount();
        const int stored = scalar("SELECT count(*) FROM Vectors").toInt();
        type(line, 1, "1e40");
        key(Qt::Key_Tab);
        ASSERT_NE(editor(), nullptr) << "Tab goes on to the phase";
        QTest::keyClicks(editor(), "5");
        QTest::keyClick(editor(), end);
        ASSERT_EQ(errors_.size(), 1) << "at once, not when another row is clicked";
        EXPECT_TRUE(errors_[0].contains("1e40")) << errors_[0].toStdString();
        QCoreApplication::processEvents();
        EXPECT_EQ(grid_.Row(), line);
        EXPECT_EQ(grid_.Col(), 1) << "on the amplitude that cannot be written";
        EXPECT_EQ(grid_.pendingRow(), line) << "the row still in edit";
        EXPECT_EQ(shown(line, 1), "1e40");
        EXPECT_EQ(shown(line, 2), "5") << "the other typed cell kept";
        EXPECT_EQ(scalar("SELECT count(*) FROM Vectors").toInt(), stored);

        // The next keys replace the bad text.
        type(line, 1, "12");
        key(end);  // on to the phase, Enter as Tab
        key(end);
        EXPECT_EQ(errors_.size(), 1) << errors_.join('\n').toStdString();
        EXPECT_EQ(scalar("SELECT count(*) FROM Vectors").toInt(), stored + 1);
        EXPECT_EQ(scalar("SELECT F1 FROM Vectors WHERE A1=12").toInt(), 5);
        EXPECT_TRUE(grid_.isNewRowLine(grid_.Row()));
        EXPECT_EQ(grid_.Col(), 0) << "the next row from its first column";
        EXPECT_EQ(grid_.pendingRow(), -1);
    }
}

TEST_F(DataGridTest, WithoutAnErrorHandlerTheMessageGoesToAMessageBox) {
    ScopedScriptedInteraction user;
    grid_.Error = nullptr;
    bindModes();
    type(0, 1, "x");
    enter();
    ASSERT_EQ(user->calls(ScriptedInteraction::Kind::MessageBox).size(), 1);
    EXPECT_EQ(user->last().flags & vbExclamation, vbExclamation);
    EXPECT_EQ(scalar("SELECT count(*) FROM Mode WHERE typeof(Param1)='text'").toInt(), 0);
}

TEST_F(DataGridTest, AllowAndLockDecideWhatCanBeTyped) {
    bindVectors();
    struct Case {
        const char* what;
        bool allowUpdate;
        bool allowAddNew;
        bool lockA;
        int row;
        // The cell the key is typed into: the amplitude, or with it locked the row's
        // first cell that takes typing; -1 when the row takes none (a beep).
        int editCol;
    };
    const Case cases[] = {
        {"open grid, existing row", true, true, false, 0, 1},
        {"open grid, new-row line", true, true, false, 3, 1},
        {"locked column", true, true, true, 0, 0},
        {"locked column on the new-row line", true, true, true, 3, 0},
        {"no update, existing row", false, true, false, 1, -1},
        {"no update, new-row line", false, true, false, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        grid_.setAllowUpdate(c.allowUpdate);
        grid_.setAllowAddNew(c.allowAddNew);
        grid_.Columns()[1].setLocked(c.lockA);
        type(c.row, 1, "77");
        EXPECT_EQ(grid_.EditActive(), c.editCol >= 0);
        EXPECT_EQ(grid_.Row(), c.row) << "a key never moves the cursor to another row";
        EXPECT_EQ(grid_.Col(), c.editCol >= 0 ? c.editCol : 1);
        if (c.editCol >= 0) {
            EXPECT_EQ(static_cast<QLineEdit*>(editor())->text(), "77");
        }
        key(Qt::Key_Escape);
        key(Qt::Key_Escape);
        EXPECT_EQ(grid_.pendingRow(), -1);
    }
    EXPECT_EQ(scalar("SELECT count(*) FROM Vectors WHERE A1=77").toInt(), 0);
    EXPECT_EQ(writes("update") + writes("insert"), 0);

    // Without adding there is no new-row line.
    grid_.setAllowAddNew(false);
    EXPECT_EQ(grid_.model()->rowCount(), 3);
    EXPECT_FALSE(grid_.isNewRowLine(3));
    grid_.setAllowAddNew(true);
    EXPECT_EQ(grid_.model()->rowCount(), 4);
    EXPECT_EQ(grid_.model()->headerData(3, Qt::Vertical).toString(), "*");
}

TEST_F(DataGridTest, BeforeColEditAndBeforeInsertCanRefuseTheEdit) {
    bindVectors();
    grid_.BeforeColEdit = [&](int col, bool& cancel) {
        // The data control stands on the row being edited.
        cancel = col == 2 && dc_.Recordset()->Value("N").toInt() == 2;
    };
    grid_.BeforeInsert = [](bool& cancel) { cancel = true; };
    type(1, 2, "5");
    EXPECT_FALSE(grid_.EditActive());
    type(0, 2, "5");
    EXPECT_TRUE(grid_.EditActive());
    key(Qt::Key_Escape);
    type(3, 1, "5");
    EXPECT_FALSE(grid_.EditActive());
    EXPECT_EQ(grid_.pendingRow(), -1);
}

TEST_F(DataGridTest, BeforeUpdateCancelOrErrorLeavesTheRowUnwritten) {
    bindVectors();
    bool refuse = true;
    grid_.BeforeUpdate = [&](bool& cancel) {
        if (refuse)
            cancel = true;
        else
            dc_.Recordset()->SetValue("Direction", "not a number");  // raises dao::Error
    };
    type(0, 1, "1");
    grid_.setCurrentCell(2, 0);
    EXPECT_EQ(writes("update"), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid_.Row(), 0) << "back on the row that was not written";
    EXPECT_TRUE(errors_.isEmpty());

    refuse = false;
    grid_.setCurrentCell(2, 0);
    EXPECT_EQ(writes("update"), 0);
    EXPECT_EQ(errors_.size(), 1) << errors_.join('\n').toStdString();
    EXPECT_EQ(dc_.Recordset()->editMode(), dao::Recordset::EditMode::None);
}

TEST_F(DataGridTest, ColumnsShowTheirCaptionsFormatsAlignmentAndVisibility) {
    bindVectors();
    EXPECT_EQ(grid_.model()->headerData(1, Qt::Horizontal).toString(), "А");
    EXPECT_EQ(shown(0, 1), "10,50");
    EXPECT_EQ(shown(2, 1), "31,50");
    EXPECT_EQ(shown(0, 2), "30");

    grid_.Columns()[1].setCaption("Опора 1(A)");
    grid_.Columns()[1].setNumberFormat("0.000");
    EXPECT_EQ(grid_.model()->headerData(1, Qt::Horizontal).toString(), "Опора 1(A)");
    EXPECT_EQ(shown(0, 1), "10,500");

    auto alignment = [&](int col) {
        return Qt::Alignment(grid_.model()->index(0, col).data(Qt::TextAlignmentRole).toInt()) &
               Qt::AlignHorizontal_Mask;
    };
    EXPECT_EQ(alignment(1), Qt::AlignRight) << "general: numbers to the right";
    grid_.Columns()[1].setAlignment(dbgCenter);
    EXPECT_EQ(alignment(1), Qt::AlignHCenter);
    grid_.Columns()[1].setAlignment(dbgLeft);
    EXPECT_EQ(alignment(1), Qt::AlignLeft);

    // A hidden column is not shown and keeps its width for when it comes back.
    grid_.Columns()[2].setWidth(1500);
    grid_.Columns()[2].setVisible(false);
    EXPECT_TRUE(grid_.isColumnHidden(2));
    EXPECT_FALSE(grid_.Columns()[2].Visible());
    EXPECT_DOUBLE_EQ(grid_.Columns()[2].Width(), 1500);
    grid_.setCurrentCell(0, 1);
    key(Qt::Key_Tab);
    EXPECT_EQ(grid_.Col(), 0) << "Tab skips the hidden column to the next row";
    grid_.Columns()[2].setVisible(true);
    EXPECT_FALSE(grid_.isColumnHidden(2));
    EXPECT_EQ(grid_.columnWidth(2), 100);

    // Hidden and widths survive a refresh, which rebuilds the header.
    grid_.Columns()[0].setVisible(false);
    dc_.Refresh();
    EXPECT_TRUE(grid_.isColumnHidden(0));
    EXPECT_EQ(grid_.columnWidth(2), 100);

    EXPECT_EQ(grid_.Columns().Find("f1"), &grid_.Columns()[2]);
    EXPECT_EQ(grid_.Columns().Find("Key"), nullptr);
    EXPECT_THROW(grid_.Columns()[3], std::out_of_range);
}

TEST_F(DataGridTest, ACaptionWiderThanItsColumnKeepsItsEnd) {
    bindVectors();
    const int oneLine = grid_.horizontalHeader()->sizeHint().height();
    // What the header hands the style to draw in a section.
    struct Access : QHeaderView {
        using QHeaderView::initStyleOptionForIndex;
    };
    const auto drawn = [&](int col) {
        QStyleOptionHeaderV2 option;
        (grid_.horizontalHeader()->*(&Access::initStyleOptionForIndex))(&option, col);
        return option.text;
    };
    grid_.Columns()[1].setCaption("Подшипник 1 ЦВД передний(А)");
    grid_.Columns()[1].setWidth(1200);
    const QString cut = drawn(1);
    EXPECT_TRUE(cut.startsWith("Под")) << cut.toStdString();
    EXPECT_TRUE(cut.endsWith("(А)")) << cut.toStdString();
    EXPECT_TRUE(cut.contains(QChar(0x2026)));
    EXPECT_EQ(drawn(2), "Ф") << "a caption that fits stays whole";

    // Wider, the caption goes onto a second header line whole, broken between words,
    // and the header grows by that line; the current column's bold caption fits too.
    grid_.Columns()[1].setCaption("Опора 1 ТВД(А)");
    grid_.Columns()[2].setCaption("Опора 1 ТВД(Ф)");
    QFont bold = grid_.horizontalHeader()->font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    grid_.Columns()[1].setWidth(vb::PixelsToTwips(fm.horizontalAdvance("Опора 1 ТВД") + 16));
    const QStringList lines = drawn(1).split('\n');
    ASSERT_EQ(lines.size(), 2) << drawn(1).toStdString();
    EXPECT_EQ(lines[0] + " " + lines[1], "Опора 1 ТВД (А)");
    EXPECT_GT(grid_.horizontalHeader()->sizeHint().height(), oneLine);
    const QHeaderView* h = grid_.horizontalHeader();
    const int margin = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
    for (const QString& line : lines)
        EXPECT_LE(fm.horizontalAdvance(line), h->sectionSize(1) - 2 * margin) << line.toStdString();
}

// A row typed across a grid wider than its window: the run number stays in view over
// the scrolled columns, a cell is never left under it, and Enter brings the view back
// to the next row's start.
TEST_F(DataGridTest, WideRowsKeepTheRunNumberInViewAndEnterStartsTheNextRow) {
    QStringList fields;
    for (int i = 1; i <= 12; ++i) fields << QString("P%1 SINGLE").arg(i);
    db_->Execute("CREATE TABLE Wide (N LONG, " + fields.join(", ") + ")");
    db_->Execute("INSERT INTO Wide (N, P1) VALUES (1, 5)");
    grid_.setFirstColumnFrozen(true);
    grid_.Columns().Add("№ режима", "N");
    for (int i = 1; i <= 12; ++i) grid_.Columns().Add(QString("M%1").arg(i), QString("P%1").arg(i));
    grid_.setDataSource(&dc_);
    dc_.setRecordSource("SELECT * FROM Wide ORDER BY N");
    ASSERT_TRUE(dc_.Refresh());
    grid_.resize(360, 200);
    show();
    auto* frozen = grid_.findChild<QTableView*>("frozenColumn");
    ASSERT_NE(frozen, nullptr);
    EXPECT_FALSE(frozen->isVisible()) << "nothing to keep while the start is in view";

    const int rows = grid_.RecordCount();
    for (int c = 1; c <= 12; ++c) type(rows, c, QString::number(c));
    QApplication::processEvents();
    ASSERT_GT(grid_.horizontalScrollBar()->value(), 0);
    EXPECT_TRUE(frozen->isVisible());
    EXPECT_EQ(frozen->geometry().left(), grid_.viewport()->geometry().left());
    EXPECT_EQ(frozen->columnWidth(0), grid_.columnWidth(0));
    EXPECT_GE(grid_.visualRect(grid_.currentIndex()).left(), grid_.columnWidth(0));

    // Back by one cell at a time: the cell comes out from under the run number.
    grid_.setCurrentCell(rows, 11);  // leaves the editor, keeps the row's typed cells
    for (int c = 11; c > 1; --c) {
        key(Qt::Key_Left);
        if (grid_.horizontalScrollBar()->value() > 0) {
            EXPECT_GE(grid_.visualRect(grid_.currentIndex()).left(), grid_.columnWidth(0)) << c;
        }
    }

    grid_.setCurrentCell(rows, 12);
    key(Qt::Key_Return);
    EXPECT_EQ(grid_.pendingRow(), -1);
    EXPECT_EQ(scalar("SELECT P12 FROM Wide WHERE P1=1").toInt(), 12);
    EXPECT_EQ(grid_.Row(), rows + 1);
    EXPECT_EQ(grid_.Col(), 0);
    EXPECT_EQ(grid_.horizontalScrollBar()->value(), 0);
    EXPECT_FALSE(frozen->isVisible());
    EXPECT_TRUE(errors_.isEmpty()) << errors_.join('\n').toStdString();
}

TEST_F(DataGridTest, WidthsAndRowHeightAreInTwips) {
    bindVectors();
    QSignalSpy resized(&grid_, &DataGrid::ColResize);
    grid_.Columns()[0].setWidth(1000);
    EXPECT_EQ(grid_.columnWidth(0), 67);
    EXPECT_DOUBLE_EQ(grid_.Columns()[0].Width(), 1000) << "the width set is the width read";
    EXPECT_EQ(resized.count(), 0) << "only a resize by the user is reported";

    grid_.horizontalHeader()->resizeSection(1, 80);  // as by dragging the header
    EXPECT_DOUBLE_EQ(grid_.Columns()[1].Width(), 1200);
    ASSERT_EQ(resized.count(), 1);
    EXPECT_EQ(resized[0][0].toInt(), 1);

    grid_.setRowHeight(300);
    EXPECT_EQ(grid_.rowHeight(0), 20);
    EXPECT_EQ(grid_.rowHeight(3), 20);
    EXPECT_DOUBLE_EQ(grid_.RowHeight(), 300);
}

TEST_F(DataGridTest, DeleteKeyDeletesTheSelectedRowsUnlessRefused) {
    bindVectors();
    QSignalSpy afterDelete(&grid_, &DataGrid::AfterDelete);
    QList<int> asked;
    bool refuse = true;
    grid_.BeforeDelete = [&](bool& cancel) {
        asked << dc_.Recordset()->Value("N").toInt();  // the row about to go
        cancel = refuse;
    };
    grid_.selectRow(1);
    key(Qt::Key_Delete);
    EXPECT_EQ(asked, QList<int>{2});
    EXPECT_EQ(scalar("SELECT count(*) FROM Vectors").toInt(), 3);
    EXPECT_EQ(grid_.RecordCount(), 3);
    EXPECT_EQ(afterDelete.count(), 0);

    refuse = false;
    grid_.selectRow(0);
    grid_.selectionModel()->select(grid_.model()->index(2, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    key(Qt::Key_Delete);
    EXPECT_EQ(scalar("SELECT count(*) FROM Vectors").toInt(), 1);
    EXPECT_EQ(scalar("SELECT N FROM Vectors").toInt(), 2);
    EXPECT_EQ(grid_.RecordCount(), 1);
    EXPECT_EQ(shown(0, 0), "2");
    EXPECT_EQ(afterDelete.count(), 2);
    ASSERT_EQ(grid_.Row(), 0);
    EXPECT_EQ(dc_.Recordset()->Value("N").toInt(), 2) << "data control on a live row";

    // With whole rows highlighted, the current row is the selected one.
    db_->Execute("INSERT INTO Vectors (N, Key) VALUES (5, 7)");
    dc_.Refresh();
    grid_.setMarqueeStyle(dbgHighlightRow);
    grid_.setCurrentCell(1, 1);
    key(Qt::Key_Delete);
    EXPECT_EQ(scalar("SELECT count(*) FROM Vectors WHERE N=5").toInt(), 0);
    EXPECT_EQ(afterDelete.count(), 3);

    // Not allowed: the key does nothing and nobody is asked.
    grid_.setAllowDelete(false);
    asked.clear();
    grid_.selectRow(0);
    key(Qt::Key_Delete);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(scalar("SELECT count(*) FROM Vectors").toInt(), 1);
}

TEST_F(DataGridTest, RefreshShowsRowsWrittenFromOutside) {
    bindVectors();
    db_->Execute("INSERT INTO Vectors (N, A1, F1, Key) VALUES (4, 1234.5, 0, 7)");
    EXPECT_EQ(grid_.RecordCount(), 3);
    ASSERT_TRUE(dc_.Refresh());
    EXPECT_EQ(grid_.RecordCount(), 4);
    EXPECT_EQ(shown(3, 1), "1\u00A0234,50");
    EXPECT_EQ(grid_.Row(), 0);

    // A refresh drops what was typed and not yet written.
    type(1, 1, "8");
    key(Qt::Key_Tab);
    ASSERT_EQ(grid_.pendingRow(), 1);
    ASSERT_TRUE(dc_.Refresh());
    EXPECT_EQ(grid_.pendingRow(), -1);
    EXPECT_EQ(shown(1, 1), "21,00");
    EXPECT_EQ(writes("update"), 0);

    // Written through the data control's own recordset: UpdateControls shows it.
    dao::Recordset* rs = dc_.Recordset();
    rs->Edit();
    rs->SetValue("F1", 5);
    rs->Update();
    dc_.UpdateControls();
    EXPECT_EQ(shown(0, 2), "5");

    // A new query replaces the rows.
    dc_.setRecordSource("SELECT * FROM Vectors WHERE Key=? ORDER BY N DESC", {7});
    ASSERT_TRUE(dc_.Refresh());
    EXPECT_EQ(shown(0, 0), "4");
    EXPECT_EQ(dc_.RecordSource(), "SELECT * FROM Vectors WHERE Key=? ORDER BY N DESC");
}

// A refresh that reads back the same rows tells the view only the cells that differ
// (so it repaints no more), and otherwise leaves the grid as a full reload would.
TEST_F(DataGridTest, RefreshOfTheSameRowsTellsOnlyTheChangedCells) {
    bindVectors();
    QSignalSpy reset(grid_.model(), &QAbstractItemModel::modelReset);
    QSignalSpy changed(grid_.model(), &QAbstractItemModel::dataChanged);
    QSignalSpy header(grid_.model(), &QAbstractItemModel::headerDataChanged);
    grid_.selectRow(2);
    ASSERT_FALSE(grid_.selectionModel()->selectedIndexes().isEmpty());

    db_->Execute("UPDATE Vectors SET A1=77 WHERE N=2");
    db_->Execute("UPDATE Vectors SET F1=NULL WHERE N=3");
    ASSERT_TRUE(dc_.Refresh());
    EXPECT_EQ(reset.count(), 0);
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed[0][0].toModelIndex(), grid_.model()->index(1, 1));
    EXPECT_EQ(changed[0][1].toModelIndex(), grid_.model()->index(1, 1));
    EXPECT_EQ(changed[1][0].toModelIndex(), grid_.model()->index(2, 2));
    EXPECT_EQ(shown(1, 1), "77,00");
    EXPECT_EQ(shown(2, 2), "");
    EXPECT_EQ(grid_.Row(), dc_.Recordset()->AbsolutePosition());
    for (const QModelIndex& i : grid_.selectionModel()->selectedIndexes()) EXPECT_EQ(i.row(), grid_.Row());

    // Nothing changed: nothing told, the current cell not selected again (which repaints
    // it and its headers); a column set as it is stays as it is.
    changed.clear();
    QSignalSpy selected(grid_.selectionModel(), &QItemSelectionModel::selectionChanged);
    QSignalSpy current(grid_.selectionModel(), &QItemSelectionModel::currentChanged);
    ASSERT_TRUE(dc_.Refresh());
    EXPECT_EQ(selected.count(), 0);
    EXPECT_EQ(current.count(), 0);
    grid_.Columns()[1].setCaption("А");
    grid_.Columns()[1].setVisible(true);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(header.count(), 0);
    EXPECT_EQ(reset.count(), 0);

    // A row more of the same query is inserted, not a full reload.
    QSignalSpy inserted(grid_.model(), &QAbstractItemModel::rowsInserted);
    db_->Execute("INSERT INTO Vectors (N, A1, F1, Key) VALUES (4, 1, 1, 7)");
    ASSERT_TRUE(dc_.Refresh());
    EXPECT_EQ(reset.count(), 0);
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 3);
    EXPECT_EQ(inserted[0][2].toInt(), 3);
    EXPECT_EQ(grid_.RecordCount(), 4);

    // Many changed cells at once come as one block (of the rows shown: a row the view
    // never asked for has nothing on screen to repaint).
    changed.clear();
    for (int i = 0; i < 30; ++i)
        db_->Execute("INSERT INTO Vectors (N, A1, F1, Key) VALUES (?, 1, 1, 7)", {10 + i});
    ASSERT_TRUE(dc_.Refresh());
    for (int r = 0; r < grid_.RecordCount(); ++r) shown(r, 2);
    db_->Execute("UPDATE Vectors SET A1=A1+1, F1=F1+1");
    changed.clear();
    ASSERT_TRUE(dc_.Refresh());
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex(), grid_.model()->index(0, 1));
    EXPECT_EQ(changed[0][1].toModelIndex(), grid_.model()->index(33, 2));
    EXPECT_EQ(shown(33, 2), "2");
}

// Rows written through the data control's own recordset: the grid takes the row added
// as one row inserted and stays on its current row.
TEST_F(DataGridTest, UpdateControlsInsertsTheRowAddedAndKeepsTheCurrentRow) {
    bindVectors();
    grid_.setCurrentCell(1, 2);
    QSignalSpy reset(grid_.model(), &QAbstractItemModel::modelReset);
    QSignalSpy inserted(grid_.model(), &QAbstractItemModel::rowsInserted);
    dao::Recordset* rs = dc_.Recordset();
    rs->AddNew();
    rs->SetValue("N", 9);
    rs->SetValue("Key", 7);
    rs->Update();
    dc_.UpdateControls();
    EXPECT_EQ(reset.count(), 0);
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 3);
    EXPECT_EQ(grid_.RecordCount(), 4);
    EXPECT_EQ(shown(3, 0), "9");
    EXPECT_EQ(grid_.Row(), 1);
    EXPECT_TRUE(grid_.isNewRowLine(4));
}

// The same query refreshed runs again in the recordset the control holds: the rows as
// the query now gives them, the current row the first, nothing typed kept.
TEST_F(DataGridTest, ARefreshOfTheSameQueryRunsItAgainInTheSameRecordset) {
    bindVectors();
    dao::Recordset* rs = dc_.Recordset();
    dc_.setPosition(2);
    db_->Execute("INSERT INTO Vectors (N, A1, F1, Key) VALUES (0, 5, 5, 7)");
    db_->Execute("DELETE FROM Vectors WHERE N=2");
    dc_.setRecordSource(dc_.RecordSource(), dc_.RecordSourceParams());
    ASSERT_TRUE(dc_.Refresh());
    EXPECT_EQ(dc_.Recordset(), rs);
    EXPECT_EQ(rs->RecordCount(), 3);
    EXPECT_EQ(rs->AbsolutePosition(), 0);
    EXPECT_EQ(rs->Value("N").toInt(), 0);
    EXPECT_EQ(grid_.RecordCount(), 3);
    EXPECT_EQ(shown(0, 0), "0");
    EXPECT_EQ(shown(1, 0), "1");
    EXPECT_EQ(shown(2, 0), "3");
    EXPECT_EQ(grid_.Row(), 0);
}

// The grid draws the texts it laid out once exactly where the style draws them: the
// same cells painted by the plain delegate give the same picture.
TEST_F(DataGridTest, CellsLookAsTheStyleDrawsThem) {
    bindModes();
    grid_.Columns()[1].setAlignment(dbgCenter);
    grid_.Columns()[3].setWidth(600);  // too narrow: elided
    grid_.setCurrentCell(1, 1);
    grid_.selectRow(2);
    QCoreApplication::processEvents();
    const QImage ours = grid_.viewport()->grab().toImage();
    QAbstractItemDelegate* own = grid_.itemDelegate();
    QStyledItemDelegate plain;
    grid_.setItemDelegate(&plain);
    QCoreApplication::processEvents();
    const QImage style = grid_.viewport()->grab().toImage();
    grid_.setItemDelegate(own);
    EXPECT_EQ(ours, style);
}

// The grid draws its lines itself: where, and in the colour, a plain table view with
// the same model, columns and rows draws them, with a column hidden and the view
// scrolled across, and none past the last column and row.
TEST_F(DataGridTest, LinesLieWhereThePlainViewDrawsThem) {
    bindModes();
    QTableView plain;
    plain.setModel(grid_.model());
    QStyledItemDelegate delegate;
    plain.setItemDelegate(&delegate);
    plain.setSelectionModel(grid_.selectionModel());
    plain.setWordWrap(false);
    plain.setFont(grid_.font());
    plain.setPalette(grid_.palette());
    plain.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    plain.verticalHeader()->setDefaultSectionSize(grid_.rowHeight(0));
    plain.verticalHeader()->setFixedWidth(grid_.verticalHeader()->width());
    plain.horizontalHeader()->setFixedHeight(grid_.horizontalHeader()->height());
    plain.resize(grid_.size());
    plain.setHorizontalScrollBarPolicy(grid_.horizontalScrollBarPolicy());
    plain.setVerticalScrollBarPolicy(grid_.verticalScrollBarPolicy());
    plain.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&plain));
    const auto same = [&](const char* layout) {
        for (int c = 0; c < grid_.model()->columnCount(); ++c) {
            plain.setColumnWidth(c, grid_.columnWidth(c));
            plain.setColumnHidden(c, grid_.isColumnHidden(c));
        }
        QCoreApplication::processEvents();
        plain.horizontalScrollBar()->setValue(grid_.horizontalScrollBar()->value());
        QCoreApplication::processEvents();
        ASSERT_EQ(plain.viewport()->size(), grid_.viewport()->size()) << layout;
        EXPECT_EQ(grid_.viewport()->grab().toImage(), plain.viewport()->grab().toImage()) << layout;
    };
    same("room past the last column and row");
    grid_.Columns()[2].setVisible(false);
    grid_.Columns()[3].setWidth(9000);
    grid_.horizontalScrollBar()->setValue(grid_.horizontalScrollBar()->maximum() / 3);
    same("a column hidden, scrolled across");
}

// A refresh leaves a column layout that stands as it is (no section shown and hidden
// again, which lays out the header and repaints the whole grid), and a column shown
// again afterwards comes back at its width.
TEST_F(DataGridTest, RefreshLeavesTheColumnLayoutAlone) {
    bindVectors();
    grid_.Columns()[2].setVisible(false);
    grid_.Columns()[1].setWidth(1500);
    ASSERT_TRUE(dc_.Refresh());
    QSignalSpy resized(grid_.horizontalHeader(), &QHeaderView::sectionResized);
    db_->Execute("UPDATE Vectors SET A1=A1+1");
    ASSERT_TRUE(dc_.Refresh());
    ASSERT_TRUE(dc_.Refresh());
    EXPECT_EQ(resized.count(), 0);
    EXPECT_TRUE(grid_.isColumnHidden(2));
    EXPECT_EQ(grid_.columnWidth(1), 100);

    grid_.Columns()[2].setVisible(true);
    EXPECT_FALSE(grid_.isColumnHidden(2));
    EXPECT_EQ(grid_.columnWidth(2), grid_.fittedWidth(2));
    grid_.Columns()[2].setWidth(900);
    grid_.Columns()[2].setVisible(false);
    ASSERT_TRUE(dc_.Refresh());
    grid_.Columns()[2].setVisible(true);
    EXPECT_EQ(grid_.columnWidth(2), 60);
}

TEST_F(DataGridTest, ABadQueryLeavesAnEmptyGridAndAMessage) {
    bindVectors();
    QSignalSpy failed(&dc_, &DataControl::Error);
    dc_.setRecordSource("SELECT * FROM NoSuchTable");
    EXPECT_FALSE(dc_.Refresh());
    EXPECT_EQ(failed.count(), 1);
    EXPECT_EQ(errors_.size(), 1);
    EXPECT_EQ(dc_.Recordset(), nullptr);
    EXPECT_EQ(grid_.model()->rowCount(), 0);
    type(0, 0, "1");  // nothing to type into, nothing breaks
    EXPECT_EQ(grid_.pendingRow(), -1);
}

TEST_F(DataGridTest, AQueryOverSeveralTablesIsReadOnly) {
    grid_.setDataSource(&dc_);
    dc_.setRecordSource(
        "SELECT Vectors.N, Mode.Mode FROM Vectors INNER JOIN Mode ON Vectors.N = Mode.N "
        "ORDER BY Vectors.N");
    ASSERT_TRUE(dc_.Refresh());
    show();
    // No columns given: every field under its name, no new-row line.
    ASSERT_EQ(grid_.Columns().Count(), 2);
    EXPECT_EQ(grid_.Columns()[1].DataField(), "Mode");
    EXPECT_EQ(grid_.model()->rowCount(), 3);
    EXPECT_EQ(shown(1, 1), QString::fromUtf8("режим 2"));
    type(0, 0, "9");
    EXPECT_FALSE(grid_.EditActive());
}

TEST_F(DataGridTest, TheCurrentRowFollowsBothWays) {
    bindVectors();
    QSignalSpy reposition(&dc_, &DataControl::Reposition);
    QSignalSpy rowCol(&grid_, &DataGrid::RowColChange);
    grid_.setCurrentCell(2, 1);
    EXPECT_EQ(dc_.Recordset()->Value("N").toInt(), 3);
    EXPECT_GE(reposition.count(), 1);
    ASSERT_GE(rowCol.count(), 1);
    EXPECT_EQ(rowCol.last()[0].toInt(), 0);
    // The new-row line has no current record.
    grid_.setCurrentCell(3, 1);
    EXPECT_TRUE(dc_.Recordset()->Eof());
    EXPECT_THROW(dc_.Recordset()->Value("N"), dao::Error);
    // Moves of the data control move the grid.
    dc_.MoveFirst();
    EXPECT_EQ(grid_.Row(), 0);
    dc_.MoveNext();
    EXPECT_EQ(grid_.Row(), 1);
    EXPECT_EQ(grid_.Col(), 1);
}

TEST_F(DataGridTest, CaptionHeaderClickAndMouseUp) {
    bindVectors();
    auto* title = grid_.findChild<QLabel*>();
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->isHidden()) << "an empty caption shows no title bar";
    grid_.setCaption("Таблица векторов");
    EXPECT_EQ(grid_.Caption(), "Таблица векторов");
    EXPECT_TRUE(title->isVisible());
    EXPECT_EQ(title->text(), "Таблица векторов");
    // The title lies over the top of the header, above its sections.
    const QRect sections(grid_.horizontalHeader()->viewport()->mapTo(&grid_, QPoint()),
                         grid_.horizontalHeader()->viewport()->size());
    EXPECT_LE(title->geometry().bottom(), sections.top());
    EXPECT_GT(sections.height(), 0);
    EXPECT_LE(sections.bottom(), grid_.viewport()->geometry().top());
    grid_.setCaption("");
    EXPECT_TRUE(title->isHidden());

    QSignalSpy head(&grid_, &DataGrid::HeadClick);
    QHeaderView* header = grid_.horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(2) + 5, 5));
    ASSERT_EQ(head.count(), 1);
    EXPECT_EQ(head[0][0].toInt(), 2);

    QSignalSpy up(&grid_, &DataGrid::MouseUp);
    const QRect cell = grid_.visualRect(grid_.model()->index(1, 1));
    QTest::mouseClick(grid_.viewport(), Qt::RightButton, {}, cell.center());
    ASSERT_EQ(up.count(), 1);
    EXPECT_EQ(up[0][0].value<Qt::MouseButton>(), Qt::RightButton);
    EXPECT_EQ(up[0][2].toPoint(), grid_.viewport()->mapTo(&grid_, cell.center()));
}

// Typing a row and writing it repaints the row's cells and selector, not every row
// with the empty space under them (a table lays out all its rows again after a
// header change, and repaints its whole viewport for any range of cells).
TEST_F(DataGridTest, WritingARowRepaintsThatRowOnly) {
    bindVectors();
    QApplication::processEvents();
    struct Painted : QObject {
        QRegion region;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) region += static_cast<QPaintEvent*>(e)->region();
            return false;
        }
    } painted;
    grid_.viewport()->installEventFilter(&painted);
    type(1, 1, "12,5");
    grid_.setCurrentCell(1, 2);
    QApplication::processEvents();
    painted.region = QRegion();
    ASSERT_TRUE(grid_.commitPendingRow());
    EXPECT_EQ(scalar("SELECT A1 FROM Vectors WHERE N=2").toDouble(), 12.5);
    QTest::qWait(50);  // a layout put off to a timer repaints in a later turn
    const QRect row(0, grid_.rowViewportPosition(1), grid_.viewport()->width(), grid_.rowHeight(1));
    EXPECT_FALSE(painted.region.isEmpty()) << "the written row shows its stored text";
    EXPECT_TRUE(row.contains(painted.region.boundingRect()))
        << "painted " << painted.region.boundingRect().y() << "+" << painted.region.boundingRect().height()
        << ", the row is " << row.y() << "+" << row.height();
    grid_.viewport()->removeEventFilter(&painted);
}

// Each layout of a titled grid used to move its viewport away and back, which
// repainted the whole window at every refresh.
TEST_F(DataGridTest, ATitledGridLaidOutAgainLeavesItsViewportWhereItIs) {
    bindVectors();
    grid_.setCaption("Таблица векторов");
    QApplication::processEvents();
    const QRect before = grid_.viewport()->geometry();

    struct Moves : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Move || e->type() == QEvent::Resize) ++count;
            return false;
        }
    } moves;
    grid_.viewport()->installEventFilter(&moves);
    grid_.setCaption("Таблица векторов");
    grid_.doItemsLayout();
    ASSERT_TRUE(dc_.Refresh());
    QApplication::processEvents();
    EXPECT_EQ(moves.count, 0);
    EXPECT_EQ(grid_.viewport()->geometry(), before);

    grid_.setCaption("Другая таблица");
    grid_.doItemsLayout();
    QApplication::processEvents();
    EXPECT_EQ(moves.count, 0) << "a caption of the same height moves nothing";
    grid_.viewport()->removeEventFilter(&moves);
}

TEST(CellText, FollowsTheColumnFormat) {
    using dao::FieldType;
    const QDateTime day(QDate(2026, 12, 17), QTime(0, 0));
    const QDateTime moment(QDate(2026, 12, 17), QTime(14, 5));
    struct Case {
        QVariant value;
        FieldType type;
        const char* format;
        QString expected;
    };
    const Case cases[] = {
        {1234.5, FieldType::Single, "Standard", "1\u00A0234,50"},
        {-0.125, FieldType::Double, "Standard", "-0,13"},
        {static_cast<double>(0.1f), FieldType::Single, "", "0,1"},
        {static_cast<double>(0.1f), FieldType::Single, "General Number", "0,1"},
        {static_cast<double>(2.675f), FieldType::Single, "0.00", "2,68"},
        {1.0 / 3.0, FieldType::Double, "", "0,333333333333333"},
        {30, FieldType::Long, "General Number", "30"},
        {1234, FieldType::Long, "Standard", "1\u00A0234,00"},
        {day, FieldType::Date, "", "17.12.2026"},
        {moment, FieldType::Date, "", "17.12.2026 14:05:00"},
        {day, FieldType::Date, "Long Date", "17 декабря 2026 г."},
        {QVariant(), FieldType::Single, "Standard", ""},
        {QString("abc"), FieldType::Text, "Standard", "abc"},
        {true, FieldType::Boolean, "", "True"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.toStdString() + " / " + c.format);
        EXPECT_EQ(cellDisplayText(c.value, c.type, c.format), c.expected);
    }
    // A Single's own seven digits over its whole range, as its text reads back.
    std::mt19937 random(46);
    std::uniform_real_distribution<float> mantissa(-1.0f, 1.0f);
    std::uniform_int_distribution<int> exponent(-140, 128);
    for (int i = 0; i < 20000; ++i) {
        const float f = std::ldexp(mantissa(random), exponent(random));
        if (!std::isfinite(f)) continue;
        const double seven = vb::ParseNumber(vb::SingleText(f)).value_or(f);
        ASSERT_EQ(cellDisplayText(static_cast<double>(f), FieldType::Single, "0.000000000E+00"),
                  vb::Format(seven, "0.000000000E+00"))
            << f;
    }
    // The editor starts from the value, not from its formatted text.
    EXPECT_EQ(cellEditText(1234.5, FieldType::Single), "1234,5");
    EXPECT_EQ(cellEditText(moment, FieldType::Date), "17.12.2026 14:05:00");
}

}  // namespace
