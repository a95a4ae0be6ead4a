/*
 * Shows the job's regimes in run order, with the parameter columns headed by short names from a
 * shared array.
 */
#include "tables/frmTableMode.h"

#include "dao/Recordset.h"
#include "shell/CommandRegistry.h"
#include "shell/Windows.h"

frmTableMode::frmTableMode()
    : Form(&gTableModeLoaded, Definition{state::kTableMode}) {
    forms::GridColumns& c = dbGrid->Columns();
    LockRunNumber();
    datData->setDatabase(gDB);
    // Numbering starts at 1: Param1 takes gParamShortName[1], and element 0 is not read here.
    for (int i = 1; i <= 26; ++i)
        c.Find(QStringLiteral("Param%1").arg(i))->setCaption(gParamShortName[i]);
    InitGrid();
}

QString frmTableMode::RecordSourceText() const {
    return QStringLiteral("Select * From Mode WHERE Key=%1 Order By N").arg(ShownKey());
}

void frmTableMode::AfterRefresh() { ApplyEditMode(); }
