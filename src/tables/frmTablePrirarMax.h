#pragma once

#include "forms/WindowRegistry.h"
#include "tables/TableWindow.h"

// The largest increment of each shown point over all pairs of runs; computed on every
// InitGrid and when a point is shown or hidden, never after a vectors edit.
class frmTablePrirarMax : public forms::Form<frmTablePrirarMax, tables::TableWindow> {
    Q_OBJECT
public:
    frmTablePrirarMax();
    void InitGrid() override;

protected:
    QString RecordSourceText() const override { return QStringLiteral("PrirarMax"); }
    void AfterRefresh() override;
    bool FollowsCause(frame::Cause c) const override {
        return c == frame::Cause::JobShown || c == frame::Cause::Forecast || c == frame::Cause::ForecastStep;
    }
    void Reinit() override;
    // Computed and shown again by then (tables/Recompute.cpp).
    void FollowRows() override {}
};
