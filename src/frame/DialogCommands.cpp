#include "frame/DialogCommands.h"

#include "frame/frmAbout.h"
#include "frame/frmEdit.h"
#include "frame/frmFilter.h"
#include "frame/frmHelp.h"
#include "frame/frmMain.h"
#include "frame/frmSetup.h"
#include "tables/frmTableChuv.h"

namespace frame {

void InstallDialogCommands() {
    frmMain::SetCommand(QStringLiteral("frmSetup"), std::function<void()>([] {
                            frmSetup::ShowModal(forms::existing<frmMain>());
                        }));
    frmMain::SetCommand(QStringLiteral("frmAbout"), std::function<void()>([] {
                            frmAbout::ShowModal(forms::existing<frmMain>());
                        }));
    frmMain::SetCommand(QStringLiteral("frmEdit"), std::function<void()>([] {
                            frmEdit::ShowNew(forms::existing<frmMain>());
                        }));
    frmMain::SetCommand(QStringLiteral("frmHelp"), [](int show) {
        if (show)
            frmHelp::ShowHelper(forms::existing<frmMain>());
        else
            frmHelp::UnloadHelper();
    });
    // A changed filter shows at once in the open sensitivity table.
    frmFilter::SetTableChuvHook([] {
        if (frmTableChuv* w = forms::existing<frmTableChuv>()) w->InitGrid();
    });
}

}  // namespace frame
