#include "tables/frmTablePrirarMax.h"

#include "shell/WindowUtils.h"
#include "tables/Calculations.h"

frmTablePrirarMax::frmTablePrirarMax()
    : Form(&gTablePrirarMaxLoaded,
           Definition{state::kTablePrirarMax, frame::InitOrder::TablePrirarMax}) {
    ApplyReadOnly();
    datData->setDatabase(gDB);
    InitGrid();
}

void frmTablePrirarMax::InitGrid() {
    PointAtShownRows();
    tables::AccountPrirarMax();
    AfterRefresh();
}

void frmTablePrirarMax::AfterRefresh() {
    shell::SetGridColumns(this);
    ApplyReadOnly();
}
