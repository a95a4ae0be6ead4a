#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "dao/Database.h"
#include "dao/Recordset.h"
#include "support/TestSupport.h"

// The delivered database in a temporary folder, with helpers that write the rows a
// calculation reads, and the vector formulas worked out again from first
// principles, so a result is checked against a computation that shares no code
// with the program's.
class CalcFixture : public ::testing::Test {
public:
    struct Point {
        double a;
        int f;
    };
    struct Ref {
        float a;
        int f;  // meaningful when a != 0
    };

protected:
    void SetUp() override { db_ = dao::Database::Open(dir_.dbPath()); }
    void TearDown() override { db_->Close(); }

    // A run of the eight points' vectors.
    void addRun(int n, std::array<Point, 8> points, bool view = true, int direction = 1,
                int key = 1) {
        QString fields = "N, View, Direction, Key";
        QString marks = "?, ?, ?, ?";
        dao::Params values = {n, view, direction, key};
        for (int i = 1; i <= 8; ++i) {
            fields += QString(", A%1, F%1").arg(i);
            marks += ", ?, ?";
            // Single, as the program stores an amplitude.
            values.push_back(static_cast<double>(static_cast<float>(points[i - 1].a)));
            values.push_back(points[i - 1].f);
        }
        db_->Execute(QString("INSERT INTO Vectors (%1) VALUES (%2)").arg(fields, marks), values);
    }

    std::unique_ptr<dao::Recordset> vectors(int direction = 1, int key = 1) {
        return db_->OpenRecordset(
            QString("Select * From Vectors WHERE Key=%1 AND Direction=%2 Order By N").arg(key).arg(direction));
    }

    // (second − first) of two stored vectors, by the stated convention: each becomes
    // x = A·sin(F·π/180 − π), y = A·cos(F·π/180 − π); the difference first − second
    // of those pairs is turned back to an amplitude and a phase from +y towards +x,
    // rounded half to even.
    static Ref reference(double a1, double f1, double a2, double f2) {
        const double pi = 3.14159265358979;
        const double fa = static_cast<float>(a1), fb = static_cast<float>(a2);
        const double x1 = fa * std::sin(f1 * pi / 180 - pi), y1 = fa * std::cos(f1 * pi / 180 - pi);
        const double x2 = fb * std::sin(f2 * pi / 180 - pi), y2 = fb * std::cos(f2 * pi / 180 - pi);
        return polar(x1 - x2, y1 - y2);
    }

    // (x, y) as an amplitude (Single) and a phase from +y towards +x, rounded half to
    // even; the zero vector gets phase 0.
    static Ref polar(double x, double y) {
        const double pi = 3.14159265358979;
        const float a = static_cast<float>(std::sqrt(x * x + y * y));
        double deg = 0;
        if (x == 0 && y == 0) return {a, 0};
        if (x == 0) deg = y > 0 ? 0 : 180;
        else if (y == 0) deg = x > 0 ? 90 : 270;
        else if (x > 0 && y > 0) deg = std::atan(x / y) * 180 / pi;
        else if (x > 0 && y < 0) deg = std::atan(-y / x) * 180 / pi + 90;
        else if (x < 0 && y < 0) deg = std::atan(x / y) * 180 / pi + 180;
        else deg = std::atan(y / -x) * 180 / pi + 270;
        return {a, static_cast<int>(std::nearbyint(deg))};  // the default rounding: half to even
    }

    testsupport::ProgramDir dir_;
    std::shared_ptr<dao::Database> db_;
};
