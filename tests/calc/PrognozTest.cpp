#include <gtest/gtest.h>

#include <QStringList>
#include <cmath>

#include "CalcFixture.h"
#include "calc/Prognoz.h"
#include "calc/Sensitivity.h"
#include "state/Follow.h"
#include "state/Job.h"
#include "state/State.h"

namespace {

using Point = CalcFixture::Point;
using Ref = CalcFixture::Ref;

constexpr double kPi = 3.14159265358979;

// Point 5 stands still in every run: its coefficients are 0 and nothing moves it.
constexpr int kStill = 5;

std::array<Point, 8> runVectors(int n) {
    std::array<Point, 8> p{};
    for (int i = 0; i < 8; ++i)
        p[i] = {10.5 + 3.25 * ((n * 5 + i) % 7) + 0.75 * i, (53 * n + 71 * i + 17) % 360};
    p[kStill - 1] = {22.5, 140};
    return p;
}

struct JobWeight {
    int n;
    const char* plane;
    int mass;
    int angle;
};

// The job of the tests: key 1, direction 1, its runs and weights written before the
// forecast starts; other jobs' and directions' rows around them must stay untouched.
class PrognozTest : public CalcFixture {
protected:
    void SetUp() override {
        CalcFixture::SetUp();
        ResetProgramState();
        gDB = db_;
        // As opening a job does: the writes are seen from here on.
        frame::WatchWrites();
        gKey = 1;
        gDirection = 1;
    }

    void TearDown() override {
        calc::ClearPrognoz();
        ResetProgramState();
        CalcFixture::TearDown();
    }

    void addJob(const std::vector<int>& runs, const std::vector<JobWeight>& weights) {
        for (int n : runs) {
            addRun(n, runVectors(n));
            runs_.push_back(n);
        }
        for (const JobWeight& w : weights)
            db_->Execute(
                "INSERT INTO Gruz (N, P, Massa, F, Prim, Key) VALUES (?, ?, ?, ?, 'пробный', 1)",
                {w.n, QString::fromUtf8(w.plane), w.mass, w.angle});
        // Rows of another job and of another direction, which the forecast must not read.
        addRun(1, runVectors(40), true, 1, 2);
        addRun(runs.front(), runVectors(41), true, 2, 1);
    }

    void start() {
        frame::OpenJobTables();
        calc::InitPrognoz();
    }

    int count(const QString& sql) { return db_->Scalar(sql).toInt(); }

    // Every row of the tables the forecast touches that belong to `key`, as text.
    QStringList rowsOf(int key) {
        QStringList out;
        for (const char* table : {"Vectors", "Gruz", "Chuv"}) {
            auto rs = db_->OpenRecordset(
                QString("SELECT * FROM %1 WHERE Key=%2 ORDER BY rowid").arg(table).arg(key));
            for (; !rs->Eof(); rs->MoveNext()) {
                QStringList row;
                for (int i = 0; i < rs->FieldCount(); ++i) row << rs->Value(i).toString();
                out << QString(table) + ": " + row.join('|');
            }
        }
        return out;
    }

    struct Predicted {
        int n;
        std::array<Ref, 9> v;
    };
    std::vector<Predicted> predicted() {
        std::vector<Predicted> out;
        auto rs = db_->OpenRecordset("SELECT * FROM Vectors WHERE Key=0 ORDER BY N");
        for (; !rs->Eof(); rs->MoveNext()) {
            Predicted p{rs->Value("N").toInt(), {}};
            for (int i = 1; i <= 8; ++i)
                p.v[i] = {rs->Value(QString("A%1").arg(i)).toFloat(),
                          rs->Value(QString("F%1").arg(i)).toInt()};
            out.push_back(p);
        }
        return out;
    }

    // The coefficient of one point for the step between two of the job's runs, from
    // the stated formulas.
    static Ref coefficient(int before, int after, int point, int mass, int angle) {
        const Point a = runVectors(before)[point - 1], b = runVectors(after)[point - 1];
        const Ref d = reference(a.a, a.f, b.a, b.f);
        if (d.a == 0) return {0, 0};
        // Shown within one turn, as every coefficient.
        const int f = ((d.f - angle) % 360 + 360) % 360;
        return {static_cast<float>(static_cast<double>(d.a) * 1000 / mass), f};
    }

