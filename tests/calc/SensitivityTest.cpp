/*
 * Runs calc::AccountChuv against a test database and compares the Chuv rows it writes with values
 * worked out here from the same run vectors. A case inserts runs and weights, hands both to the
 * call as recordsets, then reads Chuv back. Expected numbers come from runVectors and the
 * fixture's reference function, so the tables only name the two runs that pair up and the mass and
 * angle that apply. Separate tests pin the phase reduction and which existing rows a new
 * computation replaces.
 */
#include <gtest/gtest.h>

#include "CalcFixture.h"
#include "calc/Sensitivity.h"

namespace {

// Derives eight points from the run number alone, so a test can rebuild a run's vectors without
// reading them back. For n = 3 and i = 2 the values are 12.5 + 8.25 + 2.5 = 23.25 and (123 + 134)
// % 360 = 257. Taking n % 9 before multiplying keeps the product small even for run 2000000000.
std::array<CalcFixture::Point, 8> runVectors(int n) {
    std::array<CalcFixture::Point, 8> p{};
    for (int i = 0; i < 8; ++i) p[i] = {12.5 + 2.75 * (n % 7) + 1.25 * i, (41 * (n % 9) + 67 * i) % 360};
    return p;
}

// The run number and the mass are QVariant so that a case can store NULL in either column, as
// WeightWithoutRunSkipped and EmptyMass do.
struct Weight {
    QVariant n;
    const char* plane;
    QVariant massa;
    int angle;
};

struct Expected {
    int n;
    const char* plane;
    int before, with;  // the runs whose vectors make the set
    int mass;          // the mass the amplitudes are scaled by
    int angle;
};

struct ChuvCase {
    const char* name;
    std::vector<std::pair<int, bool>> runs;  // number, shown
    std::vector<Weight> weights;
    std::vector<Expected> rows;
};

void PrintTo(const ChuvCase& c, std::ostream* os) { *os << c.name; }

class ChuvTest : public CalcFixture, public ::testing::WithParamInterface<ChuvCase> {
protected:
    void addWeight(const Weight& w, int key = 1) {
        db_->Execute("INSERT INTO Gruz (N, P, Massa, F, Prim, Key) VALUES (?, ?, ?, ?, '-', ?)",
                     {w.n, QString::fromUtf8(w.plane), w.massa, w.angle, key});
    }
    std::unique_ptr<dao::Recordset> weights(int key = 1) {
        return db_->OpenRecordset(QString("Select * From Gruz WHERE Key=%1 Order By N").arg(key));
    }
};

TEST_P(ChuvTest, ComputesTheSetOfEachUsableWeight) {
    const ChuvCase& c = GetParam();
    for (const auto& [n, shown] : c.runs) addRun(n, runVectors(n), shown);
    for (const Weight& w : c.weights) addWeight(w);

    calc::AccountChuv(*db_, 1, 1, *weights(), *vectors());

    // Insertion order is part of the check: in TwoPlanesOnOneRun the rows must come out in the
    // order of the expected list.
    auto rs = db_->OpenRecordset("SELECT * FROM Chuv ORDER BY rowid");
    ASSERT_EQ(rs->RecordCount(), static_cast<int>(c.rows.size()));
    for (const Expected& e : c.rows) {
        EXPECT_EQ(rs->Value("N").toInt(), e.n);
        EXPECT_EQ(rs->Value("P").toString(), QString::fromUtf8(e.plane));
        EXPECT_EQ(rs->Value("Status").toString(), "Расчет");
        EXPECT_EQ(rs->Value("Direction").toInt(), 1);
        EXPECT_EQ(rs->Value("Key").toInt(), 1);
        const auto a = runVectors(e.before), b = runVectors(e.with);
        for (int k = 1; k <= 8; ++k) {
            const Ref r = reference(a[k - 1].a, a[k - 1].f, b[k - 1].a, b[k - 1].f);
            int phase = r.f - e.angle;
            if (phase < 0) phase += 360;
            // Scales to a mass of 1000: a mass of 500 doubles the amplitude and one of 250 makes
            // it four times as large.
            EXPECT_EQ(rs->Value(QString("A%1").arg(k)).toDouble(), static_cast<double>(r.a) * 1000 / e.mass)
                << "point " << k;
            EXPECT_EQ(rs->Value(QString("F%1").arg(k)).toInt(), phase) << "point " << k;
        }
        rs->MoveNext();
    }
}

const ChuvCase kChuv[] = {
    {"WeightOnRunThree", {{1, true}, {2, true}, {3, true}}, {{3, "П1", 500, 30}}, {{3, "П1", 2, 3, 500, 30}}},
    {"HiddenReferenceRun", {{1, true}, {2, false}, {3, true}}, {{3, "П1", 500, 30}}, {{3, "П1", 1, 3, 500, 30}}},
    {"HiddenWeightRun", {{1, true}, {2, true}, {3, false}}, {{3, "П1", 500, 30}}, {}},
    {"MissingWeightRun", {{1, true}, {2, true}}, {{3, "П1", 500, 30}}, {}},
    {"WeightOnFirstRun", {{1, true}, {2, true}}, {{1, "П1", 500, 30}}, {}},
    {"MassRoundsToZero", {{1, true}, {2, true}}, {{2, "П1", 0.4, 0}}, {}},
    {"MassHalfDownToEven", {{1, true}, {2, true}}, {{2, "П1", 2.5, 0}}, {{2, "П1", 1, 2, 2, 0}}},
    {"MassHalfUpToEven", {{1, true}, {2, true}}, {{2, "П1", 3.5, 0}}, {{2, "П1", 1, 2, 4, 0}}},
    {"EmptyMass", {{1, true}, {2, true}}, {{2, "П1", QVariant(), 0}}, {}},
    {"TwoPlanesOnOneRun",
     {{1, true}, {2, true}, {3, true}},
     {{3, "П1", 500, 30}, {3, "П2", 250, 90}},
     {{3, "П1", 2, 3, 500, 30}, {3, "П2", 2, 3, 250, 90}}},
    {"WeightWithoutRunSkipped",
     {{1, true}, {2, true}},
     {{QVariant(), "П0", 100, 0}, {2, "П1", 100, 10}},
     {{2, "П1", 1, 2, 100, 10}}},
    {"HugeRunNumbers",
     {{1, true}, {2000000000, true}},
     {{2000000000, "П1", 1000, 0}, {2147483647, "П2", 1000, 0}},
     {{2000000000, "П1", 1, 2000000000, 1000, 0}}},
    {"RunZeroIsNoReference", {{0, true}, {2, true}}, {{2, "П1", 100, 0}}, {}},
};

INSTANTIATE_TEST_SUITE_P(Weights, ChuvTest, ::testing::ValuesIn(kChuv),
                         [](const auto& info) { return std::string(info.param.name); });

struct ReductionCase {
    const char* name;
    int incrementPhase;
    int angle;
    int expected;
    int mass = 1000;
    double amplitude = 50.0;
};

class PhaseReduction : public ChuvTest {};

// The coefficient is always shown with a positive amplitude and a phase within one
// turn, whatever angle or sign of mass was typed for the weight.
TEST_F(PhaseReduction, TurnsBackByTheAngleWithinOneTurn) {
    // The expected phase is incrementPhase minus angle, plus 180 for a negative mass, brought into
    // one turn: 10 - 400 + 180 = -210 becomes 150. The amplitude of that case is 50 * 1000 / 2000
    // = 25.
    const ReductionCase cases[] = {{"TenByThirty", 10, 30, 340},
                                   {"ThirtyByTen", 30, 10, 20},
                                   {"TenByFourHundred", 10, 400, 330},
                                   {"TenByMinusSevenHundredTwenty", 10, -720, 10},
                                   {"NegativeMassTurnsHalfATurn", 10, 30, 160, -1000, 50.0},
                                   {"NegativeMassAboveATurn", 10, 400, 150, -2000, 25.0}};
    // With an all-zero first run the increment to the second run is that run's own vector, so its
    // phase is known without computing it.
    std::array<Point, 8> zero{};
    zero.fill({0, 0});
    int key = 10;
    for (const ReductionCase& c : cases) {
        std::array<Point, 8> v{};
        v.fill({50, c.incrementPhase});
        // Each case gets its own job key, starting at 11, so rows left by earlier cases stay out
        // of its recordsets.
        addRun(1, zero, true, 1, ++key);
        addRun(2, v, true, 1, key);
        addWeight({2, c.name, c.mass, c.angle}, key);
        calc::AccountChuv(*db_, key, 1, *weights(key), *vectors(1, key));
        auto rs = db_->OpenRecordset("SELECT * FROM Chuv WHERE Key=?", {key});
        ASSERT_EQ(rs->RecordCount(), 1) << c.name;
        EXPECT_EQ(rs->Value("F1").toInt(), c.expected) << c.name;
        EXPECT_EQ(rs->Value("A1").toDouble(), c.amplitude) << c.name;
    }
}

TEST_F(ChuvTest, AnotherDirectionReplacesTheComputedRowsOnly) {
    for (int d : {1, 2}) {
        addRun(1, runVectors(1), true, d);
        addRun(2, runVectors(2), true, d);
    }
    addWeight({2, "П1", 100, 0});
    // Two rows that must survive: one entered by hand under the same key, and one computed under
    // another key.
    db_->Execute("INSERT INTO Chuv (N, P, Status, Direction, Key) VALUES (5, 'Р', 'Ручной ввод', 1, 1)");
    db_->Execute("INSERT INTO Chuv (N, P, Status, Direction, Key) VALUES (2, 'Ч', 'Расчет', 1, 9)");
    auto count = [&](const QString& where) {
        return db_->Scalar("SELECT count(*) FROM Chuv WHERE " + where).toInt();
    };

    calc::AccountChuv(*db_, 1, 1, *weights(), *vectors(1));
    EXPECT_EQ(count("Key=1 AND Status='Расчет' AND Direction=1"), 1);
    calc::AccountChuv(*db_, 1, 2, *weights(), *vectors(2));
    EXPECT_EQ(count("Key=1 AND Status='Расчет' AND Direction=1"), 0);
    EXPECT_EQ(count("Key=1 AND Status='Расчет' AND Direction=2"), 1);
    EXPECT_EQ(count("Status='Ручной ввод'"), 1) << "hand rows are never touched";
    EXPECT_EQ(count("Key=9"), 1) << "another job's rows stay";
    calc::AccountChuv(*db_, 1, 1, *weights(), *vectors(1));
    EXPECT_EQ(count("Key=1 AND Status='Расчет' AND Direction=1"), 1);

    // No job open: nothing deleted, nothing computed.
    calc::AccountChuv(*db_, 0, 1, *weights(), *vectors(1));
    // The two rows are the one for key 1, direction 1 and the one for key 9, so the direction 2
    // row went away in the call before.
    EXPECT_EQ(count("Status='Расчет'"), 2);
}

}  // namespace
