#pragma once

// The tabular reports: each one's design and layout step, by the report's name.

#include <QString>

#include "print/ReportDesign.h"
#include "print/ReportFrame.h"

namespace print {

// The design of the named report ("rptVectors" …) with its layout step run for the
// context. Raises std::out_of_range for a name no report has.
ReportDesign BuildReport(const QString& name, const ReportContext& ctx);

// The point reports: vectors, increments, sensitivity coefficients.
ReportDesign rptVectors(const ReportContext& ctx);
ReportDesign rptPrirar(const ReportContext& ctx);
ReportDesign rptChuv(const ReportContext& ctx);

}  // namespace print
