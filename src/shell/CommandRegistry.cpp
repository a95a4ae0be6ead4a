/*
 * Holds the single procedure table and reports each installation or removal to the main window, if
 * there is one.
 */
#include "shell/CommandRegistry.h"

#include "shell/MainWindow.h"

namespace shell {

void ProcedureBase::Changed(bool installed) {
    installed_ = installed;
    if (MainWindow* m = Main()) m->CommandsChanged();
}

WindowProcedures& Procedures() {
    static WindowProcedures procedures;
    return procedures;
}

}  // namespace shell
