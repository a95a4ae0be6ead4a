#include "tables/frmTableCorelation.h"

#include "shell/WindowUtils.h"
#include "tables/Calculations.h"

frmTableCorelation::frmTableCorelation()
    : Form(&gTableCorelationLoaded,
           Definition{.name = QStringLiteral("frmTableCorelation"),
                      .caption = QStringLiteral("Таблица коэффициентов корреляции"),
                      .tag = QStringLiteral("TQ"),
                      .table = QStringLiteral("Corelation"),
                      .gridTitle = QString(),
                      .directional = false,
                      .openFlag = &gTableCorelationLoaded}) {
    forms::GridColumns& c = dbGrid->Columns();
    c.Add(QStringLiteral("Параметры режима"), QStringLiteral("Param"));
    for (int i = 1; i <= 8; ++i)
        c.Add(QStringLiteral("P%1").arg(i), QStringLiteral("P%1").arg(i), QStringLiteral("Standard"));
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
    dbGrid->setCaption(kind < 0 ? QString() : QString::fromUtf8(titles[kind]));
    PointAtShownRows();
}

void frmTableCorelation::AfterRefresh() {
    shell::SetGridColumns(this);
    ApplyReadOnly();
}
