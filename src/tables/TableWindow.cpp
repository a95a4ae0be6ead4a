#include "tables/TableWindow.h"

#include <QCloseEvent>
#include <QVBoxLayout>
#include <algorithm>

#include "dao/Database.h"
#include "dao/Recordset.h"
#include "dao/Vb.h"
#include "forms/MsgBox.h"
#include "shell/CommandRegistry.h"
#include "shell/WindowUtils.h"
#include "shell/Windows.h"
#include "forms/WindowRegistry.h"

namespace tables {

TableWindow::TableWindow(const Definition& def)
    : def_(def), following_([this](const frame::Announcement& a) { Follow(a); }) {
    const state::TableDescription& table = def.table;
    setObjectName(table.name);
    setWindowTitle(state::WindowCaption(table));
    setProperty("Tag", table.tag);

    datData = new forms::DataControl(this);
    datData->setObjectName(QStringLiteral("datData"));
    dbGrid = new forms::DataGrid(this);
    dbGrid->setObjectName(QStringLiteral("dbGrid"));
    dbGrid->setCaption(table.gridTitle);
    dbGrid->setRecordSelectors(true);
    dbGrid->setMarqueeStyle(forms::dbgFloatingEditor);
    dbGrid->setFirstColumnFrozen(true);
    dbGrid->setDataSource(datData);
    for (const state::Column& c : table.columns) dbGrid->Columns().Add(c.header, c.field, c.format);

    // The grid takes the whole client area, however the window is sized.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(dbGrid);
    // Keys typed as the window comes to the front belong to the grid: the window itself
    // would swallow them until a Tab moved the focus in.
    setFocusProxy(dbGrid);
    resize(640, 320);
    setProperty(shell::kFitContents, true);

    dbGrid->Error = [this](const QString& message) {
        forms::MsgBox(message, forms::vbExclamation, state::WindowCaption(def_.table));
    };
    dbGrid->BeforeColUpdate = [this](int col, const QVariant& old, QString& text, bool& cancel) {
        CheckCell(col, old, text, cancel);
    };
    dbGrid->BeforeUpdate = [this](bool& cancel) { dbGrid_BeforeUpdate(cancel); };
    connect(dbGrid, &forms::DataGrid::AfterUpdate, this, &TableWindow::dbGrid_AfterUpdate);
    connect(dbGrid, &forms::DataGrid::AfterDelete, this, &TableWindow::dbGrid_AfterUpdate);

}

TableWindow::~TableWindow() = default;

void TableWindow::Follow(const frame::Announcement& a) {
    // A window closed, and not deleted yet, shows nothing any more.
    const auto* form = dynamic_cast<const forms::FormBase*>(this);
    if (form && !form->isLoaded()) return;
    // The window whose edit it is shows it already.
    if (a.by == this || !FollowsCause(a.cause)) return;
    if (a.cause == frame::Cause::ForecastStep)
        FollowRows();
    else
        Reinit();
}

QString TableWindow::RowsCriterion() const {
    QString s = QStringLiteral("Key=%1").arg(key_);
    if (def_.table.directional) s += QStringLiteral(" AND Direction=%1").arg(direction_);
    return s;
}

QString TableWindow::RecordSourceText() const {
    return QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY N")
        .arg(def_.table.table, RowsCriterion());
}

void TableWindow::InitGrid() {
    PointAtShownRows();
    datData->Refresh();
    AfterRefresh();
    // Keys typed as the rows appear start a new run: never over run 1.
    dbGrid->goToNewRow();
}

void TableWindow::PointAtShownRows() {
    // Typed cells belong to the rows shown so far, not to the job or direction
    // that is coming: they are written before the window is pointed elsewhere.
    dbGrid->commitPendingRow();
    key_ = gKey;
    direction_ = gDirection;
    datData->setRecordSource(RecordSourceText());
}

void TableWindow::AfterRefresh() {
    shell::SetGridColumns(this);
    ApplyEditMode();
}

void TableWindow::ApplyEditMode() {
    const bool readOnly = ForecastRunning();
    dbGrid->setAllowAddNew(!readOnly);
    dbGrid->setAllowUpdate(!readOnly);
    dbGrid->setAllowDelete(!readOnly);
    dbGrid->setBackColor(readOnly ? QColor(192, 192, 192) : QColor());
}

void TableWindow::ApplyReadOnly() {
    dbGrid->setAllowAddNew(false);
    dbGrid->setAllowUpdate(false);
    dbGrid->setAllowDelete(false);
    dbGrid->setBackColor(QColor(192, 192, 192));
}

void TableWindow::LockRunNumber() {
    if (dbGrid->Columns().Count() > 0) dbGrid->Columns()[0].setLocked(gAutoN);
}

void TableWindow::CheckCell(int, const QVariant&, QString& text, bool&) {
    if (ChecksCells()) text = vb::TypedNumberText(text);
}

bool TableWindow::StampRow(dao::Recordset&) { return true; }

int TableWindow::NextRunNumber() const {
    // The highest number plus one: a count would repeat a number once a run was
    // deleted. For the vectors these are all runs of the direction, hidden ones too.
    // Read down the job's run-number index from its top: Max(N) with the direction in
    // the condition would read every run of the job.
    const QVariant top = datData->database()->Scalar(
        QStringLiteral("SELECT N FROM %1 WHERE %2 AND N IS NOT NULL ORDER BY N DESC LIMIT 1")
            .arg(def_.table.table, RowsCriterion()));
    return dao::IsNull(top) ? 1 : top.toInt() + 1;
}

void TableWindow::dbGrid_BeforeUpdate(bool& cancel) {
    dao::Recordset* rs = datData->Recordset();
    if (!rs) {
        cancel = true;
        return;
    }
    if (NumbersRuns() && dao::IsNull(rs->Value(QStringLiteral("N"))))
        rs->SetValue(QStringLiteral("N"), NextRunNumber());
    // The rows shown are the ones stamped, even when a direction or job change is
    // already under way while the last typed row is written.
    if (def_.table.directional) rs->SetValue(QStringLiteral("Direction"), direction_);
    rs->SetValue(QStringLiteral("Key"), key_);
    if (!StampRow(*rs)) cancel = true;
}

void TableWindow::dbGrid_AfterUpdate() {
    if (const std::optional<frame::Cause> cause = EditCause()) frame::Announce(*cause, this);
}

QSize TableWindow::sizeHint() const {
    // Every column, and the rows there are (the new-row line too), at least a few.
    return dbGrid->fullSize(std::clamp(dbGrid->model()->rowCount(), 8, 20));
}

void TableWindow::closeEvent(QCloseEvent* e) {
    // A row still being typed is written, not dropped with the window.
    dbGrid->commitPendingRow();
    shell::SaveFormPosition(this);
    QWidget::closeEvent(e);
}

void TableWindow::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // The saved rectangle is that of the MDI frame, which exists once shown in it.
    if (positioned_) return;
    positioned_ = true;
    shell::LoadFormPosition(this);
}

// --- Velocity and frequency tables ------------------------------------------------------

PointTableWindow::PointTableWindow(const Definition& def) : TableWindow(def) {}

void PointTableWindow::Form_Load() {
    datData->setDatabase(gDB);
    // Locked first, so the cursor InitGrid places is on the first cell typed into.
    LockRunNumber();
    InitGrid();
}

}  // namespace tables
