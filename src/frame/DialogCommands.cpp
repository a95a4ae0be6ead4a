/*
 * Fills the procedure table behind shell::Procedures() with lambdas that open the frame's dialogs,
 * gives frmFilter a refresh hook, and has the other folders register their own commands.
 */
#include "frame/DialogCommands.h"

#include "exchange/ExchangeCommands.h"
#include "frame/AddDatabase.h"
#include "frame/frmAbout.h"
#include "frame/frmEdit.h"
#include "frame/frmFilter.h"
#include "frame/frmHelp.h"
#include "frame/frmMain.h"
#include "frame/frmSetup.h"
#include "print/PrintDispatch.h"
#include "tables/TableCommands.h"
#include "tables/frmTableChuv.h"
#include "views/ViewCommands.h"

namespace frame {

void InstallDialogCommands() {
    // Must stay a reference: assignments to a copy would be lost on return.
    shell::WindowProcedures& p = shell::Procedures();
    // The main window is looked up at each call, not now, so installation may come before that
    // window exists.
    p.frmSetup.ShowModal = [] { frmSetup::ShowModal(forms::existing<frmMain>()); };
    p.frmAbout.ShowModal = [] { frmAbout::ShowModal(forms::existing<frmMain>()); };
    p.frmEdit.ShowNew = [] { frmEdit::ShowNew(forms::existing<frmMain>()); };
    p.frmHelp.ShowHelper = [] { frmHelp::ShowHelper(forms::existing<frmMain>()); };
    p.frmHelp.UnloadHelper = [] { frmHelp::UnloadHelper(); };
    // A changed filter shows at once in the open sensitivity table.
    frmFilter::SetTableChuvHook([] {
        // With no sensitivity table open the lookup gives null, and the filter change needs no
        // redraw.
        if (frmTableChuv* w = forms::existing<frmTableChuv>()) w->InitGrid();
    });
}

void InstallAllCommands() {
    InstallDialogCommands();
    // The four folders' installers share one name; only the namespace tells them apart.
    tables::RegisterCommands();
    views::RegisterCommands();
    print::RegisterCommands();
    exchange::RegisterCommands();
    InstallMerge();
}

}  // namespace frame
