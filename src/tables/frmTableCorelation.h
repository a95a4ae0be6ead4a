#pragma once

#include "forms/WindowRegistry.h"
#include "tables/TableWindow.h"

// The correlation coefficients of the 26 regime parameters with the vibration
// component checked in the View menu; the grid's title names the component.
class frmTableCorelation : public forms::Form<frmTableCorelation, tables::TableWindow> {
    Q_OBJECT
public:
    frmTableCorelation();
    void InitGrid() override;

protected:
    QString RecordSourceText() const override { return QStringLiteral("Corelation"); }
    void AfterRefresh() override;
    bool FollowsCause(frame::Cause c) const override {
        return c == frame::Cause::JobShown || c == frame::Cause::Forecast || c == frame::Cause::ForecastStep;
    }
    void Reinit() override;
    // Computed and shown again by then (tables/Recompute.cpp).
    void FollowRows() override {}

private:
    // The caption of the checked kind; the window pointed at the job shown.
    void ShowRows();
};
