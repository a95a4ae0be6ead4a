#include "tables/TableCommands.h"

#include "shell/CommandRegistry.h"
#include "shell/Links.h"
#include "shell/Windows.h"
#include "tables/Calculations.h"
#include "tables/Recompute.h"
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
    shell::ShowChild<W>();
}

// A table's window for whoever reads it (the export): the open one as it stands.
template <class W>
QWidget* shownWindow() {
    if (W* open = forms::existing<W>()) return open;
    return shell::ShowChild<W>();
}

QWidget* tableWindow(const state::TableDescription& table) {
    static const std::pair<const state::TableDescription*, QWidget* (*)()> windows[] = {
        {&state::kTableVectors, &shownWindow<frmTableVectors>},
        {&state::kTablePrirar, &shownWindow<frmTablePrirar>},
        {&state::kTablePrirarMax, &shownWindow<frmTablePrirarMax>},
        {&state::kTableMode, &shownWindow<frmTableMode>},
        {&state::kTableGruz, &shownWindow<frmTableGruz>},
        {&state::kTableChuv, &shownWindow<frmTableChuv>},
        {&state::kTableChuvAll, &shownWindow<frmTableChuv>},
        {&state::kTableSpeed, &shownWindow<frmTableSpeed>},
        {&state::kTableLowFreq, &shownWindow<frmTableLowFreq>},
        {&state::kTableHighFreq, &shownWindow<frmTableHighFreq>},
        {&state::kTableCorelation, &shownWindow<frmTableCorelation>},
    };
    for (const auto& [described, open] : windows)
        if (described == &table) return open();
    return nullptr;
}

}  // namespace

void RegisterCommands() {
    shell::WindowProcedures& p = shell::Procedures();
    p.frmTableVectors.Show = [] { shell::ShowChild<frmTableVectors>(); };
    p.frmTableMode.Show = [] { shell::ShowChild<frmTableMode>(); };
    p.frmTableSpeed.Show = [] { shell::ShowChild<frmTableSpeed>(); };
    p.frmTableLowFreq.Show = [] { shell::ShowChild<frmTableLowFreq>(); };
    p.frmTableHighFreq.Show = [] { shell::ShowChild<frmTableHighFreq>(); };
    p.frmTableGruz.Show = [] { shell::ShowChild<frmTableGruz>(); };
    // An open increments table shows the variant just checked.
    p.frmTablePrirar.Show = [] { showAndInit<frmTablePrirar>(); };
    p.frmZakazPrirar.Show = [] { shell::ShowOwned<frmZakazPrirar>(); };
    p.frmTablePrirarMax.Show = [] { showAndInit<frmTablePrirarMax>(); };
    p.frmTableCorelation.Show = [] { showAndInit<frmTableCorelation>(); };
    // An open sensitivity table re-initialises when the view changed.
    p.frmTableChuv.Show = [](bool changed) {
        if (frmTableChuv* open = forms::existing<frmTableChuv>()) {
            forms::bringToFront(open);
            if (changed) open->InitGrid();
            return;
        }
        shell::ShowChild<frmTableChuv>();
    };
    auto onChuv = [](void (frmTableChuv::*method)()) {
        return [method] {
            if (frmTableChuv* w = forms::existing<frmTableChuv>()) (w->*method)();
        };
    };
    p.frmTableChuv.AddData = onChuv(&frmTableChuv::AddData);
    p.frmTableChuv.EditData = onChuv(&frmTableChuv::EditData);
    p.frmTableChuv.DeleteData = onChuv(&frmTableChuv::DeleteData);
    p.ShowEditDataChuv = [] { frmEditDataChuv::Show(); };
    RegisterRecompute();

    // The Service menu's tools: windows of their own, owned by the main window.
    p.frmServisVectorAdd.Show = [] { shell::ShowOwned<frmServisVectorAdd>(); };
    p.frmServisVectorMinus.Show = [] { shell::ShowOwned<frmServisVectorMinus>(); };
    p.frmServisVectorSub.Show = [] { shell::ShowOwned<frmServisVectorSub>(); };
    p.frmServisTranslation.Show = [] { shell::ShowOwned<frmServisTranslation>(); };
    p.frmBearning.Show = [] { shell::ShowOwned<frmBearning>(); };
    p.frmEditDirection.ShowModal = [] { frmEditDirection::ShowModal(shell::MainWidget()); };
    // The balancing forecast: a tool window of its own beside the job's windows.
    p.frmViewGruz.Show = [] { frmViewGruz::ShowTool(); };
    // What the regimes list and the point presentation call on the windows of this
    // folder after the runs or points shown changed; nothing while the window is closed.
    shell::Links().AccountPrognoz = [] {
        if (frmViewGruz* w = forms::existing<frmViewGruz>()) w->AccountPrognoz();
    };
    shell::Links().AccountPrirarMax = [] {
        if (gTablePrirarMaxLoaded) AccountPrirarMax();
    };
    shell::Links().TableWindow = &tableWindow;
}

}  // namespace tables
