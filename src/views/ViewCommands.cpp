#include "views/ViewCommands.h"

#include "frame/frmMain.h"
#include "state/Job.h"
#include "views/frmDiagram.h"
#include "views/frmFullView.h"

namespace views {

void RedrawDiagramWindows() {
    if (frmDiagram* d = forms::existing<frmDiagram>()) d->Redraw();
    if (frmFullView* f = forms::existing<frmFullView>()) f->Redraw();
}

void RegisterCommands() {
    frmMain::SetCommand(QStringLiteral("frmDiagram"), [] { frame::ShowChild<frmDiagram>(); });
    frmMain::SetCommand(QStringLiteral("frmFullView"), [] { frmFullView::ShowFull(); });
    frmMain::SetCommand(QStringLiteral("DrawDiagram"), [] { RedrawDiagramWindows(); });
    // The full-screen view has no open flag of its own: the hooks look for both windows.
    frame::SetInitHook(frame::InitOrder::Diagram, nullptr, RedrawDiagramWindows);
    frame::SetRefreshHook(frame::RefreshOrder::Diagram, nullptr, RedrawDiagramWindows);
}

}  // namespace views