    // The predicted runs from the stated formulas: the start run, then each step adds
    // mass·KA/1000 at angle KF + φ, rounded to a whole phase before the next step.
    // `steps` gives, per step, the mass and angle the coefficients were made with and
    // the mass and angle as edited.
    struct StepWeights {
        int mass0, angle0, mass, angle;
    };
    std::vector<Predicted> expected(const std::vector<StepWeights>& steps) const {
        std::array<Ref, 9> v{};
        const auto first = runVectors(runs_.front());
        for (int i = 1; i <= 8; ++i) v[i] = {static_cast<float>(first[i - 1].a), first[i - 1].f};
        std::vector<Predicted> out{{runs_.front(), v}};
        for (size_t k = 0; k + 1 < runs_.size(); ++k) {
            const StepWeights& w = steps[k];
            for (int i = 1; i <= 8; ++i) {
                const Point a = runVectors(runs_[k])[i - 1], b = runVectors(runs_[k + 1])[i - 1];
                const Ref d = reference(a.a, a.f, b.a, b.f);
                double ka = 0;
                int kf = 0;
                if (d.a > 0) {
                    ka = static_cast<double>(d.a) * 1000 / w.mass0;
                    kf = d.f - w.angle0;
                    if (kf < 0) kf += 360;
                }
                const double r = w.mass * ka / 1000;
                const double x = v[i].a * std::sin(v[i].f * kPi / 180 - kPi) +
                                 r * std::sin((kf + w.angle) * kPi / 180 - kPi);
                const double y = v[i].a * std::cos(v[i].f * kPi / 180 - kPi) +
                                 r * std::cos((kf + w.angle) * kPi / 180 - kPi);
                const Ref p = polar(-x, -y);
                v[i] = {p.a, p.a == 0 ? v[i].f : p.f};
            }
            out.push_back({runs_[k + 1], v});
        }
        return out;
    }

    static void expectSame(const std::vector<Predicted>& got, const std::vector<Predicted>& want) {
        ASSERT_EQ(got.size(), want.size());
        for (size_t k = 0; k < got.size(); ++k) {
            EXPECT_EQ(got[k].n, want[k].n);
            for (int i = 1; i <= 8; ++i) {
                EXPECT_FLOAT_EQ(got[k].v[i].a, want[k].v[i].a)
                    << "run " << got[k].n << " point " << i;
                EXPECT_EQ(got[k].v[i].f, want[k].v[i].f) << "run " << got[k].n << " point " << i;
            }
        }
    }

