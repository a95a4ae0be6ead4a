#pragma once

// "Линия вала": the MDI child that shows the shaft line of the open job. The scroll bar
// `HScroll` under the picture turns the projection plane (0…359°); the picture's
// context menu is the main window's mnuLine (layout and anchor bearing of the unit
// type). Other code redraws it with Redraw (or the "DrawShaftLine" command) and
// re-reads the menus with InitData after testing gViewLineLoaded.

#include <QByteArray>
#include <QWidget>

#include "forms/Surface.h"
#include "forms/WindowRegistry.h"
#include "shell/ChildWindow.h"
#include "views/Redraws.h"
#include "state/State.h"

class QScrollBar;

class frmViewLine : public forms::Form<frmViewLine, QWidget>, public shell::ChildWindow {
    Q_OBJECT
public:
    frmViewLine();

    // Anchor and layout menus from the points and the unit type, then the drawing.
    void InitData();
    // Draws the shaft line again on the picture as it is.
    void Redraw();
    // The shaft line drawn on its bare picture goes to the clipboard; the window then
    // gets its background and drawing back.
    bool CopyPicture() override;
    Sheet PrintSheet() const override { return state::kViewLine.sheet; }

    forms::PictureBox* pctViewLine;
    QScrollBar* HScroll;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void Form_Resize();
    void HScroll_Change(int value);
    bool bigEnough() const;

    // The anchor and layout menus of the unit type shown.
    void CheckMenus();
    void Follow(const frame::Announcement& a);

    bool positioned_ = false;
    int warnedKey_ = -1;  // the job told that its unit type has no geometry
    QByteArray drawnFrom_;  // what the picture was drawn from (views::ShaftLineSource)
    views::PendingRedraw redraw_{this, [this] { Redraw(); }};
    frame::Following following_{[this](const frame::Announcement& a) { Follow(a); }};
};
