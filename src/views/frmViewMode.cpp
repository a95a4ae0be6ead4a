/*
 * Fills a checkable list with one row for each record of rsVectors and writes changed checks to
 * the View field of the Vectors table. A single tick goes through lstViewMode_ItemCheck and the
 * switch for all runs through ReviewMode; both end in ReviewWindows, which announces the change to
 * the other windows. The row text doubles as the key, since the run number is read back from its
 * beginning. filling_ must be set while code changes the items, because the list signals those
 * changes just like the user's.
 */
#include "views/frmViewMode.h"

#include <QAction>
#include <QGuiApplication>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QToolBar>
#include <QVBoxLayout>

#include "dao/Database.h"
#include "dao/Recordset.h"
#include "dao/Vb.h"
#include "shell/CommandRegistry.h"
#include "shell/Links.h"
#include "shell/WindowUtils.h"
#include "shell/Windows.h"
#include "state/Follow.h"
#include "views/frmViewGraphik.h"

frmViewMode::frmViewMode() : Form(&gViewModeLoaded) {
    setObjectName(QStringLiteral("frmViewMode"));
    setWindowTitle(QStringLiteral("Представление режимов"));
    setWindowFlags(Qt::Tool);
    lstViewMode = new QListWidget(this);
    lstViewMode->setObjectName(QStringLiteral("lstViewMode"));
    lstViewMode->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lstViewMode);
    resize(200, 260);

    connect(lstViewMode, &QListWidget::itemChanged, this, &frmViewMode::lstViewMode_ItemCheck);
    connect(lstViewMode, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (lstViewMode->count() == 0) return;
        if (shell::MainWindow* m = shell::Main())
            m->ShowPopup(shell::MainWindow::Popup::ReviewModes, lstViewMode->viewport()->mapToGlobal(at));
    });

    AddList();
}

frmViewMode* frmViewMode::ShowTool() {
    // Asked before ShowOwned, after which the window exists in either case. Only a newly opened
    // window is placed at the edge; one already open keeps its position.
    const bool opening = !forms::existing<frmViewMode>();
    frmViewMode* w = shell::ShowOwned<frmViewMode>();
    if (opening) shell::PlaceAtRightEdge(w, 3660);
    return w;
}

void frmViewMode::AddList() {
    if (!rsVectors) return;
    rsVectors->Requery();
    if (rsMode) rsMode->Requery();
    // Taken before clear(), which drops the current row. It is restored below only if the new list
    // still has that many rows.
    const int highlighted = lstViewMode->currentRow();
    // Setting flags and check states emits itemChanged; without this flag each row filled in would
    // run an UPDATE and an announcement.
    filling_ = true;
    lstViewMode->clear();
    if (rsVectors->RecordCount() > 0) {
        for (rsVectors->MoveFirst(); !rsVectors->Eof(); rsVectors->MoveNext()) {
            const QVariant n = rsVectors->Value("N");
            QString text = dao::IsNull(n) ? QString() : QString::number(n.toLongLong());
            if (rsMode && !dao::IsNull(n)) {
                // The search moves the current record of the shared rsMode. A run without a match
                // there is listed by its number alone.
                rsMode->FindFirst(QStringLiteral("N=?"), {n});
                if (!rsMode->NoMatch()) text += u' ' + rsMode->Value("Mode").toString();
            }
            auto* item = new QListWidgetItem(text, lstViewMode);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            const QVariant view = rsVectors->Value("View");
            // A null View counts as hidden.
            item->setCheckState(!dao::IsNull(view) && view.toBool() ? Qt::Checked : Qt::Unchecked);
        }
    }
    if (highlighted >= 0 && highlighted < lstViewMode->count()) lstViewMode->setCurrentRow(highlighted);
    filling_ = false;
}

void frmViewMode::lstViewMode_ItemCheck(QListWidgetItem* item) {
    if (filling_ || !gDB) return;
    const QString text = item->text();
    // For "12 Base load" the blank is at 2 and the number is "12"; a row without a description has
    // no blank and is taken whole.
    const qsizetype blank = text.indexOf(u' ');
    const QString n = blank < 0 ? text : text.left(blank);
    const bool on = item->checkState() == Qt::Checked;
    // The run is shown or hidden in every direction of the job.
    gDB->Execute(QStringLiteral("UPDATE Vectors SET View=? WHERE Key=? AND N=?"), {on, gKey, n.toLongLong()});
    // The shared recordset is replaced by a new one for the current direction, so the old position
    // is lost; the search below puts it on the run just ticked.
    rsVectors = gDB->OpenRecordset(
        QStringLiteral("Select * From Vectors WHERE Key=%1 AND Direction=%2 Order By N").arg(gKey).arg(gDirection));
    rsVectors->FindFirst(QStringLiteral("N=?"), {n.toLongLong()});
    ReviewWindows();
}

void frmViewMode::ReviewMode(int mode) {
    if (!rsVectors || !gDB) return;
    rsVectors->Requery();
    if (rsVectors->RecordCount() == 0) return;
    // The checks are set silently, and the single UPDATE below stands in for one per row.
    filling_ = true;
    for (int k = 0; k < lstViewMode->count(); ++k)
        lstViewMode->item(k)->setCheckState(mode != 0 ? Qt::Checked : Qt::Unchecked);
    // Only the runs of the current direction.
    gDB->Execute(QStringLiteral("UPDATE Vectors SET View=? WHERE Key=? AND Direction=?"),
                 {mode != 0, gKey, gDirection});
    // Has to come after the UPDATE and before the announcement, so that whoever reads rsVectors in
    // response finds the new flags.
    rsVectors->Requery();
    filling_ = false;
    ReviewWindows();
}

void frmViewMode::ReviewWindows() {
    // The views, the vectors table, the forecast and the sensitivity rows follow the
    // runs shown (the forecast and the sensitivity in tables/Recompute.cpp).
    frame::Announce(frame::Cause::RunsShown, this);
}

void frmViewMode::Follow(const frame::Announcement& a) {
    // A window closed, and not deleted yet, shows nothing any more.
    if (!isLoaded()) return;
    // The runs listed with their descriptions: anew for another job, after a vectors or
    // regimes edit and after a block pasted into those tables.
    switch (a.cause) {
    case frame::Cause::JobShown:
    case frame::Cause::Vectors:
    case frame::Cause::Mode:
    case frame::Cause::Pasted: AddList(); break;
    // RunsShown ends up here on purpose of the flow: this window announces it itself, when its own
    // checks are already set.
    default: break;
    }
}
