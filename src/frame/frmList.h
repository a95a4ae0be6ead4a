#pragma once

#include <QDialog>

#include "forms/WindowRegistry.h"
#include "frame/State.h"

// The list of jobs.
class frmList : public forms::Form<frmList, QDialog> {
    Q_OBJECT
public:
    frmList();

    // Shown without a main window at start-up.
    static frmList* ShowModeless();

    void EnabledButton();

protected:
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
};
