// The grid's model on its own: no view, no grid, just a recordset, columns and an edit
// rule; what it tells a view when the rows are read again.
#include <gtest/gtest.h>

#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "dao/Database.h"
#include "support/TestSupport.h"
#include "dao/Recordset.h"
#include "forms/RecordsetModel.h"

using forms::RecordsetModel;

namespace {

class RecordsetModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        db_ = testsupport::OpenEmptyFile(dir_.filePath("m.mdb"));
        db_->Execute("CREATE TABLE Vectors (N LONG, A1 SINGLE, F1 LONG, Key LONG)");
        for (int n = 1; n <= 5; ++n)
            db_->Execute("INSERT INTO Vectors (N, A1, F1, Key) VALUES (?, ?, ?, 7)", {n * 10, 1.5 * n, n});
        rs_ = db_->OpenRecordset("SELECT * FROM Vectors WHERE Key=7 ORDER BY N");
        model_.setColumns({{"№", "N", "", std::nullopt}, {"А", "a1", "0.00", std::nullopt}, {"Ф", "F1", "", Qt::AlignCenter}});
        model_.load(rs_.get());
        // The view has shown every row.
        for (int r = 0; r < model_.rowCount(); ++r) shown(r, 1);
    }
    void TearDown() override { db_->Close(); }

    QString shown(int row, int col) const { return model_.index(row, col).data().toString(); }
    // The same query read again, as a refresh of its data control does.
    void refresh() {
        rs_->Requery();
        model_.load(rs_.get(), true, true);
    }

    QTemporaryDir dir_;
    std::shared_ptr<dao::Database> db_;
    std::unique_ptr<dao::Recordset> rs_;
    RecordsetModel model_;
};

TEST_F(RecordsetModelTest, ShowsTheRecordsetsRowsByItsColumnsWithoutMovingIt) {
    rs_->MoveLast();
    model_.load(rs_.get());
    ASSERT_EQ(model_.rowCount(), 5);
    ASSERT_EQ(model_.columnCount(), 3);
    EXPECT_EQ(shown(1, 0), "20");
    EXPECT_EQ(shown(1, 1), "3,00") << "the field found whatever its case, through its pattern";
    EXPECT_EQ(model_.index(1, 1).data(Qt::EditRole).toString(), "3");
    EXPECT_EQ(model_.index(0, 0).data(Qt::TextAlignmentRole).value<Qt::Alignment>(), Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(model_.index(0, 2).data(Qt::TextAlignmentRole).value<Qt::Alignment>(), Qt::AlignHCenter | Qt::AlignVCenter);
    EXPECT_EQ(model_.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "А");
    EXPECT_EQ(rs_->AbsolutePosition(), 4) << "the recordset stays where it stood";
}

TEST_F(RecordsetModelTest, OneRowEditedIsOneCellToldNotAReset) {
    QSignalSpy reset(&model_, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model_, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&model_, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model_, &QAbstractItemModel::rowsRemoved);
    QItemSelectionModel selection(&model_);
    selection.setCurrentIndex(model_.index(3, 2), QItemSelectionModel::ClearAndSelect);

    db_->Execute("UPDATE Vectors SET A1=99 WHERE N=30");
    refresh();
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_EQ(removed.count(), 0);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex(), model_.index(2, 1));
    EXPECT_EQ(changed[0][1].toModelIndex(), model_.index(2, 1));
    EXPECT_EQ(shown(2, 1), "99,00");
    EXPECT_EQ(selection.currentIndex(), model_.index(3, 2));

    // Read again with nothing changed: nothing told.
    changed.clear();
    refresh();
    model_.load(rs_.get(), true, true);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(reset.count(), 0);
}

// A value that moves in a decimal its column does not show leaves the cell as it was on
// the screen: only the cells whose text changed are told.
TEST_F(RecordsetModelTest, ACellShowingTheSameTextIsNotTold) {
    QSignalSpy changed(&model_, &QAbstractItemModel::dataChanged);
    db_->Execute("UPDATE Vectors SET A1=3.001 WHERE N=20");  // 3,00 as before
    db_->Execute("UPDATE Vectors SET A1=4.506 WHERE N=30");  // 4,51 where 4,50 was
    refresh();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex(), model_.index(2, 1));
    EXPECT_EQ(shown(2, 1), "4,51");
    EXPECT_EQ(model_.index(1, 1).data(Qt::EditRole).toString(), "3,001") << "the value itself is read anew";
}

// Calculated tables are written anew whole: the same rows under new row ids take the
// places of the old ones, so only the cells whose values differ are told.
TEST_F(RecordsetModelTest, ATableWrittenAnewTellsOnlyTheCellsThatDiffer) {
    QSignalSpy reset(&model_, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model_, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&model_, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model_, &QAbstractItemModel::rowsRemoved);
    db_->Execute("DELETE FROM Vectors");
    for (int n = 1; n <= 6; ++n)
        db_->Execute("INSERT INTO Vectors (N, A1, F1, Key) VALUES (?, ?, ?, 7)", {n * 10, 1.5 * n, n == 4 ? 44 : n});
    refresh();
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(removed.count(), 0);
    ASSERT_EQ(inserted.count(), 1) << "the row more comes at the end";
    EXPECT_EQ(inserted[0][1].toInt(), 5);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toModelIndex(), model_.index(3, 2));
    EXPECT_EQ(shown(3, 2), "44");
    EXPECT_EQ(shown(5, 0), "60");
}

