/*
 * Checks that RewriteRows makes a table hold exactly the wanted rows while touching as few stored
 * rows as possible. Each case seeds the same three rows, rewrites them inside a transaction, then
 * compares the surviving row ids, the number of writes reported by the database's watcher, and the
 * contents cell by cell.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "calc/RowRewrite.h"
#include "dao/Database.h"
#include "dao/Recordset.h"
#include "support/TestSupport.h"

namespace {

struct RewriteCase {
    const char* name;
    // Each row holds four values in the column order P, N, A, F.
    std::vector<dao::Params> wanted;
    // Row ids after the rewrite: the stored rows 1-3 kept where they were, new ones after.
    QString rowids;
    // Deletions don't count, so FewerRows expects 0 although two rows go.
    int written;  // rows updated or added
};

// GoogleTest finds this by argument lookup and prints the case name in failure messages.
void PrintTo(const RewriteCase& c, std::ostream* os) { *os << c.name; }

class RewriteRowsTest : public ::testing::TestWithParam<RewriteCase> {};

// A table of three rows (a text, a whole number stored as an integer, a real and an empty
// cell), written over with the wanted rows.
TEST_P(RewriteRowsTest, WritesOnlyTheRowsThatDiffer) {
    const RewriteCase& c = GetParam();
    testsupport::ProgramDir dir;
    auto db = dao::Database::Open(dir.dbPath());
    db->Execute("CREATE TABLE T (P TEXT, N LONG, A SINGLE, F LONG)");
    db->Execute("INSERT INTO T (P, N, A, F) VALUES ('один', 1, 2.5, NULL), ('два', 2, 3, 90), ('три', 3, 4.5, 180)");
    int written = 0;
    // Registered after the seeding, so the three inserted rows are not counted.
    db->Watch([&written](const std::vector<dao::Change>& changes) {
        for (const dao::Change& ch : changes)
            if (ch.kind == dao::Change::Added || ch.kind == dao::Change::Edited) ++written;
    });
    {
        dao::Database::Transaction t(*db);
        calc::RewriteRows(*db, "T", {"P", "N", "A", "F"}, c.wanted);
        t.commit();
    }
    EXPECT_EQ(db->Scalar("SELECT group_concat(rowid) FROM (SELECT rowid FROM T ORDER BY rowid)").toString(), c.rowids);
    EXPECT_EQ(written, c.written);
    auto st = db->OpenRecordset("SELECT P, N, A, F FROM T ORDER BY rowid");
    for (const dao::Params& row : c.wanted) {
        // An assertion that ends the test, since reading on without a current row would be
        // meaningless.
        ASSERT_FALSE(st->Eof());
        for (int col = 0; col < 4; ++col) {
            const QVariant got = st->Value(col);
            // Null is tested apart, because as text it would be indistinguishable from an empty
            // string.
            if (dao::IsNull(row[col])) EXPECT_TRUE(dao::IsNull(got)) << col;
            else EXPECT_EQ(got.toString(), row[col].toString()) << col;
        }
        st->MoveNext();
    }
    // Rows beyond the wanted ones must be gone.
    EXPECT_TRUE(st->Eof());
    db->Close();
}

const QVariant kNull;

// Same passes 2.0 for a stored 2 and must cause no write, so numbers are matched by value, not
// type. EmptyCellFilled puts 0 where NULL was, which must count as a change. With no rows left,
// group_concat yields NULL, which reads as the empty text that None expects.
INSTANTIATE_TEST_SUITE_P(
    Cases, RewriteRowsTest,
    ::testing::Values(
        RewriteCase{"Same", {{"один", 1, 2.5, kNull}, {"два", 2.0, 3, 90}, {"три", 3, 4.5, 180}}, "1,2,3", 0},
        RewriteCase{"OneNumberMoved", {{"один", 1, 2.5, kNull}, {"два", 2, 3.25, 90}, {"три", 3, 4.5, 180}}, "1,2,3", 1},
        RewriteCase{"EmptyCellFilled", {{"один", 1, 2.5, 0}, {"два", 2, 3, 90}, {"три", 3, 4.5, 180}}, "1,2,3", 1},
        RewriteCase{"TextChanged", {{"один", 1, 2.5, kNull}, {"ДВА", 2, 3, 90}, {"три", 3, 4.5, 180}}, "1,2,3", 1},
        RewriteCase{"FewerRows", {{"один", 1, 2.5, kNull}}, "1", 0},
        RewriteCase{"MoreRows",
                    {{"один", 1, 2.5, kNull}, {"два", 2, 3, 90}, {"три", 3, 4.5, 180}, {"четыре", 4, 1, 0}},
                    "1,2,3,4", 1},
        RewriteCase{"None", {}, "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
