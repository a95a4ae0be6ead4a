/*
 * Drives the balancing forecast window through its menu item, sliders and close, and checks what
 * reaches the database and the other open windows. Each test writes its runs and weights under the
 * job's key, calls start(), and only then opens the forecast. While a forecast runs, the global
 * gKey is 0 and the window works on scratch rows stored under Key=0, so the checks compare those
 * rows with the job's own. Closing must remove the scratch rows and put gKey back to the job. The
 * last, parameterized test follows the direction commands through the same cycle.
 */
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>

#include "TablesFixture.h"
#include "calc/Prognoz.h"
#include "dao/Vb.h"
#include "forms/MsgBox.h"
#include "frame/Commands.h"
#include "shell/Windows.h"
#include "tables/frmTableChuv.h"
#include "tables/frmViewGruz.h"

namespace {

class ViewGruzTest : public TablesFixture {
protected:
    // Writes runs 1 to count in direction 1 with values that differ between runs and channels, so
    // a changed or swapped run shows up in a comparison. For n=1, i=1 the amplitude is 10 + 2.5 +
    // 1 = 13.5 and the angle (47 + 31) % 360 = 78; the remainder keeps angles within 0 to 359.
    void addRuns(int count) {
        for (int n = 1; n <= count; ++n) {
            QString fields = "N, View, Direction, Key";
            QString marks = "?, ?, ?, ?";
            dao::Params values = {n, true, 1, key_};
            for (int i = 1; i <= 8; ++i) {
                fields += QString(", A%1, F%1").arg(i);
                marks += ", ?, ?";
                values.push_back(10.0 + n * 2.5 + i);
                values.push_back((n * 47 + i * 31) % 360);
            }
            prepare(QString("INSERT INTO Vectors (%1) VALUES (%2)").arg(fields, marks), values);
        }
    }
    // The weight goes under the job's key, not 0; the scratch copy appears only once the program
    // starts a forecast. The plane is bound as text, so it may be a name as well as a number.
    void addWeight(int n, const QString& plane, int mass, int angle) {
        prepare("INSERT INTO Gruz (N, P, Massa, F, Prim, Key) VALUES (?, ?, ?, ?, '', ?)",
                {n, plane, mass, angle, key_});
    }

    // Returns null when no window came up, and a missing or disabled menu item is recorded without
    // ending the test, so callers assert on the result before using it.
    frmViewGruz* openForecast() {
        QAction* a = main_->findChild<QAction*>("mnuViewPrognoz");
        EXPECT_NE(a, nullptr);
        EXPECT_TRUE(a && a->isEnabled());
        if (a) a->trigger();
        QApplication::processEvents();
        return forms::existing<frmViewGruz>();
    }

    int scalarInt(const QString& sql, const dao::Params& p = {}) { return scalar(sql, p).toInt(); }

