/*
 * Checks two calculations built on a job's runs and regimes. calc::AccountPrirarMax writes to
 * PrirarMax, for each shown point, the pair of runs with the largest increment, and must leave
 * Prirar holding the requested variant. calc::AccountCorelation writes to Corelation a range row
 * followed by a row of coefficients for each regime parameter. The correlation tests fill Mode and
 * Speed through rows(), compute, and read single cells back through cell(), comparing them with
 * fixed values or with a separately worked out pearson().
 */
#include <gtest/gtest.h>

#include <functional>

#include "CalcFixture.h"
#include "calc/Correlation.h"
#include "calc/MaxIncrements.h"

namespace {

std::array<CalcFixture::Point, 8> same(double a, int f = 0) {
    std::array<CalcFixture::Point, 8> p{};
    p.fill({a, f});
    return p;
}

TEST_F(CalcFixture, MaximumIncrementOfEachShownPoint) {
    // Point 1: increments 5 (1→2), 12 (1→3), 7 (2→3); point 2: equal largest twice.
    auto r1 = same(10), r2 = same(15), r3 = same(22);
    // Index 1 is point 2. The opposite phases of runs 2 and 3 make equal amplitudes differ by 8,
    // so comparing amplitudes alone would miss the largest increment.
    r1[1] = {0, 0};
    r2[1] = {4, 90};
    r3[1] = {4, 270};  // 1→2 and 1→3 give 4, 2→3 gives 8
    r1[2] = {3, 0};
    r2[2] = {6, 0};
    r3[2] = {9, 0};  // 3, 6, 3: the tie-free largest is 1→3
    addRun(1, r1);
    addRun(2, r2, false);  // hidden runs take part
    addRun(3, r3);
    // Flags and names are indexed 1 to 8 like the points; element 0 is unused.
    std::array<bool, 9> shown{};
    shown.fill(true);
    shown[4] = false;
    std::array<QString, 9> names;
    for (int i = 1; i <= 8; ++i) names[i] = QString("Т%1").arg(i);

    // The Small variant pairs neighbours only, 1-2 and 2-3, yet most expected maxima are at 1-3.
    // The search must therefore cover all pairs whatever variant is asked for.
    calc::AccountPrirarMax(*db_, vectors().get(), shown, names, calc::PrirarVariant::Small);

    auto rs = db_->OpenRecordset("SELECT * FROM PrirarMax");
    ASSERT_EQ(rs->RecordCount(), 7) << "no row for the hidden point";
    struct Want {
        const char* p;
        int n, m;
        float a;
    };
    // Т5 stands for the points left at 10, 15, 22, where 22 − 10 = 12 wins. Т2 has its maximum at
    // 2-3, so taking just the pairs that start at the first run would fail.
    const Want want[] = {{"Т1", 1, 3, 12}, {"Т2", 2, 3, 8}, {"Т3", 1, 3, 6}, {"Т5", 1, 3, 12}};
    for (const Want& w : want) {
        rs->FindFirst("P=?", {QString::fromUtf8(w.p)});
        // Stops the test when the name is not found, as the values read next would not belong to
        // this point.
        ASSERT_FALSE(rs->NoMatch()) << w.p;
        EXPECT_EQ(rs->Value("N").toInt(), w.n) << w.p;
        EXPECT_EQ(rs->Value("M").toInt(), w.m) << w.p;
        EXPECT_EQ(static_cast<float>(rs->Value("A").toDouble()), w.a) << w.p;
    }
    rs->MoveFirst();
    EXPECT_EQ(rs->Value("P").toString(), "Т1") << "point order";
    // Prirar holds the checked variant again, not the all-pairs scratch.
    EXPECT_EQ(db_->Scalar("SELECT count(*) FROM Prirar").toInt(), 2);
}

// One run forms no pair, so both the result and the restored Prirar are empty, even with the
// all-pairs variant.
TEST_F(CalcFixture, MaximumIncrementsOfOneRunAreEmpty) {
    addRun(1, same(5));
    std::array<bool, 9> shown{};
    shown.fill(true);
    calc::AccountPrirarMax(*db_, vectors().get(), shown, {}, calc::PrirarVariant::Large);
    EXPECT_EQ(db_->Scalar("SELECT count(*) FROM PrirarMax").toInt(), 0);
    EXPECT_EQ(db_->Scalar("SELECT count(*) FROM Prirar").toInt(), 0);
}

class CorrelationTest : public CalcFixture {
protected:
    // Regimes with Param1 and Param2 as given (Param2 constant unless given) and one
    // speed channel P1.
    void rows(const std::vector<double>& param1, const std::vector<double>& channel, int extraChannelRows = 0) {
        for (size_t r = 0; r < param1.size(); ++r)
            db_->Execute("INSERT INTO Mode (N, Param1, Param2, Key) VALUES (?, ?, 7, 1)", {int(r + 1), param1[r]});
        // Extra rows hold 0 and have no regime beside them; they exist to make the two row counts
        // differ.
        for (size_t r = 0; r < channel.size() + extraChannelRows; ++r)
            db_->Execute("INSERT INTO Speed (N, P1, Direction, Key) VALUES (?, ?, 1, 1)",
                         {int(r + 1), r < channel.size() ? QVariant(channel[r]) : QVariant(0.0)});
    }
    calc::CorelationResult run(float threshold = 0.5f) {
        auto mode = db_->OpenRecordset("Select * From Mode WHERE Key=1 Order By N");
        auto speed = db_->OpenRecordset("Select * From Speed WHERE Key=1 AND Direction=1 Order By N");
        std::array<QString, 27> names;
        // 26 names, from index 1; with the range row on top they make the 27 rows expected below.
        for (int p = 1; p <= 26; ++p) names[p] = QString("Параметр %1").arg(p);
        return calc::AccountCorelation(*db_, *mode, {speed.get(), "P", threshold}, 0.65f, names);
    }
    // Row 0 is the range and rows 1 to 26 are the parameters, so Param1 is row 1. The point picks
    // the column, P1 onwards.
    QVariant cell(int row, int point) {
        auto rs = db_->OpenRecordset("SELECT * FROM Corelation");
        rs->SetAbsolutePosition(row);
        return rs->Value(QString("P%1").arg(point));
    }
    // Pearson's r in population form, worked out on its own.
    static float pearson(const std::vector<double>& x, const std::vector<double>& y) {
        // Both series must have the same length and must vary: a constant one has zero deviation
        // and no defined coefficient. That is why blank cells are checked directly and not through
        // this function.
        const double n = static_cast<double>(x.size());
        double mx = 0, my = 0;
        for (size_t i = 0; i < x.size(); ++i) mx += x[i], my += y[i];
        mx /= n;
        my /= n;
        double sxx = 0, syy = 0, sxy = 0;
        for (size_t i = 0; i < x.size(); ++i) {
            sxx += (x[i] - mx) * (x[i] - mx);
            syy += (y[i] - my) * (y[i] - my);
            sxy += (x[i] - mx) * (y[i] - my);
        }
        return static_cast<float>(sxy / n / std::sqrt(sxx / n) / std::sqrt(syy / n));
    }
};

TEST_F(CorrelationTest, CoefficientsRangeRowAndBlankCells) {
    struct Case {
        const char* name;
        std::vector<double> param, channel;
        float threshold;
        // Largest minus smallest channel value: 50 − 10 = 40 for Rising. It is expected even where
        // the coefficient is blank.
        QVariant range;
        QVariant r;  // Param1's cell; Null: blank
    };
    // Two separate limits blank a cell. Weak has a range of 3, above its 0.5, but r is about 0.28,
    // under the 0.65 that run() passes; Strong reaches about 0.84 and is shown.
    // RangeBelowThreshold correlates perfectly, yet its range of 4 is under 5.
    const Case cases[] = {
        {"Rising", {1, 2, 3, 4, 5}, {10, 20, 30, 40, 50}, 5, 40.0, 1.0},
        {"Falling", {1, 2, 3, 4, 5}, {50, 40, 30, 20, 10}, 5, 40.0, -1.0},
        {"Weak", {1, 2, 3, 4, 5}, {2, 1, 4, 3, 2}, 0.5, 3.0, QVariant()},
        {"Strong", {1, 2, 3, 4, 5}, {2, 1, 4, 6, 5}, 0.5, 5.0, double(pearson({1, 2, 3, 4, 5}, {2, 1, 4, 6, 5}))},
        {"RangeBelowThreshold", {1, 2, 3, 4, 5}, {10, 11, 12, 13, 14}, 5, 4.0, QVariant()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both tables are cleared because rows() numbers from 1 each time, and leftovers would mix
        // with the new case.
        db_->Execute("DELETE FROM Mode");
        db_->Execute("DELETE FROM Speed");
        rows(c.param, c.channel);
        ASSERT_EQ(run(c.threshold), calc::CorelationResult::Done);
        EXPECT_EQ(db_->Scalar("SELECT count(*) FROM Corelation").toInt(), 27);
        EXPECT_EQ(db_->Scalar("SELECT Param FROM Corelation WHERE rowid=(SELECT min(rowid) FROM Corelation)").toString(),
                  "* Изменение составляющей вибрации");
        EXPECT_EQ(cell(0, 1), c.range);
        EXPECT_EQ(cell(1, 1), c.r);
        EXPECT_TRUE(dao::IsNull(cell(2, 1))) << "a constant parameter gives blank cells";
        EXPECT_TRUE(dao::IsNull(cell(1, 2))) << "an empty channel gives blank cells";
    }
}

// The regimes recordset stays open from one computation to the next, as the program
// keeps it: each computation sees the regimes as they are now, however they changed
// in between, and the channel as it is now too.
TEST_F(CorrelationTest, FollowsTheRegimesAndChannelsBetweenComputations) {
    rows({1, 2, 3, 4, 5}, {10, 20, 30, 40, 50});
    auto mode = db_->OpenRecordset("Select * From Mode WHERE Key=1 Order By N");
    auto speed = db_->OpenRecordset("Select * From Speed WHERE Key=1 AND Direction=1 Order By N");
    std::array<QString, 27> names;
    // Uses the same two recordsets on each call and does not re-query them here, so picking up
    // changes is left to the calculation. The assertion inside leaves just this lambda, not the
    // test.
    const auto compute = [&] {
        ASSERT_EQ(calc::AccountCorelation(*db_, *mode, {speed.get(), "P", 5}, 0.65f, names),
                  calc::CorelationResult::Done);
    };
    compute();
    EXPECT_EQ(cell(1, 1), 1.0);
    // Changes accumulate, and each step lists the full series expected after it: 6−N turns the
    // parameter into 5…1, N*N makes the channel 1…25, and the edit then replaces the leading 5
    // with 9.
    const struct {
        const char* name;
        std::function<void()> change;
        std::vector<double> param, channel;
    } steps[] = {
        {"regime written elsewhere",
         [&] { db_->Execute("UPDATE Mode SET Param1=6-N WHERE Key=1"); },
         {5, 4, 3, 2, 1},
         {10, 20, 30, 40, 50}},
        {"channel written, regimes alike",
         [&] { db_->Execute("UPDATE Speed SET P1=N*N WHERE Key=1"); },
         {5, 4, 3, 2, 1},
         {1, 4, 9, 16, 25}},
        {"regime edited through the recordset",
         [&] {
             // The edit goes to the first regime, N = 1, and is stored by Update; no SQL statement
             // of the test announces it.
             mode->MoveFirst();
             mode->Edit();
             mode->SetValue("Param1", 9.0);
             mode->Update();
         },
         {9, 4, 3, 2, 1},
         {1, 4, 9, 16, 25}},
        {"regimes re-queried", [&] { mode->Requery(); }, {9, 4, 3, 2, 1}, {1, 4, 9, 16, 25}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        compute();
        // Compared within a few units of the last Single digit, as the two sides may add up their
        // sums in a different order.
        EXPECT_FLOAT_EQ(cell(1, 1).toFloat(), pearson(step.param, step.channel));
    }
}

TEST_F(CorrelationTest, UnequalSizesLeaveTheTableEmpty) {
    // An old row shows that the table is emptied even when the computation is refused.
    db_->Execute("INSERT INTO Corelation (Param) VALUES ('старое')");
    // Three regimes against four channel rows.
    rows({1, 2, 3}, {1, 2, 3}, 1);
    EXPECT_EQ(run(), calc::CorelationResult::UnequalSizes);
    EXPECT_EQ(db_->Scalar("SELECT count(*) FROM Corelation").toInt(), 0);
    // Speed still has four rows, so the sizes differ here too; having no regimes takes precedence
    // as the reported result.
    db_->Execute("DELETE FROM Mode");
    EXPECT_EQ(run(), calc::CorelationResult::NoRegimes);
}

}  // namespace
