/*
 * Connects the main window's commands to the graphic views by filling the shared table that
 * shell::Procedures() hands out with lambdas. Entries that show a window call ShowChild or the
 * form's own static function; entries that act on a window look it up with forms::existing and do
 * nothing when there is none. Nothing is shown or drawn while the table is being filled.
 */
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
    shell::WindowProcedures& p = shell::Procedures();
    p.frmDiagram.Show = [] { shell::ShowChild<frmDiagram>(); };
    p.frmFullView.Show = [] { frmFullView::ShowFull(); };
    p.DrawDiagram = [] { RedrawDiagramWindows(); };
    p.frmDiagramScale.ShowModal = [] { frmDiagramScale::ShowModal(); };
    p.frmViewLine.Show = [] { shell::ShowChild<frmViewLine>(); };
    p.DrawShaftLine = [] {
        if (frmViewLine* l = forms::existing<frmViewLine>()) l->Redraw();
    };
    p.frmViewVector.Show = [] { frmViewVector::ShowTool(); };
    p.frmViewMode.Show = [] { frmViewMode::ShowTool(); };
    p.frmViewMode.ReviewMode = [](int mode) {
        if (frmViewMode* w = forms::existing<frmViewMode>()) w->ReviewMode(mode);
    };
    p.frmViewGraphik.Show = [] { shell::ShowChild<frmViewGraphik>(); };
    p.frmViewGraphik.AddData = [] {
        if (frmViewGraphik* g = forms::existing<frmViewGraphik>()) g->AddData();
    };
    p.frmViewPicture.Show = [] { shell::ShowChild<frmViewPicture>(); };
    // Makes the entry for one parameterless method of frmViewPicture. The method pointer is
    // captured by value because the entry outlives this call, and the window is looked up at each
    // run, so no entry holds a window pointer.
    const auto picture = [](void (frmViewPicture::*procedure)()) {
        return [procedure] {
            if (frmViewPicture* w = forms::existing<frmViewPicture>()) (w->*procedure)();
        };
    };
    p.frmViewPicture.OpenPicture = picture(&frmViewPicture::OpenPicture);
    p.frmViewPicture.PastePicture = picture(&frmViewPicture::PastePicture);
    p.frmViewPicture.CutPicture = picture(&frmViewPicture::CutPicture);
}

}  // namespace views