    // The predicted runs as text, run by run.
    QStringList predicted() {
        // Each entry reads "N: A1 F1 ... A8 F8", taken from the scratch rows alone. Ordering by N
        // makes the list index the run number less one, so entry 3 is run 4.
        QStringList out;
        auto rs = gDB->OpenRecordset("SELECT * FROM Vectors WHERE Key=0 ORDER BY N");
        for (; !rs->Eof(); rs->MoveNext()) {
            QStringList row;
            for (int i = 1; i <= 8; ++i)
                row << rs->Value(QString("A%1").arg(i)).toString()
                    << rs->Value(QString("F%1").arg(i)).toString();
            out << rs->Value("N").toString() + ": " + row.join(' ');
        }
        return out;
    }
};

// The window stands at the right edge of the screen, beside the tables it changes,
// not over the middle of the main window.
TEST_F(ViewGruzTest, OpensAtTheRightEdgeOfTheScreen) {
    addRuns(2);
    addWeight(2, "1", 200, 30);
    start();
    frmViewGruz* w = openForecast();
    ASSERT_NE(w, nullptr);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The expected gap is 60 twips, which is 4 pixels at 96 dpi (1440 twips to the inch). The
    // frame geometry is used so that the window's border counts as part of its width.
    EXPECT_EQ(w->frameGeometry().left(),
              screen.width() - w->frameGeometry().width() - vb::TwipsToPixels(60));
    // The toolbar moves the window down only when it is chosen; otherwise the offset is the fixed
    // one.
    EXPECT_EQ(w->frameGeometry().top(),
              vb::TwipsToPixels(6585) + (main_->ToolbarChosen() ? main_->ToolbarHeight() : 0));
    close(w);
}

TEST_F(ViewGruzTest, SlidersEditTheWeightOfTheChosenPlane) {
    addRuns(4);
    addWeight(2, "1", 200, 30);
    addWeight(4, "2", 150, 300);
    start();
    // Opened before the forecast on purpose: the table has to switch to the scratch rows while it
    // is already showing, and back again on close.
    tables::TableWindow* vectors = open(kVectors);
    frmViewGruz* w = openForecast();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Балансировка");
    EXPECT_TRUE(w->isWindow());
    EXPECT_EQ(w->parentWidget(), main_);
    EXPECT_TRUE(gViewGruzLoaded);
    EXPECT_EQ(gKey, 0);
    EXPECT_EQ(OpenJobKey(), key_);
    EXPECT_EQ(vectors->ShownKey(), 0) << "the open table shows the forecast";
    EXPECT_FALSE(vectors->dbGrid->AllowUpdate()) << "and cannot be edited meanwhile";

    // The selector holds a position among the weights, here 1 to 2 for two weights, while the
    // label shows the plane's stored name.
    EXPECT_EQ(w->udPlosk->minimum(), 1);
    EXPECT_EQ(w->udPlosk->maximum(), 2);
    EXPECT_EQ(w->udPlosk->value(), 1);
    EXPECT_EQ(w->lblPlosk->text(), "1");
    EXPECT_EQ(w->lblMassa->text(), "200 гр");
    EXPECT_EQ(w->lblF->text(), "30°");
    EXPECT_EQ(w->sldMassa->value(), 200);
    EXPECT_EQ(w->sldF->value(), 30);
    EXPECT_EQ(w->sldMassa->maximum(), 5000);
    EXPECT_EQ(w->sldMassa->singleStep(), 10);
    EXPECT_EQ(w->sldMassa->pageStep(), 100);
    EXPECT_EQ(w->sldF->maximum(), 359);
    EXPECT_EQ(w->sldF->pageStep(), 10);
    EXPECT_EQ(w->sldMassa->toolTip(), "Масса груза");
    EXPECT_EQ(w->sldF->toolTip(), "Угол груза");
    EXPECT_EQ(w->udPlosk->toolTip(), "Выбор плоскости");
    EXPECT_EQ(w->lblPlosk->toolTip(), "Плоскость установки");

    // Taken before any slider moves, as the baseline for the edits below.
    const QStringList before = predicted();
    ASSERT_EQ(before.size(), 4);
    w->udPlosk->setValue(2);
    EXPECT_EQ(w->lblPlosk->text(), "2");
    EXPECT_EQ(w->lblMassa->text(), "150 гр");
    // setValue emits its signal synchronously, so the label, the scratch row and the prediction
    // can be read on the next lines without running the event loop.
    w->sldMassa->setValue(350);
    EXPECT_EQ(w->lblMassa->text(), "350 гр");
    EXPECT_EQ(scalarInt("SELECT Massa FROM Gruz WHERE Key=0 AND P='2'"), 350);
    QStringList after = predicted();
    // The weight of plane 2 belongs to run 4, so changing it from 150 to 350 may alter entry 3
    // only; entries 0 to 2 are runs 1 to 3.
    EXPECT_EQ(after.mid(0, 3), before.mid(0, 3)) << "runs before that weight's step stay";
    EXPECT_NE(after[3], before[3]);
    EXPECT_EQ(vectors->dbGrid->RecordCount(), 4);

    w->sldF->setValue(359);
    EXPECT_EQ(w->lblF->text(), "359°");
    EXPECT_EQ(scalarInt("SELECT F FROM Gruz WHERE Key=0 AND P='2'"), 359);
    // Compared with the state after the mass change, not with the first baseline, so the angle has
    // to alter the prediction by itself.
    EXPECT_NE(predicted()[3], after[3]);
    EXPECT_TRUE(messages().isEmpty());

    close(w);
    EXPECT_FALSE(gViewGruzLoaded);
    EXPECT_EQ(gKey, key_);
    // Counts cannot be negative, so a sum of 0 proves that all three tables are free of scratch
    // rows.
    EXPECT_EQ(scalarInt("SELECT COUNT(*) FROM Vectors WHERE Key=0") +
                  scalarInt("SELECT COUNT(*) FROM Gruz WHERE Key=0") +
                  scalarInt("SELECT COUNT(*) FROM Chuv WHERE Key=0"),
              0);
    EXPECT_EQ(vectors->ShownKey(), key_) << "the job again";
    EXPECT_TRUE(vectors->dbGrid->AllowUpdate());
    // The slider wrote 350 to the scratch row only; the job's own weight keeps its 150.
    EXPECT_EQ(scalarInt("SELECT Massa FROM Gruz WHERE Key=? AND P='2'", {key_}), 150);
}

TEST_F(ViewGruzTest, JobWithoutWeightsOpensWithoutAForecast) {
    addRuns(3);
    start();
    frmViewGruz* w = openForecast();
    ASSERT_NE(w, nullptr);
    // With no weight there is nothing to predict: gKey stays on the job, and the controls are
    // empty and disabled.
    EXPECT_EQ(gKey, key_);
    EXPECT_FALSE(calc::PrognozRunning());
    for (QLabel* l : {w->lblMassa, w->lblF, w->lblPlosk}) EXPECT_EQ(l->text(), "");
    EXPECT_FALSE(w->sldMassa->isEnabled());
    EXPECT_FALSE(w->udPlosk->isEnabled());
    close(w);
    EXPECT_EQ(gKey, key_);
    // Here gKey is the job's key throughout, so this guards against the close clearing the job's
    // own runs.
    EXPECT_EQ(scalarInt("SELECT COUNT(*) FROM Vectors WHERE Key=?", {key_}), 3);
}

// A stored mass above the slider's range is shown as it is and not rewritten by being
// shown, nor by moving the other slider.
TEST_F(ViewGruzTest, StoredValuesBeyondTheSlidersStayAsStored) {
    addRuns(3);
    addWeight(2, "O'Brien", 6000, 30);
    start();
    frmViewGruz* w = openForecast();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->lblPlosk->text(), "O'Brien");
    EXPECT_EQ(w->lblMassa->text(), "6000 гр");
    // The slider stops at its maximum of 5000 while the label shows the stored 6000. Writing the
    // slider's position back would silently cut the mass, hence the check of the stored value both
    // before and after the angle is moved.
    EXPECT_EQ(w->sldMassa->value(), 5000);
    EXPECT_EQ(scalarInt("SELECT Massa FROM Gruz WHERE Key=0 AND N=2"), 6000);
    w->sldF->setValue(45);
    EXPECT_EQ(scalarInt("SELECT Massa FROM Gruz WHERE Key=0 AND N=2"), 6000);
    EXPECT_EQ(scalarInt("SELECT F FROM Gruz WHERE Key=0 AND N=2"), 45);
    EXPECT_TRUE(messages().isEmpty()) << "a plane with an apostrophe is found";
}

