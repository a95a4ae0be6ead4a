#include "tables/frmTableVectors.h"

#include "shell/WindowUtils.h"

frmTableVectors::frmTableVectors()
    : Form(&gTableVectorsLoaded, Definition{.name = QStringLiteral("frmTableVectors"),
                                            .caption = QStringLiteral("Таблица векторов"),
                                            .tag = QStringLiteral("TV"),
                                            .table = QStringLiteral("Vectors"),
                                            .gridTitle = QStringLiteral("Таблица векторов"),
                                            .directional = true,
                                            .openFlag = &gTableVectorsLoaded}) {
    forms::GridColumns& c = dbGrid->Columns();
    c.Add(QStringLiteral("№ режима"), QStringLiteral("N"), QStringLiteral("General Number"));
    for (int i = 1; i <= 8; ++i) {
        c.Add(QStringLiteral("А"), QStringLiteral("A%1").arg(i), QStringLiteral("Standard"));
        c.Add(QStringLiteral("Ф"), QStringLiteral("F%1").arg(i), QStringLiteral("General Number"));
    }
    datData->setDatabase(gDB);
    InitGrid();
}

QString frmTableVectors::RecordSourceText() const {
    return QStringLiteral(
               "SELECT * FROM Vectors WHERE Key=%1 AND View=True AND Direction=%2 ORDER BY N")
        .arg(ShownKey())
        .arg(ShownDirection());
}

void frmTableVectors::AfterRefresh() {
    shell::SetGridColumns(this);
    // Editable, or grey and read-only while the forecast runs; locks the run number
    // while automatic numbering is on.
    shell::SetVectorsEditMode();
}
