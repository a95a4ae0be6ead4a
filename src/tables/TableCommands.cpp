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
    shell::SetCommand(QStringLiteral("frmTableVectors"),
                        [] { shell::ShowChild<frmTableVectors>(); });
    shell::SetCommand(QStringLiteral("frmTableMode"), [] { shell::ShowChild<frmTableMode>(); });
    shell::SetCommand(QStringLiteral("frmTableSpeed"), [] { shell::ShowChild<frmTableSpeed>(); });
    shell::SetCommand(QStringLiteral("frmTableLowFreq"),
                        [] { shell::ShowChild<frmTableLowFreq>(); });
    shell::SetCommand(QStringLiteral("frmTableHighFreq"),
                        [] { shell::ShowChild<frmTableHighFreq>(); });
    shell::SetCommand(QStringLiteral("frmTableGruz"), [] { shell::ShowChild<frmTableGruz>(); });
    // An open increments table shows the variant just checked.
    shell::SetCommand(QStringLiteral("frmTablePrirar"), [] { showAndInit<frmTablePrirar>(); });
    shell::SetCommand(QStringLiteral("frmZakazPrirar"), [] { shell::ShowOwned<frmZakazPrirar>(); });
    shell::SetCommand(QStringLiteral("frmTablePrirarMax"), [] { showAndInit<frmTablePrirarMax>(); });
    shell::SetCommand(QStringLiteral("frmTableCorelation"), [] { showAndInit<frmTableCorelation>(); });
    // An open sensitivity table re-initialises when the view changed (arg 1).
    shell::SetCommand(QStringLiteral("frmTableChuv"), [](int changed) {
        if (frmTableChuv* open = forms::existing<frmTableChuv>()) {
            forms::bringToFront(open);
            if (changed) open->InitGrid();
            return;
        }
        shell::ShowChild<frmTableChuv>();
    });
    auto onChuv = [](void (frmTableChuv::*method)()) {
        return [method] {
            if (frmTableChuv* w = forms::existing<frmTableChuv>()) (w->*method)();
        };
    };
    shell::SetCommand(QStringLiteral("frmTableChuv.AddData"), onChuv(&frmTableChuv::AddData));
    shell::SetCommand(QStringLiteral("frmTableChuv.EditData"), onChuv(&frmTableChuv::EditData));
    shell::SetCommand(QStringLiteral("frmTableChuv.DeleteData"), onChuv(&frmTableChuv::DeleteData));
    shell::SetCommand(QStringLiteral("ShowEditDataChuv"), [] { frmEditDataChuv::Show(); });
    RegisterRecompute();

    // The Service menu's tools: windows of their own, owned by the main window.
    shell::SetCommand(QStringLiteral("frmServisVectorAdd"),
                        [] { shell::ShowOwned<frmServisVectorAdd>(); });
    shell::SetCommand(QStringLiteral("frmServisVectorMinus"),
                        [] { shell::ShowOwned<frmServisVectorMinus>(); });
    shell::SetCommand(QStringLiteral("frmServisVectorSub"),
                        [] { shell::ShowOwned<frmServisVectorSub>(); });
    shell::SetCommand(QStringLiteral("frmServisTranslation"),
                        [] { shell::ShowOwned<frmServisTranslation>(); });
    shell::SetCommand(QStringLiteral("frmBearning"), [] { shell::ShowOwned<frmBearning>(); });
    shell::SetCommand(QStringLiteral("frmEditDirection"), std::function<void()>([] {
                            frmEditDirection::ShowModal(shell::MainWidget());
                        }));
    // The balancing forecast: a tool window of its own beside the job's windows.
    shell::SetCommand(QStringLiteral("frmViewGruz"), [] { frmViewGruz::ShowTool(); });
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