TEST_F(ViewGruzTest, MissingScratchWeightIsReported) {
    addRuns(3);
    addWeight(2, "1", 200, 30);
    start();
    frmViewGruz* w = openForecast();
    ASSERT_NE(w, nullptr);
    const QStringList before = predicted();
    // Removes the scratch weight behind the window's back, so the next slider move finds no row to
    // update. The move from 200 to 500 is a real change; setting the same value would emit no
    // signal.
    gDB->Execute("DELETE FROM Gruz WHERE Key=0 AND N=2");
    w->sldMassa->setValue(500);
    const auto shown = messages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].text, "Ошибка поиска данных");
    EXPECT_EQ(shown[0].title, "Ошибка");
    EXPECT_EQ(shown[0].flags, forms::vbCritical);
    EXPECT_EQ(predicted(), before) << "the prediction stays as it was";
}

TEST_F(ViewGruzTest, CloseAllEndsTheForecast) {
    addRuns(3);
    addWeight(3, "1", 100, 0);
    start();
    ASSERT_NE(openForecast(), nullptr);
    // Without this check the test could pass with no forecast ever started, since gKey would equal
    // the job's key all along.
    ASSERT_EQ(gKey, 0);
    shell::WindowsClose();
    // Runs the deferred deletions, so that the lookup below does not find a closed window still
    // waiting to be destroyed.
    settle();
    EXPECT_EQ(forms::existing<frmViewGruz>(), nullptr);
    EXPECT_EQ(gKey, key_);
    EXPECT_EQ(scalarInt("SELECT COUNT(*) FROM Vectors WHERE Key=0"), 0);
}

