#pragma once

// The common base of the job's editable data tables (vectors, regimes, velocities,
// low- and high-frequency components): an MDI child holding the data control
// `datData` and the grid `dbGrid` bound to it, pointed at the open job (and the
// current direction) by InitGrid. The window stamps every row it writes with the
// job key (and direction), numbers new runs and announces each write or delete
// (state/Follow.h): the recordsets, calculations and windows that depend on its table
// follow the announcement, as every window follows another job or direction shown.
//
// Each window is a forms::Form over this class:
//
//     class frmTableSpeed : public forms::Form<frmTableSpeed, tables::TableWindow> { ... };
//
// and its constructor runs its load steps itself, since the window is registered (open
// flag set) only once the Form part exists. The grid's columns are those of the
// table's description.

#include <QString>
#include <QWidget>
#include <optional>

#include "forms/DataControl.h"
#include "forms/DataGrid.h"
#include "shell/ChildWindow.h"
#include "state/Follow.h"
#include "state/State.h"
#include "state/TableDescriptions.h"

namespace tables {

// True while the balancing forecast holds gKey at 0: every data grid is read-only
// then, so nothing is written under the scratch key and lost with it.
inline bool ForecastRunning() { return ::ForecastRunning(); }

class TableWindow : public QWidget, public shell::ChildWindow {
    Q_OBJECT
public:
    struct Definition {
        const state::TableDescription& table;  // name, caption, table, columns and the rest
    };

    // The table shown; a window with views answers the one it shows.
    const state::TableDescription* Table() const override { return &def_.table; }
    forms::DataGrid* Grid() const override { return dbGrid; }
    forms::DataControl* Data() const override { return datData; }

    // Points the window at gKey (and gDirection): writes the row still being typed
    // to the rows shown so far, then reads the rows of the current job.
    virtual void InitGrid();

    // The job key and direction of the rows shown.
    int ShownKey() const { return key_; }
    int ShownDirection() const { return direction_; }

    forms::DataControl* datData;
    forms::DataGrid* dbGrid;

    // The size that shows every visible column; the frame opens the window at it.
    QSize sizeHint() const override;

protected:
    explicit TableWindow(const Definition& def);
    ~TableWindow() override;

    // The SQL text InitGrid gives datData; key and direction written as digits.
    virtual QString RecordSourceText() const;
    // What InitGrid does after the refresh.
    virtual void AfterRefresh();
    // The cell check: an empty or non-numeric cell becomes 0 (vectors, velocity and
    // frequency tables); the regimes table takes text as typed.
    virtual bool ChecksCells() const { return true; }
    // The check of a typed cell before it goes into the row; may replace the text or
    // refuse it. By default the numeric check above.
    virtual void CheckCell(int col, const QVariant& oldValue, QString& text, bool& cancel);
    // The fields a written row is stamped with, besides those of InitGrid's rows;
    // false refuses the row.
    virtual bool StampRow(dao::Recordset& rs);
    // Whether an empty run number is filled in when the row is written.
    virtual bool NumbersRuns() const { return gAutoN; }
    // What a write or a delete here announces; nothing for the tables no
    // calculation or other window reads.
    virtual std::optional<frame::Cause> EditCause() const { return std::nullopt; }
    // Whether the window is pointed anew after that change (another job shown: always).
    virtual bool FollowsCause(frame::Cause cause) const { return cause == frame::Cause::JobShown; }
    // Points the window anew after such a change. The computed tables were computed
    // by then (tables/Recompute.cpp): their windows only show them.
    virtual void Reinit() { InitGrid(); }
    // Brings the rows in step after a forecast step, which changes rows only: the job,
    // the direction, the columns and the grey look stay as the forecast set them.
    virtual void FollowRows() { datData->Refresh(); }

    // The grey, read-only look while the forecast runs; editable otherwise.
    void ApplyEditMode();
    // The grey look of the computed tables, which are never edited.
    void ApplyReadOnly();
    // InitGrid's steps for a window that overrides it.
    void PointAtShownRows();
    // Locks the run-number column while automatic numbering is on.
    void LockRunNumber();

    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

    const Definition def_;

private:
    void dbGrid_BeforeUpdate(bool& cancel);
    void dbGrid_AfterUpdate();
    void Follow(const frame::Announcement& a);
    int NextRunNumber() const;
    QString RowsCriterion() const;

    int key_ = 0;
    int direction_ = 0;
    bool positioned_ = false;
    frame::Following following_;
};

// The velocity, low- and high-frequency tables: run number and one value per point.
class PointTableWindow : public TableWindow {
    Q_OBJECT
protected:
    explicit PointTableWindow(const Definition& def);

    // The load steps, run by each window once it is registered.
    void Form_Load();
    // The table's global recordset is re-queried after each write (tables/Recompute.cpp).
    std::optional<frame::Cause> EditCause() const override { return frame::Cause::Points; }
};

}  // namespace tables
