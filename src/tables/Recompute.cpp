// What is computed after each kind of change, and in which order: the one place that
// says so. Each calculation runs only while the window that shows its table is open
// (the weights edit excepted: the sensitivity rows follow the weights always). The
// windows bring what they show in step after this plan, each on its own (see
// state/Follow.h); nothing they do changes what was computed here.
//
// The order is that of the results: the maximum increments rewrite the increments
// too, so they come after them; the correlation reads the regimes and the tables of
// the kind checked, so it comes after whatever rewrote those.

#include "tables/Recompute.h"

#include "shell/CommandRegistry.h"
#include "shell/Links.h"
#include "state/Follow.h"
#include "state/State.h"
#include "tables/Calculations.h"
#include "tables/frmTableChuv.h"

namespace tables {

namespace {

void requeryIfWritten(const frame::Announcement& a, const char* table, RecordsetPtr& rows) {
    if (rows && a.Wrote(QLatin1String(table))) rows->Requery();
}

// The maximum increments rebuild the increments of the checked variant as well, from
// the same runs: computed before them too, they would be written twice alike.
bool incrementsAlone() { return gTablePrirarLoaded && !gTablePrirarMaxLoaded; }

void recompute(const frame::Announcement& a) {
    using frame::Cause;
    switch (a.cause) {
    case Cause::JobShown: {
        if (incrementsAlone()) AccountPrirar();
        // The second view of the sensitivity table lists stored rows only.
        const frmTableChuv* chuv = forms::existing<frmTableChuv>();
        if (gTableChuvLoaded && chuv && chuv->MainView()) AccountChuv();
        if (gTableCorelationLoaded) AccountCorelation();
        if (gTablePrirarMaxLoaded) AccountPrirarMax();
        break;
    }
    case Cause::Vectors:
        // The views read rsVectors: it holds the new row before anything follows.
        if (rsVectors) rsVectors->Requery();
        if (gTablePrirarLoaded) AccountPrirar();
        if (gTableChuvLoaded) AccountChuv();
        if (gTableCorelationLoaded) AccountCorelation();
        break;
    case Cause::Mode:
        if (rsMode) rsMode->Requery();
        if (gTableCorelationLoaded) AccountCorelation();
        break;
    case Cause::Points:
        requeryIfWritten(a, "Speed", rsSpeed);
        requeryIfWritten(a, "LowFreq", rsLowFreq);
        requeryIfWritten(a, "HighFreq", rsHighFreq);
        if (gTableCorelationLoaded) AccountCorelation();
        break;
    case Cause::Weights:
        if (rsGruz) rsGruz->Requery();
        AccountChuv();
        break;
    case Cause::RunsShown:
        // The forecast predicts from the runs shown; the sensitivity rows after it.
        if (gViewGruzLoaded) shell::Call(shell::Links().AccountPrognoz);
        if (gTableChuvLoaded) AccountChuv();
        break;
    case Cause::Thresholds:
        if (gTableCorelationLoaded) AccountCorelation();
        break;
    case Cause::Pasted:
        // A pasted block is shown; the computed tables wait for the next edit.
        break;
    case Cause::Forecast:
    case Cause::ForecastStep:
        // The forecast's scratch key has no sensitivity rows to compute: that table
        // shows the forecast's own coefficients, refreshed by its window.
        if (incrementsAlone()) AccountPrirar();
        if (gTableCorelationLoaded) AccountCorelation();
        if (gTablePrirarMaxLoaded) AccountPrirarMax();
        break;
    }
}

}  // namespace

void RegisterRecompute() { frame::SetRecompute(recompute); }

}  // namespace tables
