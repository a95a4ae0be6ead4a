#include "tables/Calculations.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "calc/Correlation.h"
#include "calc/MaxIncrements.h"
#include "calc/Sensitivity.h"
#include "forms/MsgBox.h"
#include "state/State.h"
#include "tables/frmTableChuv.h"
#include "tables/frmTableCorelation.h"
#include "tables/frmTablePrirarMax.h"
#include "tables/frmTablePrirar.h"

namespace tables {

calc::PrirarVariant CheckedPrirarVariant() {
    switch (gPrirarChoice) {
    case PrirarChoice::Small: return calc::PrirarVariant::Small;
    case PrirarChoice::Large: return calc::PrirarVariant::Large;
    case PrirarChoice::Zakaz: return calc::PrirarVariant::Zakaz;
    case PrirarChoice::None: break;
    }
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

void AccountPrirarMax() {
    if (!gDB || !gDB->isOpen()) return;
    calc::AccountPrirarMax(*gDB, rsVectors.get(), gPointOn, gPointName, CheckedPrirarVariant());
    if (frmTablePrirarMax* w = forms::existing<frmTablePrirarMax>()) w->datData->Refresh();
    if (frmTablePrirar* w = forms::existing<frmTablePrirar>()) w->datData->Refresh();
}

int CheckedCorelationKind() { return gCorelationKind; }

namespace {

// The message waits until the write, the direction change or the job change that
// asked for the recalculation has finished: a modal box in the middle of it would run
// the event loop while some windows still show the old rows, and would take the
// keyboard from a grid whose row is half handled. Recalculations while one message
// waits or is shown say it once.
void TellUnequalSizes() {
    static bool waiting = false;
    if (waiting) return;
    waiting = true;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [] {
            forms::MsgBox(
                QStringLiteral("Неодинаковые размерности таблиц. Расчет коэффициентов корреляции невозможен."),
                forms::vbExclamation, QStringLiteral("Коэффициенты корреляции"));
            waiting = false;
        },
        Qt::QueuedConnection);
}

}  // namespace

void AccountCorelation() {
    if (!gDB || !gDB->isOpen() || !rsMode) return;
    struct Kind {
        RecordsetPtr* rows;
        const char* prefix;
        float* threshold;
    };
    const Kind kinds[] = {{&rsVectors, "A", &gVarAo}, {&rsVectors, "F", &gVarFo}, {&rsLowFreq, "P", &gVarLF},
                          {&rsHighFreq, "P", &gVarHF}, {&rsSpeed, "P", &gVarSp}};
    const int kind = CheckedCorelationKind();
    const calc::CorelationSource source =
        kind < 0 ? calc::CorelationSource{nullptr, QString(), 0.0f}
                 : calc::CorelationSource{kinds[kind].rows->get(), QLatin1String(kinds[kind].prefix),
                                          *kinds[kind].threshold};
    const calc::CorelationResult result = calc::AccountCorelation(*gDB, *rsMode, source, gKK, gParamName);
    if (result == calc::CorelationResult::UnequalSizes && kind >= 0) TellUnequalSizes();
    if (frmTableCorelation* w = forms::existing<frmTableCorelation>()) w->datData->Refresh();
}

}  // namespace tables
