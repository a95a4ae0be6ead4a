#include "exchange/ExchangeCommands.h"

#include <functional>

#include "exchange/Copy.h"
#include "exchange/Paste.h"
#include "exchange/frmExport.h"
#include "shell/CommandRegistry.h"
#include "shell/Windows.h"

namespace exchange {

void RegisterCommands() {
    shell::SetCommand(QStringLiteral("mnuEditCopy"), std::function<void()>(&mnuEditCopy_Click));
    shell::SetCommand(QStringLiteral("PasteData"), std::function<void()>(&PasteData));
    shell::SetCommand(QStringLiteral("frmExport"),
                      std::function<void()>([] { frmExport::ShowModal(shell::MainWidget()); }));
}

}  // namespace exchange
