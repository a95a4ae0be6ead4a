#include "tables/frmTableVectors.h"

#include "shell/WindowUtils.h"

frmTableVectors::frmTableVectors()
    : Form(&gTableVectorsLoaded, Definition{state::kTableVectors}) {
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