struct RowsCase {
    const char* name;
    const char* sql;
    int first, last;  // the rows inserted (or removed)
    bool insert;
    int currentAfter;  // where the current row (N=30, row 2) is then
};

class RecordsetModelRows : public RecordsetModelTest, public ::testing::WithParamInterface<RowsCase> {};

TEST_P(RecordsetModelRows, RowsComeAndGoAsRowsAndTheCurrentRowStaysOnItsRecord) {
    const RowsCase& c = GetParam();
    QSignalSpy reset(&model_, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model_, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&model_, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model_, &QAbstractItemModel::rowsRemoved);
    QItemSelectionModel selection(&model_);
    selection.setCurrentIndex(model_.index(2, 1), QItemSelectionModel::ClearAndSelect);

    db_->Execute(c.sql);
    refresh();
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(changed.count(), 0) << "no row kept changed";
    QSignalSpy& spy = c.insert ? inserted : removed;
    EXPECT_EQ((c.insert ? removed : inserted).count(), 0);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy[0][1].toInt(), c.first);
    EXPECT_EQ(spy[0][2].toInt(), c.last);
    EXPECT_EQ(selection.currentIndex().row(), c.currentAfter);
    EXPECT_EQ(shown(c.currentAfter, 0), "30");
    EXPECT_EQ(model_.rowCount(), rs_->RecordCount());
    for (int r = 0; r < model_.rowCount(); ++r) {
        rs_->SetAbsolutePosition(r);
        EXPECT_EQ(shown(r, 0), rs_->Value("N").toString()) << r;
    }
}

const RowsCase kRowsCases[] = {
    {"InsertedBefore", "INSERT INTO Vectors (N, Key) VALUES (5, 7)", 0, 0, true, 3},
    {"InsertedAfter", "INSERT INTO Vectors (N, Key) VALUES (45, 7)", 4, 4, true, 2},
    {"TwoAtTheEnd", "INSERT INTO Vectors (N, Key) SELECT N + 100, Key FROM Vectors WHERE N < 30", 5, 6, true, 2},
    {"RemovedBefore", "DELETE FROM Vectors WHERE N=10", 0, 0, false, 1},
    {"RemovedAfter", "DELETE FROM Vectors WHERE N=50", 4, 4, false, 2},
};
INSTANTIATE_TEST_SUITE_P(Refresh, RecordsetModelRows, ::testing::ValuesIn(kRowsCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecordsetModelTest, AnotherQueryOrOtherFieldsAreAResetUnlessTheyFitInPlace) {
    QSignalSpy reset(&model_, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model_, &QAbstractItemModel::dataChanged);
    // Another query with as many rows: the rows shown are told in place.
    auto other = db_->OpenRecordset("SELECT * FROM Vectors WHERE Key=7 ORDER BY N DESC");
    model_.load(other.get(), true, false);
    EXPECT_EQ(reset.count(), 0);
    EXPECT_FALSE(changed.isEmpty());
    EXPECT_EQ(shown(0, 0), "50");
    // Fewer rows of another query, other fields, or no view to keep: a reset.
    auto fewer = db_->OpenRecordset("SELECT * FROM Vectors WHERE N > 20 ORDER BY N");
    model_.load(fewer.get(), true, false);
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(model_.rowCount(), 3);
    auto narrow = db_->OpenRecordset("SELECT N, Key FROM Vectors ORDER BY N");
    model_.load(narrow.get(), true, true);
    EXPECT_EQ(reset.count(), 2);
    EXPECT_EQ(shown(0, 1), "") << "a column whose field the rows lack shows empty";
    model_.load(narrow.get());
    EXPECT_EQ(reset.count(), 3);
    model_.load(nullptr);
    EXPECT_EQ(model_.rowCount(), 0);
}

TEST_F(RecordsetModelTest, TheEditRuleDecidesWhatIsEditableAndWhatATypedCellDoes) {
    EXPECT_FALSE(model_.flags(model_.index(0, 0)) & Qt::ItemIsEditable) << "no rule: nothing editable";
    EXPECT_FALSE(model_.setData(model_.index(0, 0), "1", Qt::EditRole));
    std::vector<std::pair<int, int>> asked;
    QString typed;
    model_.setEditRule({[&](int row, int col) {
                            asked.emplace_back(row, col);
                            return col == 1;
                        },
                        [&](int row, int col, const QString& text) {
                            typed = QString("%1,%2:%3").arg(row).arg(col).arg(text);
                            return row != 4;
                        }});
    EXPECT_TRUE(model_.flags(model_.index(2, 1)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model_.flags(model_.index(2, 0)) & Qt::ItemIsEditable);
    EXPECT_EQ(asked.back(), std::make_pair(2, 0));
    EXPECT_TRUE(model_.setData(model_.index(1, 1), "7", Qt::EditRole));
    EXPECT_EQ(typed, "1,1:7");
    EXPECT_FALSE(model_.setData(model_.index(4, 1), "8", Qt::EditRole));
    EXPECT_FALSE(model_.setData(model_.index(1, 1), "9", Qt::DisplayRole));
    EXPECT_EQ(typed, "4,1:8");
}

}  // namespace