    std::vector<int> runs_;
};

TEST_F(PrognozTest, WeightedRunGivesAWeightStepAndAnUnweightedRunARegimeStep) {
    addJob({1, 2, 3}, {{2, "1", 200, 30}});
    const QStringList job = rowsOf(1);
    start();

    ASSERT_TRUE(calc::PrognozRunning());
    EXPECT_EQ(gKey, 0);
    EXPECT_EQ(gSavedKey, 1);
    auto chuv = db_->OpenRecordset("SELECT * FROM Chuv WHERE Key=0 ORDER BY N");
    ASSERT_EQ(chuv->RecordCount(), 2);
    EXPECT_EQ(chuv->Value("N").toInt(), 2);
    EXPECT_EQ(chuv->Value("P").toString(), "1");
    EXPECT_EQ(chuv->Value("Status").toString(), "Груз");
    EXPECT_EQ(chuv->Value("Direction").toInt(), 1);
    chuv->MoveNext();
    EXPECT_EQ(chuv->Value("N").toInt(), 3);
    EXPECT_EQ(chuv->Value("P").toString(), "-");
    EXPECT_EQ(chuv->Value("Status").toString(), "Режим");

    auto gruz = db_->OpenRecordset("SELECT * FROM Gruz WHERE Key=0 ORDER BY N");
    ASSERT_EQ(gruz->RecordCount(), 2);
    const QStringList copy = {gruz->Value("N").toString(), gruz->Value("P").toString(),
                              gruz->Value("Massa").toString(), gruz->Value("F").toString(),
                              gruz->Value("Prim").toString()};
    EXPECT_EQ(copy, QStringList({"2", "1", "200", "30", "пробный"}));
    gruz->MoveNext();
    const QStringList pseudo = {gruz->Value("N").toString(), gruz->Value("P").toString(),
                                gruz->Value("Massa").toString(), gruz->Value("F").toString(),
                                gruz->Value("Prim").toString()};
    EXPECT_EQ(pseudo, QStringList({"3", "-", "1000", "0", "Режим"}));

    EXPECT_EQ(count("SELECT COUNT(*) FROM Vectors WHERE Key=0 AND View<>0 AND Direction=1"), 3);
    // The program's recordsets now show the scratch rows.
    EXPECT_EQ(rsVectors->RecordCount(), 3);
    EXPECT_EQ(rsGruz->RecordCount(), 2);
    EXPECT_EQ(rsChuv->RecordCount(), 2);
    ASSERT_EQ(calc::PrognozWeights().size(), 1u);
    EXPECT_EQ(calc::PrognozWeights()[0].mass, 200);
    EXPECT_EQ(rowsOf(1), job) << "the job's own rows are never changed";
}

TEST_F(PrognozTest, CoefficientsFollowTheMeasuredChangePerThousandGrams) {
    addJob({1, 2, 3, 4}, {{2, "1", 200, 30}, {4, "O'Brien", 150, 300}});
    start();
    const int masses[] = {0, 0, 200, 1000, 150}, angles[] = {0, 0, 30, 0, 300};
    auto chuv = db_->OpenRecordset("SELECT * FROM Chuv WHERE Key=0 ORDER BY N");
    ASSERT_EQ(chuv->RecordCount(), 3);
    for (int n = 2; n <= 4; ++n, chuv->MoveNext()) {
        EXPECT_EQ(chuv->Value("N").toInt(), n);
        for (int i = 1; i <= 8; ++i) {
            const Ref c = coefficient(n - 1, n, i, masses[n], angles[n]);
            EXPECT_NEAR(chuv->Value(QString("A%1").arg(i)).toDouble(), c.a, c.a * 1e-6)
                << n << "/" << i;
            EXPECT_EQ(chuv->Value(QString("F%1").arg(i)).toInt(), c.f) << n << "/" << i;
        }
        EXPECT_EQ(chuv->Value(QString("A%1").arg(kStill)).toDouble(), 0.0);
    }
}

// The computed rows and the forecast's step rows are one window's rows: the same
// weight over the same two runs must read the same in both, a positive amplitude
// and a phase within one turn.
TEST_F(PrognozTest, ComputedAndForecastCoefficientsFollowOneConvention) {
    struct Case {
        const char* name;
        Point before, after;
        int mass, angle;
        double amplitude;  // of point 1
        int phase;
    };
    const Case cases[] = {
        {"NegativeMass", {10, 0}, {10, 90}, -200, 0, 70.710678, 315},
        {"AngleAboveATurn", {0, 0}, {10, 10}, 1000, 400, 10, 330},
        {"AngleAboveATurnToSmallPhase", {0, 0}, {10, 45}, 1000, 400, 10, 5},
        {"NegativeAngleOfTwoTurns", {0, 0}, {10, 10}, 500, -720, 20, 10},
        {"NegativeMassAngleAboveATurn", {0, 0}, {10, 10}, -2000, 400, 5, 150},
        {"PlainWeight", {10, 0}, {20, 0}, 250, 30, 40, 330},
    };
    int key = 20;
    for (const Case& c : cases) {
        gKey = ++key;
        std::array<Point, 8> before{}, after{};
        before.fill(c.before);
        after.fill(c.after);
        addRun(1, before, true, 1, key);
        addRun(2, after, true, 1, key);
        db_->Execute("INSERT INTO Gruz (N, P, Massa, F, Prim, Key) VALUES (2, 'П', ?, ?, '', ?)",
                     {c.mass, c.angle, key});
        frame::OpenJobTables();
        calc::AccountChuv(*db_, key, 1, *rsGruz, *rsVectors);
        calc::InitPrognoz();
        ASSERT_TRUE(calc::PrognozRunning()) << c.name;
        const auto row = [&](const QString& status, int k) {
            return db_->OpenRecordset("SELECT * FROM Chuv WHERE Status=? AND Key=? AND N=2",
                                      {status, k});
        };
        auto computed = row("Расчет", key), step = row("Груз", 0);
        ASSERT_EQ(computed->RecordCount(), 1) << c.name;
        ASSERT_EQ(step->RecordCount(), 1) << c.name;
        for (auto* rs : {computed.get(), step.get()}) {
            EXPECT_NEAR(rs->Value("A1").toDouble(), c.amplitude, 1e-4) << c.name;
            EXPECT_EQ(rs->Value("F1").toInt(), c.phase) << c.name;
        }
        // The prediction itself stands where the measured run stands.
        auto predicted = db_->OpenRecordset("SELECT A1, F1 FROM Vectors WHERE Key=0 AND N=2");
        EXPECT_NEAR(predicted->Value("A1").toDouble(), c.after.a, 1e-3) << c.name;
        EXPECT_EQ(predicted->Value("F1").toInt() % 360, c.after.f) << c.name;
        calc::EndPrognoz();
    }
}

// Edits of the weights, and the runs they predict, against the stated formulas.
struct EditCase {
    const char* name;
    int mass2, angle2;  // the weight of run 2 (made with 200 g at 30°)
    int mass4, angle4;  // the weight of run 4 (made with 150 g at 300°)
};

void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class PrognozEdits : public PrognozTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(PrognozEdits, PredictedRunsEqualTheStatedComputation) {
    const EditCase& c = GetParam();
    addJob({1, 2, 3, 4}, {{2, "1", 200, 30}, {4, "O'Brien", 150, 300}});
    start();
    std::vector<calc::PrognozWeight> w = calc::PrognozWeights();
    ASSERT_EQ(w.size(), 2u);
    w[0].mass = c.mass2;
    w[0].angle = c.angle2;
    w[1].mass = c.mass4;
    w[1].angle = c.angle4;
    ASSERT_TRUE(calc::SetPrognozWeights(w));

    expectSame(predicted(), expected({{200, 30, c.mass2, c.angle2},
                                      {1000, 0, 1000, 0},
                                      {150, 300, c.mass4, c.angle4}}));
    EXPECT_EQ(count("SELECT Massa FROM Gruz WHERE Key=0 AND N=4"), c.mass4);
    EXPECT_EQ(count("SELECT F FROM Gruz WHERE Key=0 AND N=2"), c.angle2);
    // The point that never moved is not moved by any weight.
    for (const Predicted& p : predicted()) {
        EXPECT_FLOAT_EQ(p.v[kStill].a, 22.5f);
        EXPECT_EQ(p.v[kStill].f, 140);
    }
}

INSTANTIATE_TEST_SUITE_P(Weights, PrognozEdits,
                         ::testing::Values(EditCase{"Unchanged", 200, 30, 150, 300},
                                           EditCase{"DoubleMass", 400, 30, 150, 300},
                                           EditCase{"TurnedBy90", 200, 120, 150, 300},
                                           EditCase{"Removed", 0, 30, 0, 300},
                                           EditCase{"SliderEnds", 5000, 359, 10, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Without an edit the forecast gives the measured runs back, up to the rounding of
// phases to whole degrees.
TEST_F(PrognozTest, UnchangedWeightsPredictTheMeasuredRuns) {
    addJob({1, 2, 3, 4, 5, 6}, {{2, "1", 200, 30}, {5, "2", 75, 190}});
    start();
    const std::vector<Predicted> p = predicted();
    ASSERT_EQ(p.size(), 6u);
    for (const Predicted& run : p) {
        const auto measured = runVectors(run.n);
        for (int i = 1; i <= 8; ++i) {
            EXPECT_NEAR(run.v[i].a, measured[i - 1].a, measured[i - 1].a * 2e-2)
                << run.n << "/" << i;
            const int d = std::abs(run.v[i].f % 360 - measured[i - 1].f);
            EXPECT_LE(std::min(d, 360 - d), 2) << run.n << "/" << i;
        }
    }
}

// As vectors: doubling the mass doubles the change of its step, turning its angle
// turns that change, and the next step starts from the changed run.
TEST_F(PrognozTest, MassScalesAndAngleTurnsTheStepOfItsWeight) {
    addJob({1, 2, 3}, {{2, "1", 200, 30}});
    start();
    const auto vec = [](const Ref& r) {
        return std::pair{r.a * std::sin(r.f * kPi / 180), r.a * std::cos(r.f * kPi / 180)};
    };
    const auto change = [&](const Ref& from, const Ref& to) {
        const auto [x1, y1] = vec(from);
        const auto [x2, y2] = vec(to);
        return std::pair{x2 - x1, y2 - y1};
    };
    const std::vector<Predicted> base = predicted();
    std::vector<calc::PrognozWeight> w = calc::PrognozWeights();

    w[0].mass = 400;
    ASSERT_TRUE(calc::SetPrognozWeights(w));
    const std::vector<Predicted> doubled = predicted();
    w[0].mass = 200;
    w[0].angle = 120;
    ASSERT_TRUE(calc::SetPrognozWeights(w));
    const std::vector<Predicted> turned = predicted();

    for (int i = 1; i <= 8; ++i) {
        if (i == kStill) continue;
        SCOPED_TRACE(i);
        const auto [bx, by] = change(base[0].v[i], base[1].v[i]);
        const double tol = 0.02 * std::hypot(bx, by) + 0.05;
        const auto [dx, dy] = change(doubled[0].v[i], doubled[1].v[i]);
        EXPECT_NEAR(dx, 2 * bx, 2 * tol);
        EXPECT_NEAR(dy, 2 * by, 2 * tol);
        // +90° in the phase convention (from +y towards +x): (x, y) becomes (y, −x).
        const auto [tx, ty] = change(turned[0].v[i], turned[1].v[i]);
        EXPECT_NEAR(tx, by, tol);
        EXPECT_NEAR(ty, -bx, tol);
        // The regime step after it adds the same change to a different run.
        const auto [rx, ry] = change(base[1].v[i], base[2].v[i]);
        const auto [sx, sy] = change(doubled[1].v[i], doubled[2].v[i]);
        EXPECT_NEAR(sx, rx, tol + 0.02 * std::hypot(rx, ry));
        EXPECT_NEAR(sy, ry, tol + 0.02 * std::hypot(rx, ry));
    }
}

TEST_F(PrognozTest, WeightOfNoMassCountsAsNoWeight) {
    addJob({1, 2, 3}, {{2, "1", 0, 45}, {3, "2", 300, 10}});
    start();
    EXPECT_EQ(db_->Scalar("SELECT Status FROM Chuv WHERE Key=0 AND N=2").toString(), "Режим");
    EXPECT_EQ(db_->Scalar("SELECT Status FROM Chuv WHERE Key=0 AND N=3").toString(), "Груз");
    EXPECT_EQ(
        count("SELECT COUNT(*) FROM Gruz WHERE Key=0 AND N=2 AND Prim='Режим' AND Massa=1000"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Gruz WHERE Key=0"), 3)
        << "both weights and one pseudo weight";
    auto rs = db_->OpenRecordset("SELECT * FROM Chuv WHERE Key=0");
    for (; !rs->Eof(); rs->MoveNext())
        for (int i = 1; i <= 8; ++i)
            EXPECT_TRUE(std::isfinite(rs->Value(QString("A%1").arg(i)).toDouble()));
    // The regime step reproduces its measured change, whatever the weight of no mass does.
    std::vector<calc::PrognozWeight> w = calc::PrognozWeights();
    w[0].mass = 2500;
    ASSERT_TRUE(calc::SetPrognozWeights(w));
    expectSame(predicted(), expected({{1000, 0, 1000, 0}, {300, 10, 300, 10}}));
}

struct GapCase {
    const char* name;
    std::vector<int> runs;
    JobWeight weight;
    std::vector<std::pair<int, const char*>> steps;  // N and status of the Chuv rows
};

void PrintTo(const GapCase& c, std::ostream* os) { *os << c.name; }

class PrognozNumbering : public PrognozTest, public ::testing::WithParamInterface<GapCase> {};

TEST_P(PrognozNumbering, StepsJoinConsecutiveRowsKeyedByTheLaterRun) {
    const GapCase& c = GetParam();
    addJob(c.runs, {c.weight});
    start();
    auto chuv = db_->OpenRecordset("SELECT N, Status FROM Chuv WHERE Key=0 ORDER BY N");
    std::vector<std::pair<int, QString>> got;
    for (; !chuv->Eof(); chuv->MoveNext())
        got.push_back({chuv->Value(0).toInt(), chuv->Value(1).toString()});
    ASSERT_EQ(got.size(), c.steps.size());
    for (size_t k = 0; k < got.size(); ++k) {
        EXPECT_EQ(got[k].first, c.steps[k].first);
        EXPECT_EQ(got[k].second, QString::fromUtf8(c.steps[k].second));
    }
    std::vector<StepWeights> w;
    for (const auto& [n, status] : c.steps)
        w.push_back(n == c.weight.n
                        ? StepWeights{c.weight.mass, c.weight.angle, c.weight.mass, c.weight.angle}
                        : StepWeights{1000, 0, 1000, 0});
    expectSame(predicted(), expected(w));
}

INSTANTIATE_TEST_SUITE_P(
    Runs, PrognozNumbering,
    ::testing::Values(
        GapCase{"OneTwoThree", {1, 2, 3}, {3, "1", 120, 90}, {{2, "Режим"}, {3, "Груз"}}},
        GapCase{"Gaps", {1, 3, 7}, {3, "1", 120, 90}, {{3, "Груз"}, {7, "Режим"}}},
        GapCase{"StartNotOne", {2, 5, 6}, {5, "1", 80, 200}, {{5, "Груз"}, {6, "Режим"}}},
        // A weight on the first run belongs to no step.
        GapCase{"WeightOnTheFirstRun", {1, 2}, {1, "1", 80, 200}, {{2, "Режим"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrognozTest, OnlyTheFirstWeightOfARunDrivesItsStep) {
    addJob({1, 2, 3}, {{2, "1", 200, 30}, {2, "2", 500, 90}});
    start();
    EXPECT_EQ(db_->Scalar("SELECT P FROM Chuv WHERE Key=0 AND N=2").toString(), "1");
    const std::vector<Predicted> before = predicted();
    std::vector<calc::PrognozWeight> w = calc::PrognozWeights();
    ASSERT_EQ(w.size(), 2u);
    w[1].mass = 4000;
    ASSERT_TRUE(calc::SetPrognozWeights(w));
    EXPECT_EQ(count("SELECT Massa FROM Gruz WHERE Key=0 AND P='2'"), 4000) << "its own row changes";
    expectSame(predicted(), before);
}

TEST_F(PrognozTest, MissingScratchWeightChangesNothing) {
    addJob({1, 2, 3}, {{2, "1", 200, 30}, {3, "2", 100, 0}});
    start();
    const std::vector<Predicted> before = predicted();
    db_->Execute("DELETE FROM Gruz WHERE Key=0 AND P='2'");
    std::vector<calc::PrognozWeight> w = calc::PrognozWeights();
    w[0].mass = 900;
    w[1].mass = 900;
    EXPECT_FALSE(calc::SetPrognozWeights(w));
    EXPECT_EQ(count("SELECT Massa FROM Gruz WHERE Key=0 AND P='1'"), 200) << "all or nothing";
    expectSame(predicted(), before);
    EXPECT_EQ(calc::PrognozWeights()[0].mass, 200);
}

TEST_F(PrognozTest, EndingLeavesNoScratchRowAndTheJobAsItWas) {
    addJob({1, 2, 3}, {{2, "1", 200, 30}});
    const QStringList job = rowsOf(1), other = rowsOf(2);
    start();
    std::vector<calc::PrognozWeight> w = calc::PrognozWeights();
    w[0].mass = 1234;
    ASSERT_TRUE(calc::SetPrognozWeights(w));
    calc::EndPrognoz();

    EXPECT_FALSE(calc::PrognozRunning());
    EXPECT_EQ(gKey, 1);
    EXPECT_TRUE(rowsOf(0).isEmpty());
    EXPECT_EQ(rowsOf(1), job);
    EXPECT_EQ(rowsOf(2), other);
    EXPECT_EQ(rsVectors->RecordCount(), 3) << "the job's runs again";
    EXPECT_EQ(rsGruz->Value("Massa").toInt(), 200);
}

TEST_F(PrognozTest, EndingAfterAnErrorStillBringsTheJobBack) {
    addJob({1, 2, 3}, {{2, "1", 200, 30}});
    start();
    db_->Execute(
        "CREATE TRIGGER refuse BEFORE DELETE ON Chuv BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_ANY_THROW(calc::EndPrognoz());
    EXPECT_EQ(gKey, 1) << "the key is restored whatever failed";
    EXPECT_FALSE(calc::PrognozRunning());
    db_->Execute("DROP TRIGGER refuse");
    calc::ClearPrognoz();
    EXPECT_TRUE(rowsOf(0).isEmpty());
}

// A slider step writes the predicted runs over the rows of the last step, each in its
// place with its own switch in the regimes list; rows that are no longer the step's
// (one deleted meanwhile) are written anew, and all come back.
TEST_F(PrognozTest, ASliderStepWritesTheRunsWhereTheyLie) {
    addJob({1, 2, 3, 4}, {{2, "1", 200, 30}, {4, "2", 150, 300}});
    start();
    const QString rowids = "SELECT group_concat(rowid) FROM (SELECT rowid FROM Vectors WHERE Key=0 ORDER BY rowid)";
    const QString before = db_->Scalar(rowids).toString();
    db_->Execute("UPDATE Vectors SET View=0 WHERE Key=0 AND N=3");
    std::vector<calc::PrognozWeight> w = calc::PrognozWeights();
    w[0].mass = 400;
    ASSERT_TRUE(calc::SetPrognozWeights(w));
    EXPECT_EQ(db_->Scalar(rowids).toString(), before);
    EXPECT_EQ(count("SELECT View FROM Vectors WHERE Key=0 AND N=3"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Vectors WHERE Key=0 AND View<>0"), 3);
    const auto want = expected({{200, 30, 400, 30}, {1000, 0, 1000, 0}, {150, 300, 150, 300}});
    expectSame(predicted(), want);

    db_->Execute("DELETE FROM Vectors WHERE Key=0 AND N=2");
    w[0].mass = 400;
    ASSERT_TRUE(calc::SetPrognozWeights(w));
    expectSame(predicted(), want);
    EXPECT_EQ(count("SELECT View FROM Vectors WHERE Key=0 AND N=3"), 0);
}

// A slider step writes the weight that moved, and any weight whose stored row no longer
// holds what the forecast shows; the others are left alone.
TEST_F(PrognozTest, ASliderStepWritesOnlyTheWeightsThatDiffer) {
    addJob({1, 2, 3, 4}, {{2, "1", 200, 30}, {4, "2", 150, 300}});
    start();
    std::vector<qint64> written;
    const int watch = db_->Watch([&written](const std::vector<dao::Change>& changes) {
        for (const dao::Change& c : changes)
            if (c.table.compare("Gruz", Qt::CaseInsensitive) == 0) written.push_back(c.row);
    });
    const QString rowOf = "SELECT rowid FROM Gruz WHERE Key=0 AND N=%1";
    std::vector<calc::PrognozWeight> w = calc::PrognozWeights();
    w[0].mass = 400;
    ASSERT_TRUE(calc::SetPrognozWeights(w));
    EXPECT_EQ(written, std::vector<qint64>{db_->Scalar(rowOf.arg(2)).toLongLong()});

    db_->Execute("UPDATE Gruz SET Massa=999 WHERE Key=0 AND N=4");
    written.clear();
    w[0].mass = 500;
    ASSERT_TRUE(calc::SetPrognozWeights(w));
    EXPECT_EQ(written.size(), 2u);
    EXPECT_EQ(count("SELECT Massa FROM Gruz WHERE Key=0 AND N=4"), 150);
    db_->Unwatch(watch);
}

// Another direction or another job chosen while the forecast runs: the scratch rows
// keep the forecast's direction, and ending does not take the other job away.
TEST_F(PrognozTest, ChoicesMadeMeanwhileAreRespected) {
    addJob({1, 2, 3}, {{2, "1", 200, 30}});
    start();
    gDirection = 2;
    std::vector<calc::PrognozWeight> w = calc::PrognozWeights();
    w[0].mass = 300;
    ASSERT_TRUE(calc::SetPrognozWeights(w));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Vectors WHERE Key=0 AND Direction=1"), 3);
    gKey = 2;
    calc::EndPrognoz();
    EXPECT_EQ(gKey, 2);
    EXPECT_TRUE(rowsOf(0).isEmpty());
}

TEST_F(PrognozTest, DoesNotStartWithoutAWeightOrASecondRun) {
    const std::pair<std::vector<int>, std::vector<JobWeight>> jobs[] = {{{1, 2, 3}, {}},
                                                                        {{1}, {{1, "1", 100, 0}}}};
    for (const auto& [runs, weights] : jobs) {
        runs_.clear();
        db_->Execute("DELETE FROM Vectors");
        db_->Execute("DELETE FROM Gruz");
        addJob(runs, weights);
        start();
        EXPECT_FALSE(calc::PrognozRunning());
        EXPECT_EQ(gKey, 1);
        EXPECT_TRUE(rowsOf(0).isEmpty());
    }
}

// Every slider step announces a step (the windows that show the forecast follow it,
// the step coefficients stay), with the predicted runs written and re-queried, inside
// its one transaction; opening announces the first prediction and then the scratch
// job shown, ending the job shown again.
TEST_F(PrognozTest, AnnouncesWhatTheWindowsThatShowTheForecastFollow) {
    addJob({1, 2, 3}, {{2, "1", 200, 30}});
    QStringList calls;
    const frame::Following follow([&](const frame::Announcement& a) {
        static const char* const names[] = {"job",    "vectors", "mode",     "points",   "weights",
                                            "shown",  "thresholds", "pasted", "forecast", "step"};
        QString call = QString::fromLatin1(names[static_cast<int>(a.cause)]);
        if (a.cause == frame::Cause::ForecastStep || a.cause == frame::Cause::Forecast) {
            call += a.Wrote("Vectors") ? "+vectors" : "";
            call += rsVectors ? QString(":%1").arg(rsVectors->RecordCount()) : QString();
        }
        calls << call;
    });
    gAutoScale = true;
    start();
    EXPECT_EQ(calls.join(' '), "forecast+vectors:3 job");
    calls.clear();
    std::vector<calc::PrognozWeight> w = calc::PrognozWeights();
    w[0].angle = 200;
    ASSERT_TRUE(calc::SetPrognozWeights(w));
    EXPECT_EQ(calls.join(' '), "step+vectors:3");
    EXPECT_TRUE(gAutoScale);
    calls.clear();
    calc::EndPrognoz();
    EXPECT_EQ(calls.join(' '), "job");
}

// A program killed while its forecast ran leaves scratch rows behind; the next forecast
// starts from none of them.
TEST_F(PrognozTest, StartsClearOfScratchRowsLeftBehind) {
    addJob({1, 2, 3}, {{2, "1", 200, 30}});
    start();
    const QStringList clean = rowsOf(0);
    calc::EndPrognoz();
    for (int n = 1; n <= 5; ++n) {
        addRun(n, runVectors(30 + n), true, 1, 0);
        db_->Execute(
            "INSERT INTO Gruz (N, P, Massa, F, Prim, Key) VALUES (?, '9', 999, 9, 'пробный', 0)",
            {n});
        db_->Execute(
            "INSERT INTO Chuv (N, P, A1, F1, Status, Direction, Key) VALUES (?, '9', 9, 9, 'Груз', "
            "1, 0)",
            {n});
    }
    start();
    ASSERT_TRUE(calc::PrognozRunning());
    EXPECT_EQ(rowsOf(0).size(), clean.size());
    EXPECT_EQ(count("SELECT COUNT(*) FROM Gruz WHERE Key=0 AND P='9'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Chuv WHERE Key=0 AND P='9'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Vectors WHERE Key=0"), 3);
}

}  // namespace
