#include "tables/frmTablePrirar.h"

#include "shell/WindowUtils.h"
#include "tables/Calculations.h"

frmTablePrirar::frmTablePrirar()
    : Form(&gTablePrirarLoaded, Definition{.name = QStringLiteral("frmTablePrirar"),
                                           .caption = QStringLiteral("Таблица приращений ()"),
                                           .tag = QStringLiteral("TP"),
                                           .table = QStringLiteral("Prirar"),
                                           .gridTitle = QStringLiteral("Приращения"),
                                           .directional = false,
                                           .openFlag = &gTablePrirarLoaded}) {
    forms::GridColumns& c = dbGrid->Columns();
    c.Add(QStringLiteral("№ режима"), QStringLiteral("N"));
    c.Add(QStringLiteral("№ режима"), QStringLiteral("M"));
    for (int i = 1; i <= 8; ++i) {
        c.Add(QStringLiteral("A%1").arg(i), QStringLiteral("A%1").arg(i), QStringLiteral("Standard"));
        c.Add(QStringLiteral("F%1").arg(i), QStringLiteral("F%1").arg(i));
    }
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
    setWindowTitle(QStringLiteral("Таблица приращений (%1)").arg(variantWord_));
    PointAtShownRows();
}

void frmTablePrirar::AfterRefresh() {
    shell::SetGridColumns(this);
    ApplyReadOnly();
}
