#pragma once

// The page frame the tabular reports share: the header band (organisation line,
// version stamp, job remark, title, time and date, direction), the page footer
// "Лист p из P", the layout width taken from the printer's orientation, and the
// columns of the shown measurement points.

#include <QString>
#include <QRect>
#include <array>
#include <optional>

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

// The header band's design: every control at its design place; a control without a
// place is left out of the report.
struct HeaderDesign {
    QString titleName;
    QString title;
    QRect master{0, 0, 10755, 300};
    std::optional<QRect> rem = QRect(0, 500, 10755, 300);
    QRect titleBox{0, 1000, 0, 330};
    QRect time{0, 1000, 1140, 240};
    QRect date{0, 1000, 1125, 240};
    std::optional<QRect> direction = QRect(0, 1500, 0, 300);
};
void AddHeader(ReportDesign& d, const HeaderDesign& h);

// The page footer "Лист %p из %P": four centred labels.
struct FooterDesign {
    int top = 567;
    std::array<int, 4> lefts{};  // lblPage, lblCurrent, lblFrom, lblTotal
    std::array<int, 4> widths{555, 570, 570, 555};
    int currentHeight = 300;
};
void AddFooter(ReportDesign& d, const FooterDesign& f);

// The common captions: organisation line, version stamp, remark and direction, each
// where the report has the control.
void SetCommonCaptions(ReportDesign& d, const ReportContext& ctx);
// The band widths, time and date, and the page footer packed against W.
void LayoutAgainstWidth(ReportDesign& d, int W);
// Both of the above.
void LayoutCommonFrame(ReportDesign& d, const ReportContext& ctx, int W);

// The point-pair columns (lbl i over lblA i and lblF i, txtA i and txtF i below) after
// `lead` twips of leading columns. Returns the sub-column width s; 0 when no point is
// shown, in which case every point's controls are hidden.
int LayoutPointPairs(ReportDesign& d, const ReportContext& ctx, int lead, int W);

// One column per shown point after `lead` twips: caption (point name) and cell in the
// page header, value and cell in the detail band, the value box 100 short of its cell.
// Returns the column width; 0 when no point is shown (every point's controls hidden).
struct PointColumnNames {
    const char* caption = "lbl";
    const char* cell = "shp";
    const char* value = "txtA";
    const char* valueCell = "shpDA";
};
int LayoutPointColumns(ReportDesign& d, const ReportContext& ctx, int lead, int W,
                       const PointColumnNames& names = {});
// Their design controls, 300 high in both bands, the first at `left`, each `width`
// wide with its value box `valueWidth`, showing the field `field`1..8.
void AddPointColumns(ReportDesign& d, const PointColumnNames& names, const char* field,
                     int left, int width, int valueWidth, DataFormat format);

// Adds the design controls of the point pairs 1..8 (page header 600 high, detail of
// `detailHeight`), the amplitudes in "# ##0,00" and the phases as stored.
void AddPointPairs(ReportDesign& d, int detailHeight);

}  // namespace print
