/*
 * Builds the designs of six tabular reports and finds a report's builder by its name. A builder
 * sets the band heights, adds the header, the columns and the footer at design places in twips,
 * then runs its layout step on the finished controls. That step looks controls up by name, so it
 * must come after they are added, and a renamed control must be renamed in both places. Gruz,
 * Table and PrirarMax take their width from the printer's orientation through LayoutWidth, while
 * Mode, Corelation and ChuvAll are drawn for a fixed landscape width. The builders share no state;
 * what varies comes in through the context and the title.
 */
#include <stdexcept>

#include "print/Reports.h"

namespace print {

namespace {

// One table column: its caption and cell in the page header, its value and cell in the
// detail band.
struct Column {
    // The strings are borrowed, so they must stay alive until addColumns has read them. The text
    // is decoded as UTF-8, while the control names and the field go through QLatin1String and
    // should stay plain ASCII.
    const char* caption;
    const char* cell;
    const char* value;
    const char* valueCell;
    const char* text;
    const char* field;
    // Caption rectangles are relative to the page header and value rectangles to the detail band.
    // A value box may be narrower than its cell, which leaves a margin between the text and the
    // frame.
    QRect captionBox, captionCell;
    QRect valueBox, valueBoxCell;
    Align align;
    DataFormat format = DataFormat::General;
};

// Turns one Column into four controls, two in each band. The font applies to the captions only;
// the value boxes are added without one.
void addColumns(ReportDesign& d, const std::vector<Column>& columns, const ReportFont& font) {
    for (const Column& c : columns) {
        const QRect& b = c.captionBox;
        d.pageHeader.controls.push_back(label(QLatin1String(c.caption), QString::fromUtf8(c.text),
                                              b.left(), b.top(), b.width(), b.height(),
                                              Align::Center, font));
        const QRect& bc = c.captionCell;
        d.pageHeader.controls.push_back(
            shape(QLatin1String(c.cell), bc.left(), bc.top(), bc.width(), bc.height()));
        const QRect& v = c.valueBox;
        d.detail.controls.push_back(textBox(QLatin1String(c.value), QLatin1String(c.field),
                                            v.left(), v.top(), v.width(), v.height(), c.align,
                                            c.format));
        const QRect& vc = c.valueBoxCell;
        d.detail.controls.push_back(
            shape(QLatin1String(c.valueCell), vc.left(), vc.top(), vc.width(), vc.height()));
    }
}

// A column whose caption, cells and value share one geometry in a band 300 high.
Column plain(const char* caption, const char* cell, const char* value, const char* valueCell,
             const char* text, const char* field, int left, int width, Align align,
             DataFormat format = DataFormat::General, int boxLeft = -1, int boxWidth = -1) {
    // A negative boxLeft or boxWidth means that the value box follows the column. With left 2700,
    // width 1200 and boxWidth 1100, the cell ends at 3900 and the value at 3800, so right-aligned
    // figures stay 100 off the frame.
    const QRect r(left, 0, width, 300);
    const QRect box(boxLeft < 0 ? left : boxLeft, 0, boxWidth < 0 ? width : boxWidth, 300);
    return {caption, cell, value, valueCell, text, field, r, r, box, r, align, format};
}

void setWidth(ReportDesign& d, const char* name, int width) {
    d.control(QLatin1String(name)).width = width;
}

// Leaves the report footer alone; builders that want one set its height themselves.
void bands(ReportDesign& d, const char* name, int header, int page, int detail, int footer) {
    d.name = QLatin1String(name);
    d.reportHeader.height = header;
    d.pageHeader.height = page;
    d.detail.height = detail;
    d.pageFooter.height = footer;
}

ReportFont bold(double points) { return {QStringLiteral("Arial"), points, true, false}; }

}  // namespace

// The weights table: four columns of fixed width and a note column that takes up the change in
// page width.
ReportDesign rptGruz(const ReportContext& ctx) {
    ReportDesign d;
    bands(d, "rptGruz", 1575, 300, 300, 870);
    d.reportFooter.height = 6;
    HeaderDesign h;
    h.titleName = QStringLiteral("Label1");
    h.title = QStringLiteral("Таблица установленных грузов");
    h.titleBox = QRect(0, 1000, 6630, 570);
    // An empty optional leaves the direction line out of the header, and SetCommonCaptions then
    // passes over it.
    h.direction.reset();
    AddHeader(d, h);
    addColumns(d,
               {plain("Label2", "Shape1", "Text1", "Shape5", "№ режима", "N", 0, 1200, Align::Center),
                plain("Label3", "Shape2", "Text2", "Shape6", "Плоскость уст.", "P", 1200, 1500,
                      Align::Center),
                plain("Label4", "Shape3", "Text3", "Shape7", "Масса, гр.", "Massa", 2700, 1200,
                      Align::Right, DataFormat::GroupedWhole, 2700, 1100),
                plain("Label5", "Shape4", "Text4", "Shape8", "Угол уст.", "F", 3900, 1200,
                      Align::Right, DataFormat::General, 3900, 1100),
                plain("lblPrim", "shpPrim", "txtPrimD", "shpPrimD", "Примечание", "Prim", 5100,
                      5700, Align::Left, DataFormat::General, 5200, 5600)},
               captionFont());
    AddFooter(d, {});

    const int W = LayoutWidth(ctx.orientation);
    LayoutCommonFrame(d, ctx, W);
    // The note column starts at 5100, after 1200 + 1500 + 1200 + 1200. Its width becomes 5600 on a
    // portrait page (10800 - 5200) and 10600 on a landscape one (15800 - 5200).
    for (const char* note : {"lblPrim", "shpPrim", "txtPrimD", "shpPrimD"}) setWidth(d, note, W - 5200);
    return d;
}

// One value per point beside the regime number. The title comes from the caller, so one design
// serves several quantities.
ReportDesign rptTable(const ReportContext& ctx, const QString& title) {
    ReportDesign d;
    bands(d, "rptTable", 1800, 300, 300, 870);
    d.reportFooter.height = 6;
    HeaderDesign h;
    h.titleName = QStringLiteral("lblName");
    h.titleBox.setWidth(7937);
    // The direction rectangle is engaged by default, which makes the arrow access valid here; it
    // must not follow a reset.
    h.direction->setWidth(7950);
    AddHeader(d, h);
    addColumns(d, {plain("lblN", "shpN", "Text1", "Shape26", "№ режима", "N", 0, 1134, Align::Center)},
               captionFont());
    AddPointColumns(d, {}, "P", 1137, 1140, 1095, DataFormat::Grouped2);
    AddFooter(d, {});

    // The header was added with an empty title, so the caption is filled in by control name, which
    // needs AddHeader to have run.
    d.control(QStringLiteral("lblName")).caption = title;
    const int W = LayoutWidth(ctx.orientation);
    LayoutCommonFrame(d, ctx, W);
    // The points begin where the regime number column ends, at 1134 twips, and the call replaces
    // the design places given to AddPointColumns. The default names are used in both calls and
    // have to agree.
    LayoutPointColumns(d, ctx, d.control(QStringLiteral("lblN")).width, W);
    return d;
}

// The regimes table has 29 columns at fixed landscape places, and kCaptions holds their captions
// in column order. Adding or removing a column means changing the captions, the loop bound and the
// geometry together.
ReportDesign rptMode(const ReportContext& ctx) {
    static const char* const kCaptions[] = {
        "№ режима",     "Qосп,т/час",  "Росп,кг/см2", "Тосп,°С",   "Ротрп,кг/см2", "Ррс,кг/см2",
        "Рвто,кг/см2",  "Рнто,кг/см2", "Тнто,°С",     "Р,МВт",     "Q,МВт",        "Iрг,кА",
        "Тмет,°С",      "Qсв,т/час",   "Lсвд,мм",     "Lснд,мм",   "ОРРВД,мм",     "ОРРСД,мм",
        "ОРРНД,мм",     "Sосев,мм",    "Тмас,°С",     "Тцвдв,°С",  "Тцвдн,°С",     "Тфцвдл,°С",
        "Тфцвдп,°С",    "Твыхр,°С",    "Твыхг,°С",    "Дата, время", "Характеристика режима"};
    ReportDesign d;
    bands(d, "rptMode", 1567, 570, 300, 873);
    HeaderDesign h;
    h.titleName = QStringLiteral("Label1");
    h.title = QStringLiteral("Таблица режимов работы");
    h.master = QRect(0, 0, 15765, 300);
    h.rem = QRect(0, 525, 15780, 300);
    h.titleBox = QRect(0, 1000, 4535, 567);
    h.time = QRect(13039, 1134, 1140, 240);
    h.date = QRect(14173, 1134, 1607, 240);
    h.direction.reset();
    AddHeader(d, h);
    std::vector<Column> columns;
    std::vector<QByteArray> names;  // keeps the generated names alive
    names.reserve(29 * 4 + 29);
    for (int i = 0; i < 29; ++i) {
        // Columns 0 to 26 are 400 wide and end at 10800, the time column runs on to 12400, and the
        // regime description fills the rest up to 15800.
        const int left = i < 27 ? 400 * i : (i == 27 ? 10800 : 12400);
        const int width = i < 27 ? 400 : (i == 27 ? 1600 : 3400);
        const QByteArray k = QByteArray::number(i + 1);
        for (const char* p : {"lblC", "shpC", "txtC", "shpDC"}) names.push_back(p + k);
        // Control names count from 1 but the parameter fields start at the second column, so the
        // two numbers differ by one: i = 5 gives lblC6 and txtC6 bound to Param5.
        names.push_back(i == 0 ? QByteArray("N")
                               : i < 27 ? "Param" + QByteArray::number(i)
                                        : QByteArray(i == 27 ? "Time" : "Mode"));
        // Index of the first of the five strings just added, in the order caption, caption cell,
        // value, value cell, field. The push order above must match the order in which they are
        // read below.
        const size_t b = names.size() - 5;
        const QRect caption(left, 0, width, i < 15 ? 567 : 570);
        const QRect value(left, 0, width, 300);
        columns.push_back({names[b].constData(), names[b + 1].constData(), names[b + 2].constData(),
                           names[b + 3].constData(), kCaptions[i], names[b + 4].constData(),
                           caption, caption, value, value, i < 27 ? Align::Center : Align::Left,
                           DataFormat::General});
    }
    addColumns(d, columns, reportFont());
    AddFooter(d, {570, {13500, 14070, 14640, 15195}});

    // Only the captions are set. LayoutCommonFrame would also refit the bands, time, date and
    // footer to a width, and here they stay at their design places.
    SetCommonCaptions(d, ctx);
    return d;
}

// Appends the phrase for the chosen kind to a common beginning. A kind outside 0..4, such as -1,
// returns the beginning alone.
QString CorelationTitle(int kind) {
    static const char* const kPhrases[] = {
        "амлитуды оборотной составляющей вибрации", "фазы оборотной составляющей вибрации",
        "НЧ составляющих вибрации", "ВЧ составляющих вибрации", "виброскорости"};
    QString title = QStringLiteral("Таблица коэффициентов корреляции режимных параметров и ");
    if (kind >= 0 && kind < 5) title += QString::fromUtf8(kPhrases[kind]);
    return title;
}

// Correlation of regime parameters with the points: one wide parameter column, then a column for
// each shown point.
ReportDesign rptCorelation(const ReportContext& ctx, const QString& title) {
    ReportDesign d;
    bands(d, "rptCorelation", 1500, 300, 300, 600);
    HeaderDesign h;
    h.titleName = QStringLiteral("lblName");
    h.master = QRect(0, 0, 15765, 300);
    h.rem = QRect(0, 400, 12472, 300);
    h.titleBox = QRect(0, 800, 15765, 300);
    h.time = QRect(13040, 400, 1140, 240);
    h.date = QRect(14180, 400, 1125, 240);
    h.direction = QRect(0, 1200, 12472, 300);
    AddHeader(d, h);
    // The value box starts 100 inside the cell and is 100 narrower, so both end at 5100 and the
    // left-aligned text has an indent.
    addColumns(d,
               {{"lblN", "shpN", "Text1", "Shape9", "Параметры режима", "Param", QRect(0, 0, 5100, 300),
                 QRect(0, 0, 5100, 300), QRect(100, 0, 5000, 300), QRect(0, 0, 5100, 300),
                 Align::Left}},
               captionFont());
    // The same names go to AddPointColumns and LayoutPointColumns, because the layout finds by
    // name the controls that the first call created.
    const PointColumnNames names{"lbl", "shp", "txtP", "shpP"};
    AddPointColumns(d, names, "P", 6240, 1140, 1140, DataFormat::Fixed2);
    AddFooter(d, {300, {13500, 14000, 14500, 15000}, {495, 510, 495, 495}});

    SetCommonCaptions(d, ctx);
    d.control(QStringLiteral("lblName")).caption = title;
    // Spread over the landscape width whatever the printer's orientation.
    LayoutPointColumns(d, ctx, d.control(QStringLiteral("lblN")).width, 15800, names);
    return d;
}

// The sensitivity database table, with rows two lines high. All eight points are drawn whatever
// the context has switched on, since the stored records carry their own point names.
ReportDesign rptChuvAll(const ReportContext& ctx) {
    ReportDesign d;
    bands(d, "rptChuvAll", 1050, 600, 600, 870);
    HeaderDesign h;
    h.titleName = QStringLiteral("Label1");
    h.title = QStringLiteral("Таблица чувствительностей БД");
    h.master = QRect(0, 0, 15735, 300);
    h.rem.reset();
    h.titleBox = QRect(0, 480, 4530, 570);
    h.time = QRect(13020, 480, 1140, 240);
    h.date = QRect(14160, 480, 1545, 240);
    h.direction.reset();
    AddHeader(d, h);

    // The caption has its own rectangle because its height depends on the text, while the cells
    // and the value share left and width over the full 600.
    struct JobColumn {
        const char* key;
        const char* text;
        const char* field;
        QRect caption;
        int left, width;
        Align align;
    };
    // Caption boxes are centred on 300, the middle of the band: 175 + 250 / 2 for one line, 50 +
    // 500 / 2 for two. The columns run without gaps to 8400, where the points begin, and Status
    // resumes at 14800.
    static const JobColumn kJobColumns[] = {
        {"Date", "Дата", "Date", QRect(0, 175, 800, 250), 0, 800, Align::Center},
        {"Stancia", "Станция", "Stancia", QRect(800, 175, 800, 250), 800, 800, Align::Left},
        {"Agregat", "Агрегат", "Agregat", QRect(1600, 175, 1000, 250), 1600, 1000, Align::Left},
        {"TypeAgr", "Тип агрегата", "TypeAgr", QRect(2650, 50, 900, 500), 2600, 1000, Align::Left},
        {"Remark", "Описание", "Remark", QRect(3600, 175, 2000, 250), 3600, 2000, Align::Left},
        {"Men", "Специалист", "Men", QRect(5600, 175, 1000, 250), 5600, 1000, Align::Left},
        {"P", "Плоскость уст.", "P", QRect(6600, 50, 800, 500), 6600, 800, Align::Left},
        {"Direction", "Направление", "Direction", QRect(7400, 150, 1000, 300), 7400, 1000, Align::Left},
        {"Status", "Статус", "Status", QRect(14800, 175, 1000, 250), 14800, 1000, Align::Left},
    };
    const ReportFont font = bold(8.25);
    auto& head = d.pageHeader.controls;
    auto& rows = d.detail.controls;
    for (const JobColumn& c : kJobColumns) {
        const QString k = QLatin1String(c.key);
        head.push_back(label("lblCol" + k, QString::fromUtf8(c.text), c.caption.left(),
                             c.caption.top(), c.caption.width(), c.caption.height(), Align::Center,
                             font));
        head.push_back(shape("shpCol" + k, c.left, 0, c.width, 600));
        rows.push_back(textBox("txtCol" + k, QLatin1String(c.field), c.left, 0, c.width, 600, c.align));
        rows.push_back(shape("shpDCol" + k, c.left, 0, c.width, 600));
    }
    for (int k = 1; k <= 8; ++k) {
        const QString n = QString::number(k);
        // Each point takes 800 twips, split into 400 for amplitude and 400 for phase. Point 3
        // starts at 10000 with its phase at 10400, and point 8 ends at 14800, just where Status
        // starts.
        const int x = 8400 + 800 * (k - 1);
        head.push_back(label("lblPoint" + n, "Подш.№" + n, x, 0, 800, 300, Align::Center, font));
        head.push_back(shape("shpPoint" + n, x, 0, 800, 300));
        head.push_back(label("lblA" + n, QStringLiteral("А"), x, 300, 400, 300, Align::Center, font));
        head.push_back(shape("shpA" + n, x, 300, 400, 300));
        head.push_back(label("lblF" + n, QStringLiteral("Ф"), x + 400, 300, 400, 300, Align::Center, font));
        head.push_back(shape("shpF" + n, x + 400, 300, 400, 300));
        // The upper half of the row shows the point name from the record, the lower half its
        // amplitude and phase, matching the two levels of the page header.
        rows.push_back(textBox("txtName" + n, "Name" + n, x, 0, 800, 300, Align::Center));
        rows.push_back(shape("shpName" + n, x, 0, 800, 300));
        rows.push_back(textBox("txtA" + n, "A" + n, x, 300, 400, 300, Align::Right, DataFormat::Fixed2));
        rows.push_back(shape("shpDA" + n, x, 300, 400, 300));
        rows.push_back(textBox("txtF" + n, "F" + n, x + 400, 300, 400, 300, Align::Right));
        rows.push_back(shape("shpDF" + n, x + 400, 300, 400, 300));
    }
    AddFooter(d, {570, {13500, 14070, 14640, 15195}});

    SetCommonCaptions(d, ctx);
    return d;
}

// The maximum increments table. Its column widths below are design values only; the layout step
// replaces them with five equal columns.
ReportDesign rptPrirarMax(const ReportContext& ctx) {
    ReportDesign d;
    bands(d, "rptPrirarMax", 1800, 300, 300, 915);
    d.reportFooter.height = 6;
    HeaderDesign h;
    h.titleName = QStringLiteral("Label1");
    h.title = QStringLiteral("Таблица максимальных приращений вибрации подшипников");
    h.rem = QRect(0, 495, 10755, 300);
    h.titleBox = QRect(0, 990, 8295, 330);
    // moveTop keeps the size, so time and date line up with the title box at 990.
    h.time.moveTop(990);
    h.date.moveTop(990);
    h.direction->setWidth(8145);
    AddHeader(d, h);
    addColumns(d,
               {plain("lbl1", "shp1", "txt1", "shpd1", "Подшипник", "P", 0, 3000, Align::Left,
                      DataFormat::General, 100, 2900),
                plain("lbl2", "shp2", "txt2", "shpd2", "№ режима", "N", 3000, 1000, Align::Center),
                plain("lbl3", "shp3", "txt3", "shpd3", "№ режима", "M", 4000, 1000, Align::Center,
                      DataFormat::GroupedWhole),
                plain("lbl4", "shp4", "txt4", "shpd4", "Амплитуда", "A", 5000, 1000, Align::Right,
                      DataFormat::Fixed2, 5000, 900),
                plain("lbl5", "shp5", "txt5", "shpd5", "Фаза", "F", 6000, 1000, Align::Right,
                      DataFormat::GroupedWhole, 6000, 900)},
               bold(9));
    FooterDesign f;
    f.top = 615;
    f.widths[3] = 570;
    f.currentHeight = 240;
    AddFooter(d, f);

    const int W = LayoutWidth(ctx.orientation);
    LayoutCommonFrame(d, ctx, W);
    // Five equal columns: 2160 each on a portrait page and 3160 on a landscape one.
    const int c = RoundTwips(W / 5.0);
    for (int i = 1, x = 0; i <= 5; ++i, x += c) {
        const QString n = QString::number(i);
        for (const QString& full : {"shp" + n, "lbl" + n, "shpd" + n}) {
            d.control(full).left = x;
            d.control(full).width = c;
        }
        // The value is inset by 100 on both sides of its cell, so the second column on a portrait
        // page has its cell at 2160 and its text from 2260, 1960 wide.
        d.control("txt" + n).left = x + 100;
        d.control("txt" + n).width = c - 200;
    }
    return d;
}

// Searches the table for an exact, case-sensitive name and runs that builder, which also does the
// layout. The title is dropped for reports that have a fixed one.
ReportDesign BuildReport(const QString& name, const ReportContext& ctx, const QString& title) {
    using Builder = ReportDesign (*)(const ReportContext&, const QString&);
    // The lambdas adapt builders without a title to the common signature; having no captures, they
    // convert to plain function pointers. A new report needs a row here to be reachable by name.
    static const std::pair<const char*, Builder> kReports[] = {
        {"rptVectors", [](const ReportContext& c, const QString&) { return rptVectors(c); }},
        {"rptPrirar", [](const ReportContext& c, const QString&) { return rptPrirar(c); }},
        {"rptChuv", [](const ReportContext& c, const QString&) { return rptChuv(c); }},
        {"rptGruz", [](const ReportContext& c, const QString&) { return rptGruz(c); }},
        {"rptTable", rptTable},
        {"rptMode", [](const ReportContext& c, const QString&) { return rptMode(c); }},
        {"rptCorelation", rptCorelation},
        {"rptChuvAll", [](const ReportContext& c, const QString&) { return rptChuvAll(c); }},
        {"rptPrirarMax", [](const ReportContext& c, const QString&) { return rptPrirarMax(c); }},
    };
    for (const auto& [n, build] : kReports)
        if (name == QLatin1String(n)) return build(ctx, title);
    throw std::out_of_range(("no report " + name).toStdString());
}

// Lists the reports whose design is fixed at the landscape width. Another report of that kind must
// be added here as well as to the table in BuildReport.
bool IsLandscapeReport(const QString& name) {
    return name == QLatin1String("rptMode") || name == QLatin1String("rptCorelation") ||
           name == QLatin1String("rptChuvAll");
}

}  // namespace print
