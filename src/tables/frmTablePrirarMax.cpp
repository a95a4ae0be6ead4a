#include "tables/frmTablePrirarMax.h"

#include "shell/WindowUtils.h"
#include "tables/Calculations.h"

frmTablePrirarMax::frmTablePrirarMax()
    : Form(&gTablePrirarMaxLoaded,
           Definition{.name = QStringLiteral("frmTablePrirarMax"),
                      .caption = QStringLiteral("Таблица максимальных приращений"),
                      .tag = QStringLiteral("TPM"),
                      .table = QStringLiteral("PrirarMax"),
                      .gridTitle = QStringLiteral("Приращения"),
                      .directional = false,
                      .openFlag = &gTablePrirarMaxLoaded}) {
    forms::GridColumns& c = dbGrid->Columns();
    c.Add(QStringLiteral("Подшипник"), QStringLiteral("P"));
    c.Add(QStringLiteral("№ режима"), QStringLiteral("N"));
    c.Add(QStringLiteral("№ режима"), QStringLiteral("M"));
    c.Add(QStringLiteral("Амплитуда"), QStringLiteral("A"), QStringLiteral("Standard"));
    c.Add(QStringLiteral("Фаза"), QStringLiteral("F"));
    ApplyReadOnly();
    datData->setDatabase(gDB);
    InitGrid();
}

void frmTablePrirarMax::InitGrid() {
    PointAtShownRows();
    tables::AccountPrirarMax();
    AfterRefresh();
}

void frmTablePrirarMax::Reinit() {
    PointAtShownRows();
    AfterRefresh();
}

void frmTablePrirarMax::AfterRefresh() {
    shell::SetGridColumns(this);
    ApplyReadOnly();
}
