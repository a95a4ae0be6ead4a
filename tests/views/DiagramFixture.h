#pragma once

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "calc/VectorMath.h"
#include "dao/Database.h"
#include "dao/Recordset.h"
#include "forms/Surface.h"
#include "state/State.h"
#include "support/TestSupport.h"

// The program state of one open job in direction 1, without any window: the diagram
// is drawn on a recording target of 660 × 640 pixels whose text measures make the
// radius 300 and TextWidth("12") 12, so the scale is 288 / m pixels per unit.
class DiagramFixture : public ::testing::Test {
protected:
    static constexpr int kCx = 330, kCy = 320, kR = 300;

    void SetUp() override {
        ResetProgramState();
        gDB = dao::Database::Open(dir_.dbPath());
        calc::fillSinCosTables(gSinT, gCosT);
        gAutoScale = true;
        gMasMode = 0;
        gMasValue = 1.0;
        gZoom = 100;
        gViewV = gViewP = gViewM = true;
        for (int i = 1; i <= 8; ++i) {
            gPointOn[i] = true;
            gPointColor[i] = 0x010000 * i + 0x80;  // a colour of its own
            gPointStyle[i] = 1;
            gPointWidth[i] = 1;
        }
        gDB->Execute("INSERT INTO Type (Name, SpicaN, SpicaF, SpicaD) VALUES ('К-300', 0, 0, 0)");
        typeCode_ = gDB->Scalar("SELECT max(Code) FROM Type").toInt();
        gDB->Execute("INSERT INTO Config (Remark, Type) VALUES ('Диаграмма', ?)", {typeCode_});
        gKey = gDB->Scalar("SELECT max(Key) FROM Config").toInt();
        gDirection = 1;
        open();
    }

    void TearDown() override { ResetProgramState(); }

    void open() {
        rsConfig = gDB->OpenRecordset(QStringLiteral("SELECT * FROM Config WHERE Key=%1").arg(gKey));
        rsType = gDB->OpenRecordset(QStringLiteral("Type"));
        rsVectors = gDB->OpenRecordset(
            QStringLiteral("Select * From Vectors WHERE Key=%1 AND Direction=1 Order By N").arg(gKey));
    }

    // A run with (amplitude, phase) for points 1, 2 … in order.
    void addRun(int n, const std::vector<std::pair<double, int>>& points, bool view = true) {
        QString fields = "N, View, Direction, Key", marks = "?, ?, 1, ?";
        dao::Params values{n, view, gKey};
        for (size_t i = 0; i < points.size(); ++i) {
            fields += QStringLiteral(", A%1, F%1").arg(i + 1);
            marks += ", ?, ?";
            values.push_back(points[i].first);
            values.push_back(points[i].second);
        }
        gDB->Execute(QStringLiteral("INSERT INTO Vectors (%1) VALUES (%2)").arg(fields, marks), values);
        rsVectors->Requery();
    }

    void setSpokes(int n, int first, int direction) {
        gDB->Execute("UPDATE Type SET SpicaN=?, SpicaF=?, SpicaD=? WHERE Code=?", {n, first, direction, typeCode_});
        rsType->Requery();
    }

    using Op = forms::RecordingSurface::Op;
    using Kind = forms::RecordingSurface::Kind;

    std::vector<Op> ops(Kind kind, int color) const {
        std::vector<Op> r;
        for (const Op& o : target_.Ops(kind))
            if (o.color == color) r.push_back(o);
        return r;
    }
    // The vector lines of point i: its lines that start at the centre.
    std::vector<Op> vectorLines(int i) const {
        std::vector<Op> r;
        for (const Op& o : ops(Kind::Line, gPointColor[i]))
            if (o.from == QPointF(kCx, kCy)) r.push_back(o);
        return r;
    }

    testsupport::ProgramDir dir_;
    forms::RecordingSurface target_{660, 640};
    int typeCode_ = 0;
};
