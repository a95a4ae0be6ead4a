/*
 * Shows the increments for the checked variant and names it in the window title. InitGrid points
 * the window at its rows, recomputes them and then sets up the columns; Reinit leaves the
 * computation out and shows what was computed before.
 */
#include "tables/frmTablePrirar.h"

#include "shell/WindowUtils.h"
#include "tables/Calculations.h"

frmTablePrirar::frmTablePrirar()
    : Form(&gTablePrirarLoaded, Definition{state::kTablePrirar}) {
    ApplyReadOnly();
    datData->setDatabase(gDB);
    InitGrid();
}

QString frmTablePrirar::RecordSourceText() const { return QStringLiteral("Prirar"); }

void frmTablePrirar::InitGrid() {
    ShowRows();
    // Recomputes and refreshes the rows shown here.
    tables::AccountPrirar();
    AfterRefresh();
}

void frmTablePrirar::Reinit() {
    ShowRows();
    AfterRefresh();
}

void frmTablePrirar::ShowRows() {
    // With no variant checked the word of the previous call stays.
    switch (tables::CheckedPrirarVariant()) {
        case calc::PrirarVariant::Small: variantWord_ = QStringLiteral("Основная"); break;
        case calc::PrirarVariant::Large: variantWord_ = QStringLiteral("Расширенная"); break;
        case calc::PrirarVariant::Zakaz: variantWord_ = QStringLiteral("Выборочная"); break;
        case calc::PrirarVariant::None: break;
    }
    // Built after the switch, so None repeats the last word, such as "Выборочная" after Zakaz;
    // before any variant was seen the word is empty.
    setWindowTitle(state::WindowCaption(state::kTablePrirar, variantWord_));
    PointAtShownRows();
}

void frmTablePrirar::AfterRefresh() {
    shell::SetGridColumns(this);
    ApplyReadOnly();
}
