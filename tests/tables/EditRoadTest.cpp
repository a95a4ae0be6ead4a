#include <sqlite3.h>

#include <SQLiteCpp/SQLiteCpp.h>

#include "TablesFixture.h"
#include "dao/Database.h"

namespace {

// A vectors edit with the windows that follow it open: the row and everything
// recomputed from it reach the file in a single commit.
class EditRoadTest : public TablesFixture {
protected:
    void TearDown() override {
        if (gDB && gDB->isOpen()) sqlite3_commit_hook(handle(), nullptr, nullptr);
        TablesFixture::TearDown();
    }

    static sqlite3* handle() { return gDB->raw().getHandle(); }
    static int onCommit(void* count) {
        ++*static_cast<int*>(count);
        return 0;
    }
    void countCommits() {
        commits_ = 0;
        sqlite3_commit_hook(handle(), &EditRoadTest::onCommit, &commits_);
    }
    static bool noTransactionOpen() { return sqlite3_get_autocommit(handle()) != 0; }

    void addVectors(int n, double a, int f) {
        prepare("INSERT INTO Vectors (N, A1, F1, View, Direction, Key) VALUES (?, ?, ?, 1, 1, ?)",
                {n, a, f, key_});
    }
    // Runs 1, 2, 3 with a weight on run 3; the vectors, increments and sensitivity
    // windows open.
    forms::DataGrid* startWithWindows() {
        for (int n : {1, 2, 3}) addVectors(n, 10.0 * n, 0);
        prepare("INSERT INTO Gruz (N, P, Massa, F, Prim, Key) VALUES (3, '1', 500, 0, '-', ?)",
                {key_});
        start();
        main_->findChild<QAction*>("mnuViewTablePrirarSmall")->trigger();
        main_->findChild<QAction*>("mnuViewTableChuvSpec")->trigger();
        QApplication::processEvents();
        tables::TableWindow* v = open(kVectors);
        return v ? v->dbGrid : nullptr;
    }
    double prirar(int n, int m) {
        return scalar("SELECT A1 FROM Prirar WHERE N=? AND M=?", {n, m}).toDouble();
    }
    QVariant coefficient() {
        return scalar("SELECT A1 FROM Chuv WHERE Key=? AND Status='Расчет'", {key_});
    }

    int commits_ = 0;
};

enum class Edit { Typed, Deleted };

struct RoadCase {
    const char* name;
    Edit edit;
    double increment23;  // A1 of the increment 2 → 3 afterwards (0: no such row)
    double coefficient;  // the computed set of the weight on run 3 (0: none)
};

void PrintTo(const RoadCase& c, std::ostream* os) { *os << c.name; }

class EditRoad : public EditRoadTest, public ::testing::WithParamInterface<RoadCase> {};

TEST_P(EditRoad, IsOneCommitWithEveryDependantUpToDate) {
    const RoadCase& c = GetParam();
    forms::DataGrid* g = startWithWindows();
    ASSERT_NE(g, nullptr);
    ASSERT_DOUBLE_EQ(prirar(2, 3), 10.0);
    ASSERT_DOUBLE_EQ(coefficient().toDouble(), 20.0);  // 10 per 500 g is 20 per 1000 g
    countCommits();
    if (c.edit == Edit::Typed) {
        type(g, 2, 1, "45");
        enter(g);
    } else {
        g->deleteRows({2});
    }
    ASSERT_TRUE(messages().isEmpty()) << messages()[0].text.toStdString();
    EXPECT_EQ(commits_, 1);
    EXPECT_TRUE(noTransactionOpen());
    if (c.increment23 > 0)
        EXPECT_DOUBLE_EQ(prirar(2, 3), c.increment23);
    else
        EXPECT_EQ(scalar("SELECT count(*) FROM Prirar WHERE M=3").toInt(), 0);
    if (c.coefficient > 0)
        EXPECT_DOUBLE_EQ(coefficient().toDouble(), c.coefficient);
    else
        EXPECT_TRUE(dao::IsNull(coefficient()));
}

const RoadCase kRoads[] = {
    {"TypedAmplitude", Edit::Typed, 25.0, 50.0},
    {"DeletedRun", Edit::Deleted, 0.0, 0.0},
};

INSTANTIATE_TEST_SUITE_P(VectorsEdit, EditRoad, ::testing::ValuesIn(kRoads),
                         [](const auto& info) { return std::string(info.param.name); });

// A write the engine refuses leaves no transaction behind: the next edit is a commit
// of its own, not folded into a transaction left open.
TEST_F(EditRoadTest, RefusedWriteLeavesNoTransactionOpen) {
    forms::DataGrid* g = startWithWindows();
    ASSERT_NE(g, nullptr);
    countCommits();
    type(g, 2, 1, QString(45, u'9'));  // beyond what an amplitude can hold
    enter(g);
    EXPECT_FALSE(messages().isEmpty());
    EXPECT_TRUE(noTransactionOpen());
    g->cancelPendingRow();
    EXPECT_EQ(scalar("SELECT count(*) FROM Vectors WHERE Key=? AND N=3", {key_}).toInt(), 1);

    type(g, 1, 1, "30");
    enter(g);
    EXPECT_TRUE(noTransactionOpen());
    EXPECT_DOUBLE_EQ(prirar(1, 2), 20.0);
    EXPECT_EQ(commits_, 1);
}

}  // namespace
