#include "tables/frmTableMode.h"

#include "dao/Recordset.h"
#include "shell/CommandRegistry.h"
#include "shell/Windows.h"

frmTableMode::frmTableMode()
    : Form(&gTableModeLoaded, Definition{.name = QStringLiteral("frmTableMode"),
                                         .caption = QStringLiteral("Таблица режимов"),
                                         .tag = QStringLiteral("TM"),
                                         .table = QStringLiteral("Mode"),
                                         .gridTitle = QStringLiteral("Режимы работы"),
                                         .directional = false,
                                         .openFlag = &gTableModeLoaded}) {
    forms::GridColumns& c = dbGrid->Columns();
    c.Add(QStringLiteral("№ режима"), QStringLiteral("N"));
    for (int i = 1; i <= 26; ++i)
        c.Add(QStringLiteral("M%1").arg(i), QStringLiteral("Param%1").arg(i));
    c.Add(QStringLiteral("Дата, время"), QStringLiteral("Time"));
    c.Add(QStringLiteral("Краткое описание режима"), QStringLiteral("Mode"));

    LockRunNumber();
    datData->setDatabase(gDB);
    for (int i = 1; i <= 26; ++i)
        c.Find(QStringLiteral("Param%1").arg(i))->setCaption(gParamShortName[i]);
    InitGrid();
}

QString frmTableMode::RecordSourceText() const {
    return QStringLiteral("Select * From Mode WHERE Key=%1 Order By N").arg(ShownKey());
}

void frmTableMode::AfterRefresh() { ApplyEditMode(); }
