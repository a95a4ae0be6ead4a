#pragma once

#include "forms/WindowRegistry.h"
#include "tables/TableWindow.h"

// The trial weights of the open job (all directions alike): run, plane, mass, angle
// and note. A run number must name a run of the vectors that has no weight yet;
// every write or delete recomputes the job's sensitivity coefficients.
class frmTableGruz : public forms::Form<frmTableGruz, tables::TableWindow> {
    Q_OBJECT
public:
    frmTableGruz();

    // The message refusing a typed run number, or empty when it is accepted.
    static QString RunNumberFault(const QString& typed);

protected:
    QString RecordSourceText() const override;
    bool NumbersRuns() const override { return false; }
    void CheckCell(int col, const QVariant& oldValue, QString& text, bool& cancel) override;
    bool StampRow(dao::Recordset& rs) override;
    std::optional<frame::Cause> EditCause() const override { return frame::Cause::Weights; }
    // The forecast moves the weights.
    bool FollowsCause(frame::Cause c) const override {
        return c == frame::Cause::JobShown || c == frame::Cause::Forecast || c == frame::Cause::ForecastStep;
    }
};
