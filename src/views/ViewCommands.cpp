#include "views/ViewCommands.h"

#include "shell/CommandRegistry.h"
#include "shell/Windows.h"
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
    shell::SetCommand(QStringLiteral("frmDiagram"), [] { shell::ShowChild<frmDiagram>(); });
    shell::SetCommand(QStringLiteral("frmFullView"), [] { frmFullView::ShowFull(); });
    shell::SetCommand(QStringLiteral("DrawDiagram"), [] { RedrawDiagramWindows(); });
    shell::SetCommand(QStringLiteral("frmDiagramScale"), [] { frmDiagramScale::ShowModal(); });
    shell::SetCommand(QStringLiteral("frmViewLine"), [] { shell::ShowChild<frmViewLine>(); });
    shell::SetCommand(QStringLiteral("DrawShaftLine"), [] {
        if (frmViewLine* l = forms::existing<frmViewLine>()) l->Redraw();
    });
    shell::SetCommand(QStringLiteral("frmViewVector"), [] { frmViewVector::ShowTool(); });
    shell::SetCommand(QStringLiteral("frmViewMode"), [] { frmViewMode::ShowTool(); });
    shell::SetCommand(QStringLiteral("frmViewMode.ReviewMode"), [](int mode) {
        if (frmViewMode* w = forms::existing<frmViewMode>()) w->ReviewMode(mode);
    });
    shell::SetCommand(QStringLiteral("frmViewGraphik"), [] { shell::ShowChild<frmViewGraphik>(); });
    shell::SetCommand(QStringLiteral("frmViewGraphik.AddData"), [] {
        if (frmViewGraphik* g = forms::existing<frmViewGraphik>()) g->AddData();
    });
    shell::SetCommand(QStringLiteral("frmViewPicture"), [] { shell::ShowChild<frmViewPicture>(); });
    const auto picture = [](void (frmViewPicture::*procedure)()) {
        return [procedure] {
            if (frmViewPicture* p = forms::existing<frmViewPicture>()) (p->*procedure)();
        };
    };
    shell::SetCommand(QStringLiteral("OpenPicture"), picture(&frmViewPicture::OpenPicture));
    shell::SetCommand(QStringLiteral("PastePicture"), picture(&frmViewPicture::PastePicture));
    shell::SetCommand(QStringLiteral("CutPicture"), picture(&frmViewPicture::CutPicture));
}

}  // namespace views
