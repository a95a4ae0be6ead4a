#include "tables/TableCommands.h"

#include "frame/frmMain.h"
#include "tables/Calculations.h"
#include "frame/frmFilter.h"
#include "tables/frmEditDirection.h"
#include "tables/frmBearning.h"
#include "tables/frmEditDataChuv.h"
#include "tables/frmServisTranslation.h"
#include "tables/frmServisVectorAdd.h"
#include "tables/frmServisVectorMinus.h"
#include "tables/frmServisVectorSub.h"
#include "tables/frmTableChuv.h"
#include "tables/frmTableCorelation.h"
#include "tables/frmTablePrirarMax.h"
#include "tables/frmTableGruz.h"
#include "tables/frmTableHighFreq.h"
#include "tables/frmTableLowFreq.h"
#include "tables/frmTableMode.h"
#include "tables/frmTablePrirar.h"
#include "tables/frmTableSpeed.h"
#include "tables/frmTableVectors.h"
#include "tables/frmViewGruz.h"
#include "tables/frmZakazPrirar.h"

namespace tables {

namespace {

// The computed tables: an open one comes to the front and is computed again.
template <class W>
void showAndInit() {
    if (W* open = forms::existing<W>()) {
        forms::bringToFront(open);
        open->InitGrid();
        return;
    }
    frame::ShowChild<W>();
}

}  // namespace

void RegisterCommands() {
    frmMain::SetCommand(QStringLiteral("frmTableVectors"),
                        [] { frame::ShowChild<frmTableVectors>(); });
    frmMain::SetCommand(QStringLiteral("frmTableMode"), [] { frame::ShowChild<frmTableMode>(); });
    frmMain::SetCommand(QStringLiteral("frmTableSpeed"), [] { frame::ShowChild<frmTableSpeed>(); });
    frmMain::SetCommand(QStringLiteral("frmTableLowFreq"),
                        [] { frame::ShowChild<frmTableLowFreq>(); });
    frmMain::SetCommand(QStringLiteral("frmTableHighFreq"),
                        [] { frame::ShowChild<frmTableHighFreq>(); });
    frmMain::SetCommand(QStringLiteral("frmTableGruz"), [] { frame::ShowChild<frmTableGruz>(); });
    // An open increments table shows the variant just checked.
    frmMain::SetCommand(QStringLiteral("frmTablePrirar"), [] { showAndInit<frmTablePrirar>(); });
    frmMain::SetCommand(QStringLiteral("frmZakazPrirar"), [] { frame::ShowOwned<frmZakazPrirar>(); });
    frmMain::SetCommand(QStringLiteral("frmTablePrirarMax"), [] { showAndInit<frmTablePrirarMax>(); });
    frmMain::SetCommand(QStringLiteral("frmTableCorelation"), [] { showAndInit<frmTableCorelation>(); });
    // An open sensitivity table re-initialises when the view changed (arg 1).
    frmMain::SetCommand(QStringLiteral("frmTableChuv"), [](int changed) {
        if (frmTableChuv* open = forms::existing<frmTableChuv>()) {
            forms::bringToFront(open);
            if (changed) open->InitGrid();
            return;
        }
        frame::ShowChild<frmTableChuv>();
    });
    auto onChuv = [](void (frmTableChuv::*method)()) {
        return [method] {
            if (frmTableChuv* w = forms::existing<frmTableChuv>()) (w->*method)();
        };
    };
    frmMain::SetCommand(QStringLiteral("frmTableChuv.AddData"), onChuv(&frmTableChuv::AddData));
    frmMain::SetCommand(QStringLiteral("frmTableChuv.EditData"), onChuv(&frmTableChuv::EditData));
    frmMain::SetCommand(QStringLiteral("frmTableChuv.DeleteData"), onChuv(&frmTableChuv::DeleteData));
    frmMain::SetCommand(QStringLiteral("ShowEditDataChuv"), [] { frmEditDataChuv::Show(); });
    frmFilter::SetTableChuvHook([] {
        if (frmTableChuv* w = forms::existing<frmTableChuv>()) w->InitGrid();
    });
    RegisterCalculations();

    // The Service menu's tools: windows of their own, owned by the main window.
    frmMain::SetCommand(QStringLiteral("frmServisVectorAdd"),
                        [] { frame::ShowOwned<frmServisVectorAdd>(); });
    frmMain::SetCommand(QStringLiteral("frmServisVectorMinus"),
                        [] { frame::ShowOwned<frmServisVectorMinus>(); });
    frmMain::SetCommand(QStringLiteral("frmServisVectorSub"),
                        [] { frame::ShowOwned<frmServisVectorSub>(); });
    frmMain::SetCommand(QStringLiteral("frmServisTranslation"),
                        [] { frame::ShowOwned<frmServisTranslation>(); });
    frmMain::SetCommand(QStringLiteral("frmBearning"), [] { frame::ShowOwned<frmBearning>(); });
    frmMain::SetCommand(QStringLiteral("frmEditDirection"), std::function<void()>([] {
                            frmEditDirection::ShowModal(forms::existing<frmMain>());
                        }));
    // The balancing forecast: a tool window of its own beside the job's windows.
    frmMain::SetCommand(QStringLiteral("frmViewGruz"), [] { frame::ShowOwned<frmViewGruz>(); });
    // What the regimes list and the point presentation call on the windows of this
    // folder after the runs or points shown changed; nothing while the window is closed.
    frmMain::SetCommand(QStringLiteral("frmViewGruz.AccountPrognoz"), [] {
        if (frmViewGruz* w = forms::existing<frmViewGruz>()) w->AccountPrognoz();
    });
    frmMain::SetCommand(QStringLiteral("AccountPrirarMax"), [] {
        if (gTablePrirarMaxLoaded) AccountPrirarMax();
    });
}

}  // namespace tables
