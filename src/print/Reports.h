#pragma once

// The tabular reports: each one's design and layout step, by the report's name.

#include <QString>

#include "print/ReportDesign.h"
#include "print/ReportFrame.h"

namespace print {

// The design of the named report ("rptVectors" …) with its layout step run for the
// context; `title` is the title of the reports whose title their caller chooses
// (rptTable, rptCorelation). Raises std::out_of_range for a name no report has.
ReportDesign BuildReport(const QString& name, const ReportContext& ctx, const QString& title = {});

// Reports designed for a landscape page: producing one on a portrait printer first
// offers the printer dialog preset to landscape.
bool IsLandscapeReport(const QString& name);

// The point reports: vectors, increments, sensitivity coefficients.
ReportDesign rptVectors(const ReportContext& ctx);
ReportDesign rptPrirar(const ReportContext& ctx);
ReportDesign rptChuv(const ReportContext& ctx);

// Weights, and one value per point (velocities, low and high frequency).
ReportDesign rptGruz(const ReportContext& ctx);
ReportDesign rptTable(const ReportContext& ctx, const QString& title);
// Landscape: regimes, correlation, the sensitivity database.
ReportDesign rptMode(const ReportContext& ctx);
ReportDesign rptCorelation(const ReportContext& ctx, const QString& title);
ReportDesign rptChuvAll(const ReportContext& ctx);
// Maximum increments.
ReportDesign rptPrirarMax(const ReportContext& ctx);

// The title of rptCorelation for the checked item (0..4) of the correlation kind; -1
// when none is checked.
QString CorelationTitle(int kind);

}  // namespace print
