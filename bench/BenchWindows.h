#pragma once

// The windows the benchmarks open as a user would from the View menu, by the names
// their reports give them.

#include <QString>
#include <functional>

#include "shell/CommandRegistry.h"

namespace bench {

// Runs the View menu's procedure of the window named; false when none is installed
// (or the name is not one of the windows below).
inline bool OpenWindow(const QString& name) {
    shell::WindowProcedures& p = shell::Procedures();
    struct Window {
        const char* name;
        const shell::ProcedureBase& procedure;
        std::function<void()> open;
    };
    const Window windows[] = {
        {"frmTableVectors", p.frmTableVectors.Show, [&p] { p.frmTableVectors.Show(); }},
        {"frmTableGruz", p.frmTableGruz.Show, [&p] { p.frmTableGruz.Show(); }},
        {"frmTablePrirar", p.frmTablePrirar.Show, [&p] { p.frmTablePrirar.Show(); }},
        {"frmTablePrirarMax", p.frmTablePrirarMax.Show, [&p] { p.frmTablePrirarMax.Show(); }},
        {"frmTableCorelation", p.frmTableCorelation.Show, [&p] { p.frmTableCorelation.Show(); }},
        {"frmTableChuv", p.frmTableChuv.Show, [&p] { p.frmTableChuv.Show(false); }},
        {"frmDiagram", p.frmDiagram.Show, [&p] { p.frmDiagram.Show(); }},
        {"frmViewLine", p.frmViewLine.Show, [&p] { p.frmViewLine.Show(); }},
        {"frmViewGruz", p.frmViewGruz.Show, [&p] { p.frmViewGruz.Show(); }},
    };
    for (const Window& w : windows) {
        if (name != QLatin1String(w.name)) continue;
        if (!w.procedure.Installed()) return false;
        w.open();
        return true;
    }
    return false;
}

}  // namespace bench
