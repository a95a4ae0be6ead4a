#include "tables/frmZakazPrirar.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "dao/Vb.h"
#include "forms/MsgBox.h"
#include "state/State.h"
#include "tables/Calculations.h"

frmZakazPrirar::frmZakazPrirar() : Form(nullptr) {
    setObjectName(QStringLiteral("frmZakazPrirar"));
    setWindowTitle(QStringLiteral("Приращения"));
    // A tool window stays above its owner: a click into the main window must not hide
    // the list the increments table is made from.
    setWindowFlags(Qt::Tool);
    datZakaz = new forms::DataControl(this);
    datZakaz->setObjectName(QStringLiteral("datZakaz"));
    dbGrid = new forms::DataGrid(this);
    dbGrid->setObjectName(QStringLiteral("dbGrid"));
    dbGrid->setDataSource(datZakaz);
    dbGrid->Columns().Add(QStringLiteral("N"), QStringLiteral("N"));
    dbGrid->Columns().Add(QStringLiteral("M"), QStringLiteral("M"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(dbGrid);
    setFocusProxy(dbGrid);  // the run list is typed into as it opens
    resize(220, 260);

    dbGrid->Error = [this](const QString& message) {
        forms::MsgBox(message, forms::vbExclamation, windowTitle());
    };
    dbGrid->BeforeColUpdate = [](int, const QVariant&, QString& text, bool&) {
        text = vb::TypedNumberText(text);
    };
    auto requery = [] {
        // The increments read the list afresh; the shared recordset follows it.
        try {
            if (rsZakaz) rsZakaz->Requery();
        } catch (const dao::Error&) {
        }
    };
    connect(dbGrid, &forms::DataGrid::AfterUpdate, this, requery);
    connect(dbGrid, &forms::DataGrid::AfterDelete, this, requery);

    datZakaz->setDatabase(gDB);
    datZakaz->setRecordSource(QStringLiteral("Zakaz"));
    datZakaz->Refresh();
}

void frmZakazPrirar::closeEvent(QCloseEvent* e) {
    // A pair still being typed belongs to the list the increments are made from.
    dbGrid->commitPendingRow();
    QWidget::closeEvent(e);
    tables::AccountPrirar();
}

// Esc closes the list once the grid has nothing of its own to abandon.
void frmZakazPrirar::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape && !dbGrid->EditActive() && dbGrid->pendingRow() < 0) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}
