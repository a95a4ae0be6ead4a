#pragma once

// The vector diagram window "Векторная диаграмма": an MDI child whose picture
// `picVectors` always holds the diagram of the open job, with a measuring ray from the
// centre (drag with the left button) and the Diagram menu as its context menu. Other
// code redraws it through Redraw (or the main window's "DrawDiagram" command) after
// testing gDiagramLoaded.

#include <QPoint>
#include <QPointF>
#include <QWidget>

#include "forms/Surface.h"
#include "forms/WindowRegistry.h"
#include "shell/ChildWindow.h"
#include "state/State.h"
#include "views/Redraws.h"
#include "views/ViewWindow.h"  // the background every diagram picture is drawn over

class frmDiagram : public forms::Form<frmDiagram, QWidget>, public shell::ChildWindow {
    Q_OBJECT
public:
    // Edit > Copy: the diagram drawn on its bare picture onto the clipboard; then the
    // window gets its background and drawing back.
    bool CopyPicture() override;
    Sheet PrintSheet() const override { return state::kViewDiagram.sheet; }
    frmDiagram();

    // Draws the diagram again on the picture as it is (the ray is forgotten).
    void Redraw();

    // The diagram's centre and the ray's end, in the picture's pixels.
    QPoint Centre() const { return centre_; }
    QPointF RayEnd() const { return rayEnd_; }

    forms::PictureBox* picVectors;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void Form_Resize();
    void picVectors_MouseDown(Qt::MouseButton button, QPointF at);
    void picVectors_MouseMove(Qt::MouseButtons held, QPointF at);
    // Inverts the line from the centre to the ray's end: drawn once it shows, drawn
    // again it is gone.
    void DrawRay();

    QPoint centre_;
    QPointF rayEnd_;
    bool positioned_ = false;
    // What Redraw records, without drawing.
    void AccountState();

    views::DiagramRedraw redraw_{this, [this] { Redraw(); }, [this] { AccountState(); }};
};
