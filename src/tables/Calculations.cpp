#include "tables/Calculations.h"

#include <QAction>

#include "calc/Sensitivity.h"
#include "frame/frmMain.h"
#include "state/Job.h"
#include "state/State.h"
#include "tables/frmTableChuv.h"
#include "tables/frmTablePrirar.h"

namespace tables {

calc::PrirarVariant CheckedPrirarVariant() {
    const frmMain* m = forms::existing<frmMain>();
    if (!m) return calc::PrirarVariant::Small;
    if (m->mnuViewTablePrirarSmall->isChecked()) return calc::PrirarVariant::Small;
    if (m->mnuViewTablePrirarLarge->isChecked()) return calc::PrirarVariant::Large;
    if (m->mnuViewTablePrirarZakaz->isChecked()) return calc::PrirarVariant::Zakaz;
    return calc::PrirarVariant::None;
}

void AccountPrirar() {
    if (!gDB || !gDB->isOpen()) return;
    calc::AccountPrirar(*gDB, rsVectors.get(), CheckedPrirarVariant());
    if (frmTablePrirar* w = forms::existing<frmTablePrirar>()) w->datData->Refresh();
}

void AccountChuv() {
    if (!gDB || !gDB->isOpen() || !rsGruz || !rsVectors) return;
    if (gKey == 0) return;
    rsGruz->Requery();
    calc::AccountChuv(*gDB, gKey, gDirection, *rsGruz, *rsVectors);
    if (rsChuv) rsChuv->Requery();
    if (frmTableChuv* w = forms::existing<frmTableChuv>()) w->datData->Refresh();
}

void RegisterCalculations() {
    frame::SetRefreshHook(frame::RefreshOrder::Prirar, &gTablePrirarLoaded, [] { AccountPrirar(); });
    frame::SetRefreshHook(frame::RefreshOrder::Chuv, &gTableChuvLoaded, [] { AccountChuv(); });
}

}  // namespace tables
