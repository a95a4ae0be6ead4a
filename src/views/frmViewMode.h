#pragma once

// "Представление режимов": the runs of the open job with a check box each, the check
// being the run's View flag. A change is written at once (for the run in every
// direction) and every view that shows runs follows (ReviewWindows).

#include <QWidget>

#include "forms/WindowRegistry.h"
#include "state/Follow.h"
#include "state/State.h"

class QListWidget;
class QListWidgetItem;

class frmViewMode : public forms::Form<frmViewMode, QWidget> {
    Q_OBJECT
public:
    frmViewMode();

    // Shows the window at the right edge of the screen (or brings it to the front).
    static frmViewMode* ShowTool();

    // Refills the list from rsVectors and rsMode, keeping the highlighted run.
    void AddList();
    // Brings every open view that depends on the runs shown up to date.
    void ReviewWindows();
    // 0 every run of the current direction off, anything else every one on.
    void ReviewMode(int mode);

    QListWidget* lstViewMode;

private:
    void Follow(const frame::Announcement& a);
    void lstViewMode_ItemCheck(QListWidgetItem* item);

    bool filling_ = false;
    frame::Following following_{[this](const frame::Announcement& a) { Follow(a); }};
};
