#pragma once

#include "forms/WindowRegistry.h"
#include "tables/TableWindow.h"

// The sensitivity coefficients in one of two views, chosen in the View menu:
// "Основная", the open job's sets of the current direction (computed ones protected,
// hand rows typed in the grid), and "Расширенная", the sets of every job with the
// job's description, filtered by the four list filters, sorted by a header click and
// changed through the popup menu and the manual entry window.
class frmTableChuv : public forms::Form<frmTableChuv, tables::TableWindow> {
    Q_OBJECT
public:
    frmTableChuv();
    ~frmTableChuv() override;

    void InitGrid() override;
    // The three popup commands of the extended view.
    void AddData();
    void EditData();
    void DeleteData();

    // The extended view's query for a sort clause ("Date Desc", "Chuv.P" …) with the
    // four list filters bound to it.
    static forms::RecordSource ExtendedSource(const QString& order);
    // The sort key of an extended-view column; empty for a column that does not sort.
    static QString SortKey(int col);

    bool MainView() const;
    void dbGrid_HeadClick(int col);

    // The view shown since the last InitGrid: the job's sensitivities or the database's.
    const state::TableDescription* Table() const override { return shown_; }

protected:
    QString RecordSourceText() const override;
    void AfterRefresh() override {}
    bool NumbersRuns() const override { return false; }
    void CheckCell(int col, const QVariant& oldValue, QString& text, bool& cancel) override;
    bool StampRow(dao::Recordset& rs) override;
    // The forecast's new rows are shown; a slider step leaves them as they are.
    bool FollowsCause(frame::Cause c) const override {
        return c == frame::Cause::JobShown || c == frame::Cause::Forecast;
    }
    void Reinit() override { ShowRows(false); }
    // After the saved layout is restored: its widths may be too narrow for these rows.
    void showEvent(QShowEvent* e) override;

private:
    // InitGrid; `compute` false when the rows were computed before (Reinit).
    void ShowRows(bool compute);
    void SetFilterEnabled(bool enable);
    void datData_Reposition();
    // The extended view's point columns named after the current row's job.
    void nameColumns();
    // The extended view's point and description columns wide enough for every row.
    void fitToEveryRow();
    void dbGrid_MouseUp(Qt::MouseButton button, const QPoint& pos);
    bool currentRowIsComputed() const;
    void showColumns(bool mainView);

    const state::TableDescription* shown_ = &state::kTableChuv;
};