TEST_F(ViewGruzTest, AnOpenSensitivityTableShowsTheForecastAndTheJobAfterIt) {
    addRuns(4);
    addWeight(2, "1", 200, 30);
    addWeight(4, "2", 150, 300);
    start();
    main_->findChild<QAction*>("mnuViewTableChuvSpec")->trigger();
    QApplication::processEvents();
    frmTableChuv* chuv = forms::existing<frmTableChuv>();
    ASSERT_NE(chuv, nullptr);
    // Collects the distinct keys among the table's rows, fetching the recordset anew on each call
    // because the rows change as the forecast opens and closes. A mix of job and scratch rows
    // gives two entries and an empty table none, so both fail against a one-entry list.
    const auto keysShown = [&] {
        QStringList out;
        auto rs = chuv->datData->Recordset()->Clone();
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) out << rs->Value("Key").toString();
        out.removeDuplicates();
        return out;
    };
    // The test inserts no sensitivities itself; the rows seen here come from the program, out of
    // the runs and weights.
    EXPECT_EQ(keysShown(), QStringList{QString::number(key_)});

    ASSERT_NE(openForecast(), nullptr);
    EXPECT_EQ(keysShown(), QStringList{"0"}) << "the forecast's coefficients, not the job's";
    // The table shows one direction at a time, so the count is limited to direction 1.
    EXPECT_EQ(chuv->dbGrid->RecordCount(), scalarInt("SELECT COUNT(*) FROM Chuv WHERE Key=0 AND Direction=1"));

    close(forms::existing<frmViewGruz>());
    EXPECT_EQ(keysShown(), QStringList{QString::number(key_)});
}

}  // namespace

namespace {

// The direction commands while the forecast window is open: grey while a forecast
// holds its scratch rows in the current direction, back when it closes; a window
// without a forecast leaves them alone.
struct DirectionsCase {
    // Becomes the suffix of the generated test name, so it must hold only letters, digits and
    // underscores.
    const char* name;
    int runs;
    int weights;
    // Also tells whether a forecast is expected to start at all, which the test checks through
    // gKey.
    bool greyWhileOpen;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes; it has to stay in the namespace of the type.
void PrintTo(const DirectionsCase& c, std::ostream* os) { *os << c.name; }

class ForecastDirections : public ViewGruzTest,
                           public ::testing::WithParamInterface<DirectionsCase> {
protected:
    // Takes the View submenu as the reference and expects the Edit menu and the toolbar button to
    // agree with it, so one call covers all three places.
    bool directionsEnabled() {
        const bool view = main_->mnuViewDirection->menuAction()->isEnabled();
        EXPECT_EQ(main_->mnuEditDirection->isEnabled(), view);
        EXPECT_EQ(main_->Button("Direction")->isEnabled(), view);
        return view;
    }
};

TEST_P(ForecastDirections, AreGreyOnlyWhileAForecastRuns) {
    const DirectionsCase& c = GetParam();
    addRuns(c.runs);
    // The weights all stand on run 2, in planes "1", "2" and so on. With a single run there is no
    // run 2 for the weight to act on.
    for (int k = 0; k < c.weights; ++k) addWeight(2, QString::number(k + 1), 100, 0);
    start();
    open(kVectors);
    ASSERT_TRUE(directionsEnabled());
    frmViewGruz* w = openForecast();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(gKey == 0, c.greyWhileOpen);
    EXPECT_EQ(directionsEnabled(), !c.greyWhileOpen);
    // Another child window coming to the front does not bring them back.
    open(kMode);
    EXPECT_EQ(directionsEnabled(), !c.greyWhileOpen);

    w->close();
    settle();
    EXPECT_EQ(gKey, key_);
    EXPECT_TRUE(directionsEnabled());
    // A disabled action ignores trigger(), so the changed direction proves that the command works
    // again and does not merely look enabled.
    main_->mnuViewDirect[2]->trigger();
    EXPECT_EQ(gDirection, 2);
}

// Only the first case has both a weight and the run it stands on; the other two each lack one of
// them, so the window opens without a forecast.
const DirectionsCase kDirectionCases[] = {
    {"Forecast", 3, 1, true},
    {"NoWeight", 3, 0, false},
    {"OneRun", 1, 1, false},
};

INSTANTIATE_TEST_SUITE_P(Window, ForecastDirections, ::testing::ValuesIn(kDirectionCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
