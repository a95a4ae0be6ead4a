#pragma once

#include <QWidget>

#include "forms/DataControl.h"
#include "forms/DataGrid.h"
#include "forms/WindowRegistry.h"

// The pairs of runs of the chosen increments ("Выборочная"), one list shared by all
// jobs. Closing it recomputes the increments with whatever variant is checked then.
class frmZakazPrirar : public forms::Form<frmZakazPrirar, QWidget> {
    Q_OBJECT
public:
    frmZakazPrirar();

    forms::DataControl* datZakaz;
    forms::DataGrid* dbGrid;

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
};
