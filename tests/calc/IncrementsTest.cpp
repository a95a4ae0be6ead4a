/*
 * Checks how the Prirar table is filled with vector differences between pairs of runs. Each test
 * writes runs into Vectors, hands a freshly queried recordset to calc::AccountPrirar and reads the
 * table back. The expected values come from the fixture's reference(), from fixed numbers, or from
 * a second computation into an emptied table. That last comparison guards the incremental writing:
 * rows already in the table may be kept, but the outcome must not depend on them. The query has to
 * be opened after each change to Vectors, so that the computation gets the current runs.
 */
#include <gtest/gtest.h>

#include <map>

#include "CalcFixture.h"
#include "calc/Increments.h"

namespace {

using calc::PrirarVariant;

// Vectors of a run: every point different, so a point mixed up with another shows.
std::array<CalcFixture::Point, 8> runVectors(int n) {
    // Amplitude and phase depend on both the run and the point, so the expected side can call this
    // again instead of reading Vectors. Run 1 has 13.3 at 37° in point 1 and 15.0 at 90° in point
    // 2. The remainder by 361 keeps phases within 0 to 360 inclusive.
    std::array<CalcFixture::Point, 8> p{};
    for (int i = 0; i < 8; ++i) p[i] = {10.0 + 3.3 * n + 1.7 * i, (37 * n + 53 * i) % 361};
    return p;
}

struct IncrementCase {
    const char* name;
    std::vector<int> runs;
    // 0 hides nothing, as no case has a run 0.
    int hiddenRun;  // takes part all the same
    PrirarVariant variant;
    // Rows put into Zakaz before the computation; either half may be Null, to show that an
    // incomplete pair yields no row.
    std::vector<std::pair<QVariant, QVariant>> zakaz;
    std::vector<std::pair<int, int>> rows;  // (N, M) in the order written
};

// GoogleTest finds this overload by argument-dependent lookup and prints the name in failures
// instead of the raw bytes of the case.
void PrintTo(const IncrementCase& c, std::ostream* os) { *os << c.name; }

class IncrementsTest : public CalcFixture, public ::testing::WithParamInterface<IncrementCase> {};

TEST_P(IncrementsTest, WritesThePairsOfTheVariantInOrder) {
    const IncrementCase& c = GetParam();
    for (int n : c.runs) addRun(n, runVectors(n), n != c.hiddenRun);
    addRun(3, runVectors(99), true, 2);  // another direction's run 3 never takes part
    for (const auto& [n, m] : c.zakaz) db_->Execute("INSERT INTO Zakaz (N, M) VALUES (?, ?)", {n, m});
    // What an earlier computation left goes.
    db_->Execute("INSERT INTO Prirar (N, M, A1) VALUES (77, 78, 1)");

    calc::AccountPrirar(*db_, vectors().get(), c.variant);

    auto rs = db_->OpenRecordset("SELECT * FROM Prirar");
    // The count comes first: a leftover such as 77-78 fails here, before any row is compared.
    ASSERT_EQ(rs->RecordCount(), static_cast<int>(c.rows.size()));
    for (const auto& [n, m] : c.rows) {
        ASSERT_FALSE(rs->Eof());
        EXPECT_EQ(rs->Value("N").toInt(), n);
        EXPECT_EQ(rs->Value("M").toInt(), m);
        const auto first = runVectors(n), second = runVectors(m);
        for (int i = 1; i <= 8; ++i) {
            // reference() shifts both phases by half a turn, which flips the signs, so its "first
            // − second" is the second run minus the first. Swapping the arguments would turn each
            // non-zero result by 180°.
            const Ref r = reference(first[i - 1].a, first[i - 1].f, second[i - 1].a, second[i - 1].f);
            // Narrowed to Single because reference() returns one; the comparison is exact, with no
            // tolerance.
            EXPECT_EQ(static_cast<float>(rs->Value(QString("A%1").arg(i)).toDouble()), r.a)
                << n << "-" << m << " point " << i;
            EXPECT_EQ(rs->Value(QString("F%1").arg(i)).toInt(), r.f) << n << "-" << m << " point " << i;
        }
        rs->MoveNext();
    }
}

// "Consecutive" means neighbours in the sorted runs, not N and N+1: 1, 2, 5 gives 2-5. For chosen
// pairs, 5-2 keeps its direction and its place before 1-5, while 1-9 is dropped because there is
// no run 9, and the two pairs with a Null are dropped as well.
const IncrementCase kIncrements[] = {
    {"ConsecutiveByPosition", {1, 2, 5}, 0, PrirarVariant::Small, {}, {{1, 2}, {2, 5}}},
    {"AllPairs", {1, 2, 5}, 0, PrirarVariant::Large, {}, {{1, 2}, {1, 5}, {2, 5}}},
    {"HiddenRunTakesPart", {1, 2, 5}, 2, PrirarVariant::Small, {}, {{1, 2}, {2, 5}}},
    {"ChosenPairsInStoredOrder",
     {1, 2, 5},
     0,
     PrirarVariant::Zakaz,
     {{5, 2}, {1, 9}, {QVariant(), 2}, {1, 5}, {2, QVariant()}},
     {{5, 2}, {1, 5}}},
    {"NoChosenPairs", {1, 2, 5}, 0, PrirarVariant::Zakaz, {}, {}},
    {"OneRun", {4}, 0, PrirarVariant::Large, {}, {}},
    {"NoVariantChecked", {1, 2}, 0, PrirarVariant::None, {}, {}},
};

INSTANTIATE_TEST_SUITE_P(PrirarVariants, IncrementsTest, ::testing::ValuesIn(kIncrements),
                         [](const auto& info) { return std::string(info.param.name); });

struct PairCase {
    const char* name;
    CalcFixture::Point first, second;
    float a;
    QVariant f;  // Null: not written
};

class IncrementValueTest : public CalcFixture, public ::testing::WithParamInterface<PairCase> {};

// Only point 3 differs between the runs; the others stay at 5 and 5° in both, so their difference
// is exactly zero.
TEST_P(IncrementValueTest, IsTheSecondRunMinusTheFirst) {
    const PairCase& c = GetParam();
    std::array<Point, 8> a{}, b{};
    a.fill({5, 5});
    b.fill({5, 5});
    // Index 2 is point 3, read back below as A3 and F3.
    a[2] = c.first;
    b[2] = c.second;
    addRun(1, a);
    addRun(2, b);
    calc::AccountPrirar(*db_, vectors().get(), PrirarVariant::Small);
    auto rs = db_->OpenRecordset("SELECT * FROM Prirar");
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(static_cast<float>(rs->Value("A3").toDouble()), c.a);
    // Compared as a variant, because toInt() would turn a missing phase into 0, which is a real
    // phase in the SamePhase case.
    EXPECT_EQ(rs->Value("F3"), c.f);
    // The points whose vectors did not change have no phase either.
    EXPECT_EQ(rs->Value("A1").toDouble(), 0.0);
    EXPECT_TRUE(dao::IsNull(rs->Value("F1")));
}

// QuarterTurn by hand: 10 at 0° is (0, 10) and 10 at 90° is (10, 0); the difference (10, −10) has
// length 14.142 and lies 135° from +y towards +x. Reversing the runs gives (−10, 10), at 315°, so
// a wrong sign cannot pass both cases.
INSTANTIATE_TEST_SUITE_P(
    PrirarPairs, IncrementValueTest,
    ::testing::Values(PairCase{"QuarterTurn", {10, 0}, {10, 90}, 14.142136f, 135},
                      PairCase{"QuarterTurnBack", {10, 90}, {10, 0}, 14.142136f, 315},
                      PairCase{"SamePhase", {10, 0}, {20, 0}, 10.0f, 0},
                      PairCase{"EqualVectors", {7.5, 200}, {7.5, 200}, 0.0f, QVariant()}),
    [](const auto& info) { return std::string(info.param.name); });

// A null recordset is accepted as "no runs": the old row must still go.
TEST_F(CalcFixture, IncrementsWithoutVectorsOnlyEmptyTheTable) {
    db_->Execute("INSERT INTO Prirar (N, M) VALUES (1, 2)");
    calc::AccountPrirar(*db_, nullptr, PrirarVariant::Large);
    EXPECT_EQ(db_->Scalar("SELECT count(*) FROM Prirar").toInt(), 0);
}

// The increments are written as a difference from what the table held: whatever the
// edit, the table must end exactly as a computation into an empty table leaves it.
struct EditCase {
    const char* name;
    // The variant that fills the table first, and the one used for every recomputation after it.
    PrirarVariant before, after;
    std::vector<std::pair<QVariant, QVariant>> zakaz;
    std::vector<const char*> steps;  // each one an edit, recomputed and compared
};

void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class IncrementEditTest : public CalcFixture, public ::testing::WithParamInterface<EditCase> {
protected:
    // Every cell of every row, in the order the rows are shown.
    std::vector<std::vector<QVariant>> prirarRows() {
        std::vector<std::vector<QVariant>> rows;
        // The 18 columns are N, M and eight pairs of A and F; the loop bound below must match this
        // list.
        auto rs = db_->OpenRecordset("SELECT N, M, A1, F1, A2, F2, A3, F3, A4, F4, A5, F5, A6, F6, A7, F7, A8, F8 "
                                     "FROM Prirar");
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
            std::vector<QVariant> row;
            for (int c = 0; c < 18; ++c) row.push_back(rs->Value(c));
            rows.push_back(std::move(row));
        }
        return rows;
    }
};

