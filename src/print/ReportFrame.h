#pragma once

// The page frame the tabular reports share: the header band (organisation line,
// version stamp, job remark, title, time and date, direction), the page footer
// "Лист p из P", the layout width taken from the printer's orientation, and the
// columns of the shown measurement points.

#include <QString>
#include <array>

#include "print/ReportDesign.h"

namespace print {

// What a report's layout step reads of the program when it starts.
struct ReportContext {
    QString remark;
    QString directionName;
    std::array<bool, 9> pointOn{};  // 1..8
    std::array<QString, 9> pointName;
    int pointOnCount = 0;
    int orientation = 1;  // 1 portrait, 2 landscape
    int versionMajor = 0, versionMinor = 0, versionRevision = 0;
};

// The open job, direction, points and version, and the program's printer orientation.
ReportContext CurrentReportContext();

// The layout width: 10800 twips on a portrait page, 15800 otherwise.
int LayoutWidth(int orientation);

// The common header band and page footer as designed; a report adds its title label and
// changes what its design differs in.
void AddCommonHeader(ReportDesign& d, const QString& titleName, const QString& title,
                     int titleWidth, int directionWidth);
void AddCommonFooter(ReportDesign& d, int top = 567);

// The common layout steps: captions of the organisation line, version stamp, remark and
// direction (each only where the report has the control), the band widths, time and
// date against W, and the page footer against W.
void LayoutCommonFrame(ReportDesign& d, const ReportContext& ctx, int W);

// The point-pair columns (lbl i over lblA i and lblF i, txtA i and txtF i below) after
// `lead` twips of leading columns. Returns the sub-column width s; 0 when no point is
// shown, in which case every point's controls are hidden.
int LayoutPointPairs(ReportDesign& d, const ReportContext& ctx, int lead, int W);

// Adds the design controls of the point pairs 1..8 (page header 600 high, detail of
// `detailHeight`), the amplitudes in "# ##0,00" and the phases as stored.
void AddPointPairs(ReportDesign& d, int detailHeight);

}  // namespace print
