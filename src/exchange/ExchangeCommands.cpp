/*
 * Stores copy, paste and the export dialog as callables in the shell's procedure table.
 */
#include "exchange/ExchangeCommands.h"

#include "exchange/Copy.h"
#include "exchange/Paste.h"
#include "exchange/frmExport.h"
#include "shell/CommandRegistry.h"
#include "shell/Windows.h"

namespace exchange {

void RegisterCommands() {
    shell::WindowProcedures& p = shell::Procedures();
    p.mnuEditCopy_Click = &mnuEditCopy_Click;
    p.PasteData = &PasteData;
    // The lambda asks for the main widget at each call, not at registration.
    p.frmExport.ShowModal = [] { frmExport::ShowModal(shell::MainWidget()); };
}

}  // namespace exchange