TEST_P(IncrementEditTest, LeavesWhatAFreshComputationWould) {
    const EditCase& c = GetParam();
    // The gaps leave room for the cases that insert run 3 or renumber run 2 to 6.
    for (int n : {1, 2, 5, 7}) addRun(n, runVectors(n));
    for (const auto& [n, m] : c.zakaz) db_->Execute("INSERT INTO Zakaz (N, M) VALUES (?, ?)", {n, m});
    calc::AccountPrirar(*db_, vectors().get(), c.before);
    // Steps build on one another: the edits stay in Vectors, and the fresh table of one step is
    // what the next step's edit is computed over.
    for (const char* step : c.steps) {
        SCOPED_TRACE(step);
        // A step without text skips the statement, leaving the switch from one variant to the
        // other as the only change.
        if (*step) db_->Execute(step);
        calc::AccountPrirar(*db_, vectors().get(), c.after);
        const auto edited = prirarRows();
        // Emptying the table makes the next call write every row, which gives the result to
        // compare with. The edited rows were copied out beforehand.
        db_->Execute("DELETE FROM Prirar");
        calc::AccountPrirar(*db_, vectors().get(), c.after);
        const auto fresh = prirarRows();
        // Must stop the test on a mismatch, since the loops index both tables by the size of the
        // fresh one.
        ASSERT_EQ(edited.size(), fresh.size());
        for (size_t r = 0; r < fresh.size(); ++r)
            for (size_t k = 0; k < fresh[r].size(); ++k)
                EXPECT_EQ(edited[r][k], fresh[r][k]) << "row " << r << " column " << k;
    }
}

