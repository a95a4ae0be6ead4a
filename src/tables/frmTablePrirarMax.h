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
    void RefreshDependants() override {}
};
