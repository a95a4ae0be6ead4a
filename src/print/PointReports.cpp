/*
 * Builds the designs of three tables that print point values after one or two leading columns.
 * Each public function holds a constant description and passes it to a shared path: the bands and
 * controls are created at their design widths first, then fitted to the orientation in the
 * context. That order matters, because the fitting step looks up the caption controls the first
 * step added.
 */
#include <stdexcept>

#include "print/Reports.h"

namespace print {

namespace {

// One leading column: a framed caption in the page header and a framed value in the detail band.
// The name pointers are not owned and here point to string literals.
struct Lead {
    const char* caption;  // page-header label
    const char* cell;     // its cell
    const char* value;    // detail text box
    const char* valueCell;
    const char* field;
    QString text;
    int width;
    // Used for the value and its frame only; it does not move the next column.
    int valueWidth;
    bool captionFillsCell;  // caption as high as the page header, else 300 high, halfway down
};

// Filled by position, so a new member in the middle would shift the values after it. The two
// defaulted members come last so that a report can omit them.
struct PointReport {
    const char* name;
    const char* titleName;
    QString title;
    int titleWidth;
    int directionWidth;
    int detailHeight;
    int footerHeight;
    std::vector<Lead> leads;
    int totalWidth = 555;  // footer's "%P"
    int currentHeight = 300;  // footer's "%p"
};

ReportDesign design(const PointReport& r) {
    ReportDesign d;
    d.name = QLatin1String(r.name);
    d.reportHeader.height = 1800;
    d.pageHeader.height = 600;
    d.detail.height = r.detailHeight;
    d.pageFooter.height = r.footerHeight;
    HeaderDesign h;
    h.titleName = QLatin1String(r.titleName);
    h.title = r.title;
    h.titleBox.setWidth(r.titleWidth);
    h.direction->setWidth(r.directionWidth);
    AddHeader(d, h);
    int x = 0;
    for (const Lead& l : r.leads) {
        // A 300-high caption starts at 150, leaving 150 above and below it in the 600-high header.
        if (l.captionFillsCell)
            d.pageHeader.controls.push_back(label(QLatin1String(l.caption), l.text, x, 0, l.width,
                                                  600, Align::Center, captionFont()));
        else
            d.pageHeader.controls.push_back(label(QLatin1String(l.caption), l.text, x, 150,
                                                  l.width, 300, Align::Center, captionFont()));
        d.pageHeader.controls.push_back(shape(QLatin1String(l.cell), x, 0, l.width, 600));
        d.detail.controls.push_back(textBox(QLatin1String(l.value), QLatin1String(l.field), x, 0,
                                            l.valueWidth, r.detailHeight, Align::Center));
        d.detail.controls.push_back(
            shape(QLatin1String(l.valueCell), x, 0, l.valueWidth, r.detailHeight));
        // Columns advance by the caption width: in rptChuv they start at 0 and 900, and x ends at
        // 1995, although the second value is 1100 wide.
        x += l.width;
    }
    AddPointPairs(d, r.detailHeight);
    FooterDesign f;
    f.widths[3] = r.totalWidth;
    f.currentHeight = r.currentHeight;
    AddFooter(d, f);
    return d;
}

// Common frame, then the point pairs after the leading captions.
ReportDesign laidOut(const PointReport& r, const ReportContext& ctx) {
    ReportDesign d = design(r);
    const int W = LayoutWidth(ctx.orientation);
    LayoutCommonFrame(d, ctx, W);
    int lead = 0;
    // Widths are read back from the design after the common frame is laid out, so a change made
    // there would count. At the design widths rptPrirar gives 570 + 570 = 1140.
    for (const Lead& l : r.leads) lead += d.control(QLatin1String(l.caption)).width;
    LayoutPointPairs(d, ctx, lead, W);
    return d;
}

}  // namespace

ReportDesign rptVectors(const ReportContext& ctx) {
    // Built on the first call and then reused; every call still returns a new design.
    static const PointReport r{
        "rptVectors", "lblName", QStringLiteral("Таблица векторов вибрации подшипников"),
        7937,         8400,      300, 870,
        {{"lblN", "shpN", "Text1", "Shape26", "N", QStringLiteral("N"), 570, 570, false}}};
    return laidOut(r, ctx);
}

ReportDesign rptPrirar(const ReportContext& ctx) {
    // The closing 570 and 240 replace the footer defaults of 555 and 300.
    static const PointReport r{
        "rptPrirar", "Label1", QStringLiteral("Таблица приращений вибрации подшипников"),
        6810,        8145,     300, 870,
        {{"lblN", "shpN", "Text1", "Shape25", "N", QStringLiteral("N"), 570, 570, false},
         {"lblM", "shpM", "Text2", "Shape26", "M", QStringLiteral("M"), 570, 570, false}},
        570,
        240};
    return laidOut(r, ctx);
}

ReportDesign rptChuv(const ReportContext& ctx) {
    static const PointReport r{
        "rptChuv", "Label1", QStringLiteral("Таблица чувствительностей"), 5670, 9240, 240, 873,
        {{"lblN", "shpN", "Text1", "Shape1", "N", QStringLiteral("№ режима"), 900, 900, true},
         {"lblP", "shpP", "Text18", "Shape44", "P", QStringLiteral("Плоскость уст."), 1095, 1100,
          true}}};
    return laidOut(r, ctx);
}

}  // namespace print
