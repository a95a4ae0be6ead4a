#pragma once

#include "forms/WindowRegistry.h"
#include "tables/TableWindow.h"

// The vibration vectors of the open job in the current direction, runs shown only.
// Read-only while the balancing forecast runs; every write redraws what depends on
// the vectors.
class frmTableVectors : public forms::Form<frmTableVectors, tables::TableWindow> {
    Q_OBJECT
public:
    frmTableVectors();

protected:
    QString RecordSourceText() const override;
    void AfterRefresh() override;
    bool NumbersRuns() const override { return true; }
    std::optional<frame::Cause> EditCause() const override { return frame::Cause::Vectors; }
    // The forecast's runs, and the runs checked in the regimes list, are shown anew.
    bool FollowsCause(frame::Cause c) const override {
        return c == frame::Cause::JobShown || c == frame::Cause::Forecast ||
               c == frame::Cause::ForecastStep || c == frame::Cause::RunsShown;
    }
};
