#pragma once

#include "forms/WindowRegistry.h"
#include "tables/TableWindow.h"

// The increments of the open job in the current direction for the variant checked
// in the View menu; computed on every InitGrid, never edited. The caption names the
// variant; copy, print and export treat every variant alike.
class frmTablePrirar : public forms::Form<frmTablePrirar, tables::TableWindow> {
    Q_OBJECT
public:
    frmTablePrirar();

    void InitGrid() override;

protected:
    QString RecordSourceText() const override;
    void AfterRefresh() override;
    bool FollowsCause(frame::Cause c) const override {
        return c == frame::Cause::JobShown || c == frame::Cause::Forecast || c == frame::Cause::ForecastStep;
    }
    void Reinit() override;
    // Computed and shown again by then (tables/Recompute.cpp).
    void FollowRows() override {}

private:
    // The caption of the checked variant; the window pointed at the job shown.
    void ShowRows();
    QString variantWord_;
};
