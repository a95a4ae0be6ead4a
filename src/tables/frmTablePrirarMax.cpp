/*
 * Shows the largest increments, computed by InitGrid between pointing the window at its rows and
 * setting up the columns.
 */
#include "tables/frmTablePrirarMax.h"

#include "shell/WindowUtils.h"
#include "tables/Calculations.h"

frmTablePrirarMax::frmTablePrirarMax()
    : Form(&gTablePrirarMaxLoaded,
           Definition{state::kTablePrirarMax}) {
    ApplyReadOnly();
    datData->setDatabase(gDB);
    InitGrid();
}

void frmTablePrirarMax::InitGrid() {
    PointAtShownRows();
    tables::AccountPrirarMax();
    AfterRefresh();
}

// Skips AccountPrirarMax, so the rows must already be computed when this runs.
void frmTablePrirarMax::Reinit() {
    PointAtShownRows();
    AfterRefresh();
}

void frmTablePrirarMax::AfterRefresh() {
    shell::SetGridColumns(this);
    ApplyReadOnly();
}