// Holds both directions of 2-5 and of 1-7, out of numeric order, so matching pairs without regard
// to direction or sorting them would show.
const std::pair<QVariant, QVariant> kChosen[] = {{7, 1}, {2, 5}, {5, 2}, {1, 7}};

// Among these, run 3 inserted into 1, 2, 5, 7 raises all pairs from 6 to 10, and 1-3 belongs
// between existing rows, so appending would give the wrong order. A run without a number has N
// Null, which SQLite sorts first.
const EditCase kEdits[] = {
    {"ChangedAmplitude", PrirarVariant::Small, PrirarVariant::Small, {}, {"UPDATE Vectors SET A3=41.5 WHERE N=2"}},
    {"ChangedPhaseAllPairs", PrirarVariant::Large, PrirarVariant::Large, {}, {"UPDATE Vectors SET F8=3 WHERE N=5"}},
    {"NewRunAtTheEnd",
     PrirarVariant::Small,
     PrirarVariant::Small,
     {},
     {"INSERT INTO Vectors (N, View, Direction, Key, A1, F1) VALUES (9, 1, 1, 1, 12.5, 40)",
      "INSERT INTO Vectors (N, View, Direction, Key, A1, F1) VALUES (10, 1, 1, 1, 12.5, 41)"}},
    {"NewRunBetween",
     PrirarVariant::Large,
     PrirarVariant::Large,
     {},
     {"INSERT INTO Vectors (N, View, Direction, Key, A2, F2) VALUES (3, 1, 1, 1, 8, 300)"}},
    {"NewRunWithoutNumber",
     PrirarVariant::Small,
     PrirarVariant::Small,
     {},
     {"INSERT INTO Vectors (View, Direction, Key, A2, F2) VALUES (1, 1, 1, 8, 300)"}},
    {"DeletedRun", PrirarVariant::Small, PrirarVariant::Small, {}, {"DELETE FROM Vectors WHERE N=2"}},
    {"DeletedLastRun", PrirarVariant::Large, PrirarVariant::Large, {}, {"DELETE FROM Vectors WHERE N=7"}},
    {"DeletedChosenRun", PrirarVariant::Zakaz, PrirarVariant::Zakaz, {std::begin(kChosen), std::end(kChosen)},
     {"DELETE FROM Vectors WHERE N=1"}},
    {"EveryRunDeleted", PrirarVariant::Large, PrirarVariant::Large, {}, {"DELETE FROM Vectors"}},
    {"HiddenRun", PrirarVariant::Small, PrirarVariant::Small, {}, {"UPDATE Vectors SET View=0 WHERE N=5"}},
    {"SmallToLarge", PrirarVariant::Small, PrirarVariant::Large, {}, {""}},
    {"LargeToSmall", PrirarVariant::Large, PrirarVariant::Small, {}, {""}},
    {"LargeToChosen", PrirarVariant::Large, PrirarVariant::Zakaz, {std::begin(kChosen), std::end(kChosen)}, {""}},
    {"ChosenPairDropped",
     PrirarVariant::Zakaz,
     PrirarVariant::Zakaz,
     {std::begin(kChosen), std::end(kChosen)},
     {"DELETE FROM Zakaz WHERE N=2"}},
    {"SmallToNone", PrirarVariant::Small, PrirarVariant::None, {}, {""}},
    {"RenumberedRun",
     PrirarVariant::Small,
     PrirarVariant::Small,
     {},
     {"UPDATE Vectors SET N=6 WHERE N=2", "UPDATE Vectors SET A1=0, F1=0 WHERE N=6"}},
};

INSTANTIATE_TEST_SUITE_P(PrirarEdits, IncrementEditTest, ::testing::ValuesIn(kEdits),
                         [](const auto& info) { return std::string(info.param.name); });

// A run typed at the end adds its one pair and touches no other row.
TEST_F(CalcFixture, ARunAddedAtTheEndWritesOnlyItsPair) {
    for (int n : {1, 2, 5}) addRun(n, runVectors(n));
    calc::AccountPrirar(*db_, vectors().get(), PrirarVariant::Small);
    // total_changes() counts inserted, updated and deleted rows over the connection's life, so
    // only the difference is meaningful. Rewriting the whole table would give 6: the run, two
    // deletions and three insertions.
    const qint64 before = db_->Scalar("SELECT total_changes()").toLongLong();
    addRun(6, runVectors(6));
    calc::AccountPrirar(*db_, vectors().get(), PrirarVariant::Small);
    EXPECT_EQ(db_->Scalar("SELECT total_changes()").toLongLong() - before, 2);  // the run and its pair
    EXPECT_EQ(db_->Scalar("SELECT count(*) FROM Prirar").toInt(), 3);
}

}  // namespace
