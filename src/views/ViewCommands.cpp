#include "views/ViewCommands.h"

#include "frame/frmMain.h"
#include "state/Job.h"
#include "views/frmDiagram.h"
#include "views/frmDiagramScale.h"
#include "views/frmFullView.h"
#include "views/frmViewGraphik.h"
#include "views/frmViewLine.h"
#include "views/frmViewPicture.h"
#include "views/frmViewMode.h"
#include "views/frmViewVector.h"

namespace views {

void RedrawDiagramWindows() {
    if (frmDiagram* d = forms::existing<frmDiagram>()) d->Redraw();
    if (frmFullView* f = forms::existing<frmFullView>()) f->Redraw();
}

void RegisterCommands() {
    frmMain::SetCommand(QStringLiteral("frmDiagram"), [] { frame::ShowChild<frmDiagram>(); });
    frmMain::SetCommand(QStringLiteral("frmFullView"), [] { frmFullView::ShowFull(); });
    frmMain::SetCommand(QStringLiteral("DrawDiagram"), [] { RedrawDiagramWindows(); });
    frmMain::SetCommand(QStringLiteral("frmDiagramScale"), [] { frmDiagramScale::ShowModal(); });
    frmMain::SetCommand(QStringLiteral("frmViewLine"), [] { frame::ShowChild<frmViewLine>(); });
    frmMain::SetCommand(QStringLiteral("DrawShaftLine"), [] {
        if (frmViewLine* l = forms::existing<frmViewLine>()) l->Redraw();
    });
    frmMain::SetCommand(QStringLiteral("frmViewVector"), [] { frmViewVector::ShowTool(); });
    frmMain::SetCommand(QStringLiteral("frmViewMode"), [] { frmViewMode::ShowTool(); });
    frmMain::SetCommand(QStringLiteral("frmViewMode.ReviewMode"), [](int mode) {
        if (frmViewMode* w = forms::existing<frmViewMode>()) w->ReviewMode(mode);
    });
    frmMain::SetCommand(QStringLiteral("frmViewLine.CopyPicture"), [] {
        if (frmViewLine* l = forms::existing<frmViewLine>()) l->CopyPicture();
    });
    frmMain::SetCommand(QStringLiteral("frmViewGraphik"), [] { frame::ShowChild<frmViewGraphik>(); });
    frmMain::SetCommand(QStringLiteral("frmViewGraphik.AddData"), [] {
        if (frmViewGraphik* g = forms::existing<frmViewGraphik>()) g->AddData();
    });
    frmMain::SetCommand(QStringLiteral("frmViewGraphik.CopyPicture"), [] {
        if (frmViewGraphik* g = forms::existing<frmViewGraphik>()) g->CopyPicture();
    });
    frmMain::SetCommand(QStringLiteral("frmViewPicture"), [] { frame::ShowChild<frmViewPicture>(); });
    const auto picture = [](void (frmViewPicture::*procedure)()) {
        return [procedure] {
            if (frmViewPicture* p = forms::existing<frmViewPicture>()) (p->*procedure)();
        };
    };
    frmMain::SetCommand(QStringLiteral("OpenPicture"), picture(&frmViewPicture::OpenPicture));
    frmMain::SetCommand(QStringLiteral("PastePicture"), picture(&frmViewPicture::PastePicture));
    frmMain::SetCommand(QStringLiteral("CutPicture"), picture(&frmViewPicture::CutPicture));
    frmMain::SetCommand(QStringLiteral("CopyPicture"), picture(&frmViewPicture::CopyPicture));
    // The full-screen view has no open flag of its own: the hooks look for both windows.
    frame::SetInitHook(frame::InitOrder::Diagram, nullptr, RedrawDiagramWindows);
    frame::SetRefreshHook(frame::RefreshOrder::Diagram, nullptr, RedrawDiagramWindows);
}

}  // namespace views
