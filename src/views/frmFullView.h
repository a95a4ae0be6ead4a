#pragma once

// "Полный экран": the vector diagram over the whole screen, a window without border
// closed by a click or Esc.

#include <QWidget>

#include "forms/Surface.h"
#include "forms/WindowRegistry.h"
#include "views/Diagram.h"
#include "views/Redraws.h"

class frmFullView : public forms::Form<frmFullView, QWidget> {
    Q_OBJECT
public:
    frmFullView();

    // Shows the window over the whole screen (the open one, or a new one).
    static frmFullView* ShowFull();
    // Draws the diagram again.
    void Redraw();

    forms::PictureBox* picVectors;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void Form_Resize();

    views::DiagramRedraw redraw_{this, [this] { Redraw(); },
                                 [this] {
                                     if (isLoaded()) views::AccountDiagramState(picVectors->surface());
                                 }};
};
