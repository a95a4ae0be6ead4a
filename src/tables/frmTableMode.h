#pragma once

#include "forms/WindowRegistry.h"
#include "tables/TableWindow.h"

// The operating regimes of the open job: 26 parameters, date and time, description.
// No direction. Text typed into a numeric parameter is refused with a message.
class frmTableMode : public forms::Form<frmTableMode, tables::TableWindow> {
    Q_OBJECT
public:
    frmTableMode();

protected:
    QString RecordSourceText() const override;
    void AfterRefresh() override;
    bool ChecksCells() const override { return false; }
    std::optional<frame::Cause> EditCause() const override { return frame::Cause::Mode; }
};
