/*
 * Shows the correlation table under a caption for the checked vibration component. InitGrid points
 * the window at its rows, recomputes the coefficients and then sets up the columns; Reinit repeats
 * all but the computation, so it relies on coefficients computed before.
 */
#include "tables/frmTableCorelation.h"

#include "shell/WindowUtils.h"
#include "tables/Calculations.h"

frmTableCorelation::frmTableCorelation()
    : Form(&gTableCorelationLoaded,
           Definition{state::kTableCorelation}) {
    forms::GridColumns& c = dbGrid->Columns();
    // Wide enough for the parameter names with their units; a saved width wins.
    c[0].setWidth(5400);
    ApplyReadOnly();
    datData->setDatabase(gDB);
    InitGrid();
}

void frmTableCorelation::InitGrid() {
    ShowRows();
    tables::AccountCorelation();
    AfterRefresh();
}

void frmTableCorelation::Reinit() {
    ShowRows();
    AfterRefresh();
}

void frmTableCorelation::ShowRows() {
    static const char* const titles[] = {"Амплитуда оборотной составляющей", "Фаза оборотной составляющей",
                                         "НЧ составляющей", "ВЧ составляющей", "Скорость"};
    const int kind = tables::CheckedCorelationKind();
    // A negative kind gives an empty caption instead of indexing the array; kind 4 picks the last
    // title, "Скорость".
    dbGrid->setCaption(kind < 0 ? QString() : QString::fromUtf8(titles[kind]));
    PointAtShownRows();
}

void frmTableCorelation::AfterRefresh() {
    shell::SetGridColumns(this);
    ApplyReadOnly();
}
