/*
 * Builds the header, footer and point columns that reports share, in two steps. The Add functions
 * first put controls into a design at provisional places; the Layout functions and
 * SetCommonCaptions then find them again by name and set captions, lefts, widths and visibility
 * for the job and the paper width. The Add step has to come first, since looking up a missing
 * control throws. Job settings reach the layout through a ReportContext, which
 * CurrentReportContext fills from the program's globals, so a layout can also run on a context
 * made by hand.
 */
#include "print/ReportFrame.h"

#include "Version.h"
#include "forms/Printer.h"
#include "frame/Program.h"
#include "state/State.h"

namespace print {

namespace {

const QColor kBandGrey(224, 224, 224);

ReportFont italic(double points = 8.25) { return {QStringLiteral("Arial"), points, false, true}; }
ReportFont bold(double points) { return {QStringLiteral("Arial"), points, true, false}; }

// Makes numbered names, such as "lblA" and 3 into "lblA3". The Add and Layout functions meet
// through these strings alone, so a prefix changed in one must change in the other.
QString n(const char* prefix, int i) { return QLatin1String(prefix) + QString::number(i); }

void setLeftWidth(ReportDesign& d, const QString& name, int left, int width) {
    ReportControl& c = d.control(name);
    c.left = left;
    c.width = width;
}

}  // namespace

ReportContext CurrentReportContext() {
    ReportContext c;
    c.remark = gRemark;
    // The range check guards the array index; outside 1 to 6 the direction name keeps its initial
    // value.
    if (gDirection >= 1 && gDirection <= 6) c.directionName = gDirectionName[gDirection];
    c.pointOn = gPointOn;
    c.pointName = gPointName;
    c.pointOnCount = gPointOnCount;
    c.orientation = forms::printerOrientation();
    c.versionMajor = korvanta::kVersionMajor;
    c.versionMinor = korvanta::kVersionMinor;
    c.versionRevision = korvanta::kVersionRevision;
    return c;
}

// Widths in twips between the margins; any orientation but portrait gets the wide one. With the
// default margin of 500 on both sides they come to 11800 and 16800, just inside A4's 11906 by
// 16838.
int LayoutWidth(int orientation) { return orientation == forms::vbPRORPortrait ? 10800 : 15800; }

namespace {

ReportControl placedLabel(const char* name, const QString& caption, const QRect& r,
                          Align align = Align::Left, ReportFont font = reportFont()) {
    return label(QLatin1String(name), caption, r.left(), r.top(), r.width(), r.height(), align,
                 std::move(font));
}

}  // namespace

// Controls are drawn in the order they are added, so a filled label covers what an earlier one
// left beneath it. The remark and direction labels exist only when the design gives them a box,
// while the time and date are added unconditionally because LayoutAgainstWidth requires both.
void AddHeader(ReportDesign& d, const HeaderDesign& h) {
    auto& c = d.reportHeader.controls;
    ReportControl master = placedLabel("lblMaster", QString(), h.master, Align::Center, italic());
    master.back = kBandGrey;
    c.push_back(master);
    // Drawn after the band, over its left end.
    ReportControl property =
        placedLabel("lblProperty", QString(), QRect(180, 0, 2085, 300), Align::Left, italic());
    property.fore = QColor(128, 128, 128);
    property.back = kBandGrey;
    c.push_back(property);
    if (h.rem) c.push_back(placedLabel("lblRem", QString(), *h.rem, Align::Left, bold(12)));
    ReportFont titleFont = bold(12);
    titleFont.italic = true;
    c.push_back(label(h.titleName, h.title, h.titleBox.left(), h.titleBox.top(),
                      h.titleBox.width(), h.titleBox.height(), Align::Left, titleFont));
    c.push_back(placedLabel("lblTime", QStringLiteral("%T"), h.time));
    c.push_back(placedLabel("lblDate", QStringLiteral("%D"), h.date));
    if (h.direction) c.push_back(placedLabel("lblDirection", QString(), *h.direction));
    // The list is drawn from its last name leftwards: the date ends at the right edge and the time
    // stands before it. Both names must match the labels added above.
    d.packRight = {QStringLiteral("lblTime"), QStringLiteral("lblDate")};
}

// The names, captions, lefts and widths are parallel arrays, so index 1 is the current page
// number, which has a height of its own. The lefts are provisional, but LayoutAgainstWidth keeps
// the widths.
void AddFooter(ReportDesign& d, const FooterDesign& f) {
    static const char* const kNames[] = {"lblPage", "lblCurrent", "lblFrom", "lblTotal"};
    static const char* const kCaptions[] = {"Лист", "%p", "из", "%P"};
    for (size_t i = 0; i < 4; ++i)
        d.pageFooter.controls.push_back(
            placedLabel(kNames[i], QString::fromUtf8(kCaptions[i]),
                        QRect(f.lefts[i], f.top, f.widths[i], i == 1 ? f.currentHeight : 300),
                        Align::Center));
}

void SetCommonCaptions(ReportDesign& d, const ReportContext& ctx) {
    const auto caption = [&](const char* name, const QString& text) {
        // Labels a design was built without are skipped, so one routine serves designs with and
        // without a remark or direction.
        if (d.hasControl(QLatin1String(name))) d.control(QLatin1String(name)).caption = text;
    };
    caption("lblMaster", frame::kMakerName);
    caption("lblProperty", QStringLiteral("Корванта v%1.%2.%3")
                               .arg(ctx.versionMajor)
                               .arg(ctx.versionMinor)
                               .arg(ctx.versionRevision));
    caption("lblRem", ctx.remark);
    caption("lblDirection", QStringLiteral("Направление: ") + ctx.directionName);
}

void LayoutAgainstWidth(ReportDesign& d, int W) {
    for (const char* wide : {"lblMaster", "lblRem"})
        if (d.hasControl(QLatin1String(wide))) d.control(QLatin1String(wide)).width = W;
    ReportControl& date = d.control(QStringLiteral("lblDate"));
    ReportControl& time = d.control(QStringLiteral("lblTime"));
    time.left = W - date.width - time.width;
    // This puts the date's right end at W, which the drawing of the packed labels takes as their
    // edge when the table is narrower.
    date.left = W - date.width;
    // Packed from the right edge: Лист p из P ends at W.
    int x = W;
    // Runs from right to left, each label ending where the previous one starts. With W = 10800 and
    // widths of 400, the lefts are 10400, 10000, 9600 and 9200.
    for (const char* name : {"lblTotal", "lblFrom", "lblCurrent", "lblPage"}) {
        ReportControl& c = d.control(QLatin1String(name));
        x -= c.width;
        c.left = x;
    }
}

void LayoutCommonFrame(ReportDesign& d, const ReportContext& ctx, int W) {
    SetCommonCaptions(d, ctx);
    LayoutAgainstWidth(d, W);
}

// Adds a caption and value with their outlines for points 1 to 8, shown or not, because
// LayoutPointColumns looks up all eight. The value box may be narrower than its cell, which keeps
// right-aligned numbers off the line.
void AddPointColumns(ReportDesign& d, const PointColumnNames& names, const char* field,
                     int left, int width, int valueWidth, DataFormat format) {
    for (int i = 1; i <= 8; ++i) {
        const int x = left + width * (i - 1);
        d.pageHeader.controls.push_back(
            label(n(names.caption, i), QString(), x, 0, width, 300, Align::Center, captionFont()));
        d.pageHeader.controls.push_back(shape(n(names.cell, i), x, 0, width, 300));
        d.detail.controls.push_back(
            textBox(n(names.value, i), n(field, i), x, 0, valueWidth, 300, Align::Right, format));
        d.detail.controls.push_back(shape(n(names.valueCell, i), x, 0, width, 300));
    }
}

int LayoutPointColumns(ReportDesign& d, const ReportContext& ctx, int lead, int W,
                       const PointColumnNames& names) {
    // The shown points share the width right of the leading columns. With W = 10800, lead = 1800
    // and four points, c is 2250 and the columns start at 1800, 4050, 6300 and 8550. Rounding can
    // move the end slightly: seven points give 1286 and end at 10802. The count must agree with
    // the flags in pointOn, or the columns will not end near W.
    const int c = ctx.pointOnCount > 0 ? RoundTwips((W - lead) / double(ctx.pointOnCount)) : 0;
    int x = lead;
    for (int i = 1; i <= 8; ++i) {
        const bool on = ctx.pointOn[i] && c > 0;
        for (const char* prefix : {names.caption, names.cell, names.value, names.valueCell})
            d.control(n(prefix, i)).visible = on;
        // A hidden point does not advance x, so the next shown one closes the gap.
        if (!on) continue;
        d.control(n(names.caption, i)).caption = ctx.pointName[i];
        for (const char* full : {names.caption, names.cell, names.valueCell})
            setLeftWidth(d, n(full, i), x, c);
        setLeftWidth(d, n(names.value, i), x, c - 100);
        x += c;
    }
    return c;
}

// Adds a two-row heading per point, its name across the top and two column titles 300 twips below,
// over a pair of value cells. LayoutPointPairs must run before drawing, as these pairs are 1200
// wide but start 600 apart.
void AddPointPairs(ReportDesign& d, int detailHeight) {
    auto& head = d.pageHeader.controls;
    auto& rows = d.detail.controls;
    const QString phi(QChar(0x03D5));
    for (int i = 1; i <= 8; ++i) {
        const int x = 600 * (i - 1);  // replaced by the layout step for every shown point
        head.push_back(label(n("lbl", i), QString(), x, 0, 1200, 300, Align::Center, captionFont()));
        head.push_back(shape(n("shp", i), x, 0, 1200, 300));
        head.push_back(label(n("lblA", i), QStringLiteral("A"), x, 300, 600, 300, Align::Center, captionFont()));
        head.push_back(shape(n("shpA", i), x, 300, 600, 300));
        head.push_back(label(n("lblF", i), phi, x + 600, 300, 600, 300, Align::Center, captionFont()));
        head.push_back(shape(n("shpF", i), x + 600, 300, 600, 300));
        rows.push_back(textBox(n("txtA", i), n("A", i), x, 0, 500, detailHeight, Align::Right,
                               DataFormat::Grouped2));
        rows.push_back(shape(n("shpDA", i), x, 0, 600, detailHeight));
        // Unlike its neighbour, this value takes the default General format and prints as stored.
        rows.push_back(textBox(n("txtF", i), n("F", i), x + 600, 0, 500, detailHeight, Align::Right));
        rows.push_back(shape(n("shpDF", i), x + 600, 0, 600, detailHeight));
    }
}

int LayoutPointPairs(ReportDesign& d, const ReportContext& ctx, int lead, int W) {
    // Must list every prefix AddPointPairs creates; one left out would stay visible for a hidden
    // point.
    static const char* const kControls[] = {"lbl",  "shp",   "lblA", "shpA",  "lblF",
                                            "shpF", "txtA", "shpDA", "txtF", "shpDF"};
    // No shown point: the leading columns alone, rather than a share of nothing.
    const int s = ctx.pointOnCount > 0 ? RoundTwips((W - lead) / double(ctx.pointOnCount) / 2.0) : 0;
    int x = lead;
    for (int i = 1; i <= 8; ++i) {
        const bool on = ctx.pointOn[i] && s > 0;
        // Set for hidden and shown points alike, so a repeated layout brings back a point that was
        // off before.
        for (const char* prefix : kControls) d.control(n(prefix, i)).visible = on;
        if (!on) continue;
        d.control(n("lbl", i)).caption = ctx.pointName[i];
        setLeftWidth(d, n("lbl", i), x, 2 * s);
        setLeftWidth(d, n("shp", i), x, 2 * s);
        for (const char* a : {"lblA", "shpA", "shpDA"}) setLeftWidth(d, n(a, i), x, s);
        for (const char* f : {"lblF", "shpF", "shpDF"}) setLeftWidth(d, n(f, i), x + s, s);
        // The value boxes end 100 twips short of their cells, as in LayoutPointColumns.
        setLeftWidth(d, n("txtA", i), x, s - 100);
        setLeftWidth(d, n("txtF", i), x + s, s - 100);
        x += 2 * s;
    }
    return s;
}

}  // namespace print
