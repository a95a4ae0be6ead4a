/*
 * Describes the program's data tables and views as constants, so that windows, printing, pasting
 * and copying can work from data instead of separate code for each table. A table constant joins
 * its titles and grid columns with the address of its global recordset and open flag, its report
 * query, its paste fields and its number as a chart source. The helpers at the top build the
 * repeating column and field lists. The constants are built in the order they stand here, so texts
 * and tables that others draw on must stay above them. WindowCaption and ChartSource then read the
 * finished constants.
 */
#include "state/TableDescriptions.h"

// The one changeable variable among these constants. It stands outside the namespace like the
// other program globals, and ResetProgramState sets it back to its empty value.
state::Printed gPrinted;

namespace state {

namespace {

// Format names in the style of Visual Basic's Format function, where "Standard" shows two decimals
// and digit grouping. They go into the third member of a Column; an empty third member names no
// format.
const QString kNumber = QStringLiteral("General Number");
const QString kStandard = QStringLiteral("Standard");
const QString kRun = QStringLiteral("№ режима");

// Run number and one value per point; `unformatted` is shown as typed.
std::vector<Column> pointColumns(const QString& unformatted = {}) {
    // The run number comes first, then P1 to P8, nine columns in all.
    std::vector<Column> c{{kRun, QStringLiteral("N"), {}}};
    for (int i = 1; i <= 8; ++i) {
        const QString field = QStringLiteral("P%1").arg(i);
        // The field name doubles as the title. With the default empty argument no field matches,
        // so all eight points get the Standard format; with "P3" only the third is left without
        // one.
        c.push_back({field, field, field == unformatted ? QString() : kStandard});
    }
    return c;
}

// Seventeen columns: the run number and eight pairs. The titles repeat for every point, so a
// column can be told apart only by its field or position. After the run number the fields run A1,
// F1, A2, F2 and so on, the same order as amplitudesAndPhases gives for pasting.
std::vector<Column> vectorColumns() {
    std::vector<Column> c{{kRun, QStringLiteral("N"), kNumber}};
    for (int i = 1; i <= 8; ++i) {
        c.push_back({QStringLiteral("А"), QStringLiteral("A%1").arg(i), kStandard});
        c.push_back({QStringLiteral("Ф"), QStringLiteral("F%1").arg(i), kNumber});
    }
    return c;
}

// Twenty-nine columns: the run number, 26 parameters, time and description. Titles and fields are
// numbered alike, so the column titled M5 shows Param5.
std::vector<Column> modeColumns() {
    std::vector<Column> c{{kRun, QStringLiteral("N"), {}}};
    for (int i = 1; i <= 26; ++i)
        c.push_back({QStringLiteral("M%1").arg(i), QStringLiteral("Param%1").arg(i), {}});
    c.push_back({QStringLiteral("Дата, время"), QStringLiteral("Time"), {}});
    c.push_back({QStringLiteral("Краткое описание режима"), QStringLiteral("Mode"), {}});
    return c;
}

// A row belongs to a pair of runs, N and M, and both columns carry the same title; their order is
// what tells them apart. Amplitudes are formatted, phases are not.
std::vector<Column> prirarColumns() {
    std::vector<Column> c{{kRun, QStringLiteral("N"), {}}, {kRun, QStringLiteral("M"), {}}};
    for (int i = 1; i <= 8; ++i) {
        c.push_back({QStringLiteral("A%1").arg(i), QStringLiteral("A%1").arg(i), kStandard});
        c.push_back({QStringLiteral("F%1").arg(i), QStringLiteral("F%1").arg(i), {}});
    }
    return c;
}

// Nine identifying columns, eight pairs of amplitude and phase, and the status: 26 in all. Both
// sensitivity tables use this list, so a change to the columns or their order reaches the job's
// view and the one over the whole database.
std::vector<Column> chuvColumns() {
    std::vector<Column> c{{QStringLiteral("Дата"), QStringLiteral("Date"), {}},
                          {QStringLiteral("Станция"), QStringLiteral("Stancia"), {}},
                          {QStringLiteral("Агрегат"), QStringLiteral("Agregat"), {}},
                          {QStringLiteral("Тип"), QStringLiteral("TypeAgr"), {}},
                          {QStringLiteral("Описание"), QStringLiteral("Remark"), {}},
                          {QStringLiteral("Специалист"), QStringLiteral("Men"), {}},
                          {kRun, QStringLiteral("N"), {}},
                          {QStringLiteral("Плоскость уст."), QStringLiteral("P"), {}},
                          {QStringLiteral("Направление"), QStringLiteral("Direction"), {}}};
    for (int i = 1; i <= 8; ++i) {
        c.push_back({QStringLiteral("A%1").arg(i), QStringLiteral("A%1").arg(i), kStandard});
        c.push_back({QStringLiteral("Фаза"), QStringLiteral("F%1").arg(i), {}});
    }
    c.push_back({QStringLiteral("Статус"), QStringLiteral("Status"), {}});
    return c;
}

// The first column holds the name of a regime parameter instead of a run number, so a row here is
// a parameter and not a run.
std::vector<Column> corelationColumns() {
    std::vector<Column> c{{QStringLiteral("Параметры режима"), QStringLiteral("Param"), {}}};
    for (int i = 1; i <= 8; ++i)
        c.push_back({QStringLiteral("P%1").arg(i), QStringLiteral("P%1").arg(i), kStandard});
    return c;
}

// The tables whose grid is titled as their window.
const QString kVectorsCaption = QStringLiteral("Таблица векторов");
const QString kSpeedCaption = QStringLiteral("Таблица скоростей");
const QString kLowFreqCaption = QStringLiteral("Таблица НЧ");
const QString kHighFreqCaption = QStringLiteral("Таблица ВЧ");
const QString kChuvCaption = QStringLiteral("Таблица чувствительностей");
// One report name serves the speed, low-frequency and high-frequency tables; it cannot tell which
// of them is being printed.
const QString kPerPointReport = QStringLiteral("rptTable");

// Counts from 1, so numbered("P", 8) gives P1 to P8; a count of 0 gives an empty list.
QStringList numbered(const QString& prefix, int count) {
    QStringList list;
    for (int i = 1; i <= count; ++i) list << prefix + QString::number(i);
    return list;
}

// Sixteen names in the order A1, F1 to A8, F8. The order matters, because the list goes with the
// paste width of two values per point.
QStringList amplitudesAndPhases() {
    QStringList list;
    for (int i = 1; i <= 8; ++i)
        list << QStringLiteral("A%1").arg(i) << QStringLiteral("F%1").arg(i);
    return list;
}

}  // namespace

// The two placeholders of the report query stand in the order key, direction, and the ReportRows
// value names that same order; change them together, or the values would be bound to the wrong
// fields. The recordset is given by address, so the description stays right when another job or
// direction is opened. Chart source 1 has no case of its own in ChartSource and is reached through
// its default.
const TableDescription kTableVectors{
    .caption = kVectorsCaption,
    .view = {},
    .name = QStringLiteral("frmTableVectors"),
    .tag = QStringLiteral("TV"),
    .table = QStringLiteral("Vectors"),
    .gridTitle = kVectorsCaption,
    .directional = true,
    .rows = &rsVectors,
    .openFlag = &gTableVectorsLoaded,
    .columns = vectorColumns(),
    .report = {QStringLiteral("rptVectors"),
               QStringLiteral("Select * From Vectors WHERE Key=? AND Direction=? Order By N"),
               ReportRows::KeyAndDirection, Calculation::None},
    .paste = {PasteTable::Vectors, amplitudesAndPhases(), PasteWidth::TwoPerPoint},
    .copy = CopyLayout::Grid,
    .chartSource = 1,
};

// One row set covers all directions of the job, so the report query has a single placeholder, for
// the key. Only Param1 to Param16 are listed for pasting, although the grid shows 26 parameters;
// the time and the description are not paste fields either.
const TableDescription kTableMode{
    .caption = QStringLiteral("Таблица режимов"),
    .view = {},
    .name = QStringLiteral("frmTableMode"),
    .tag = QStringLiteral("TM"),
    .table = QStringLiteral("Mode"),
    .gridTitle = QStringLiteral("Режимы работы"),
    .directional = false,
    .rows = &rsMode,
    .openFlag = &gTableModeLoaded,
    .columns = modeColumns(),
    .report = {QStringLiteral("rptMode"),
               QStringLiteral("Select * From Mode WHERE Key=? Order By N"), ReportRows::Key,
               Calculation::None},
    .paste = {PasteTable::Mode, numbered(QStringLiteral("Param"), 16), PasteWidth::Fields},
    .copy = CopyLayout::Grid,
    .chartSource = 0,
};

// The table is read whole: its query has no condition and no placeholder, and the description
// names a calculation that goes with the report. The empty paste entry lists no fields. As the
// view is empty too, the one-argument WindowCaption gives this table's caption without the
// variant.
const TableDescription kTablePrirar{
    .caption = QStringLiteral("Таблица приращений"),
    .view = {},  // the variant checked in the View menu, known to the window only
    .name = QStringLiteral("frmTablePrirar"),
    .tag = QStringLiteral("TP"),
    .table = QStringLiteral("Prirar"),
    .gridTitle = QStringLiteral("Приращения"),
    .directional = false,
    .rows = &rsPrirar,
    .openFlag = &gTablePrirarLoaded,
    .columns = prirarColumns(),
    .report = {QStringLiteral("rptPrirar"), QStringLiteral("Select * From Prirar Order By N, M"),
               ReportRows::Whole, Calculation::Prirar},
    .paste = {},
    .copy = CopyLayout::Grid,
    .chartSource = 0,
};

// Built like the increments table, read whole and tied to a calculation, but with one row per
// bearing and pair of runs instead of eight points side by side. Both share a grid title, so only
// the caption, name and tag separate them. The query sets no order.
const TableDescription kTablePrirarMax{
    .caption = QStringLiteral("Таблица максимальных приращений"),
    .view = {},
    .name = QStringLiteral("frmTablePrirarMax"),
    .tag = QStringLiteral("TPM"),
    .table = QStringLiteral("PrirarMax"),
    .gridTitle = QStringLiteral("Приращения"),
    .directional = false,
    .rows = &rsPrirarMax,
    .openFlag = &gTablePrirarMaxLoaded,
    .columns = {{QStringLiteral("Подшипник"), QStringLiteral("P"), {}},
                {kRun, QStringLiteral("N"), {}},
                {kRun, QStringLiteral("M"), {}},
                {QStringLiteral("Амплитуда"), QStringLiteral("A"), kStandard},
                {QStringLiteral("Фаза"), QStringLiteral("F"), {}}},
    .report = {QStringLiteral("rptPrirarMax"), QStringLiteral("Select * From PrirarMax"),
               ReportRows::Whole, Calculation::PrirarMax},
    .paste = {},
    .copy = CopyLayout::Grid,
    .chartSource = 0,
};

// The paste fields follow the grid's order but leave out the run number N, so a pasted row starts
// with the plane P. The report sorts by run and then by plane, which keeps several weights of one
// run together.
const TableDescription kTableGruz{
    .caption = QStringLiteral("Таблица грузов"),
    .view = {},
    .name = QStringLiteral("frmTableGruz"),
    .tag = QStringLiteral("TG"),
    .table = QStringLiteral("Gruz"),
    .gridTitle = QStringLiteral("Груза"),
    .directional = false,
    .rows = &rsGruz,
    .openFlag = &gTableGruzLoaded,
    .columns = {{kRun, QStringLiteral("N"), {}},
                {QStringLiteral("Плоскость уст."), QStringLiteral("P"), {}},
                {QStringLiteral("Масса, гр"), QStringLiteral("Massa"), {}},
                {QStringLiteral("Угол уст."), QStringLiteral("F"), {}},
                {QStringLiteral("Примечание"), QStringLiteral("Prim"), {}}},
    .report = {QStringLiteral("rptGruz"),
               QStringLiteral("Select * From Gruz Where Key=? Order By N, P"), ReportRows::Key,
               Calculation::None},
    .paste = {PasteTable::Gruz,
              {QStringLiteral("P"), QStringLiteral("Massa"), QStringLiteral("F"),
               QStringLiteral("Prim")},
              PasteWidth::Fields},
    .copy = CopyLayout::Grid,
    .chartSource = 0,
};

// The sensitivities of the open job in the current direction.
const TableDescription kTableChuv{
    .caption = kChuvCaption,
    .view = QStringLiteral("Основная"),
    .name = QStringLiteral("frmTableChuv"),
    .tag = QStringLiteral("TC"),
    .table = QStringLiteral("Chuv"),
    .gridTitle = QStringLiteral("Чувствительности"),
    .directional = true,
    .rows = &rsChuv,
    .openFlag = &gTableChuvLoaded,
    .columns = chuvColumns(),
    .report = {QStringLiteral("rptChuv"),
               QStringLiteral("Select * From Chuv WHERE Key=? AND Direction=? Order By N"),
               ReportRows::KeyAndDirection, Calculation::None},
    .paste = {},
    .copy = CopyLayout::Grid,
    .chartSource = 0,
};

// The same window over the sets of the whole database, filtered and ordered by the
// user: it prints and copies what it shows, by its own query.
const TableDescription kTableChuvAll{
    .caption = kChuvCaption,
    .view = QStringLiteral("Расширенная"),
    .name = kTableChuv.name,
    .tag = kTableChuv.tag,
    .table = kTableChuv.table,
    .gridTitle = kTableChuv.gridTitle,
    .directional = true,
    .rows = nullptr,
    .openFlag = &gTableChuvLoaded,
    .columns = chuvColumns(),
    .report = {QStringLiteral("rptChuvAll"), {}, ReportRows::Shown, Calculation::None},
    .paste = {},
    .copy = CopyLayout::Sensitivities,
    .chartSource = 0,
};

// The report query is empty because the rows are printed per point and not taken from one fixed
// statement. The paste list has one value per point, P1 to P8, against two per point in the
// vectors table. Chart source 2 must agree with the case in ChartSource.
const TableDescription kTableSpeed{
    .caption = kSpeedCaption,
    .view = {},
    .name = QStringLiteral("frmTableSpeed"),
    .tag = QStringLiteral("TS"),
    .table = QStringLiteral("Speed"),
    .gridTitle = kSpeedCaption,
    .directional = true,
    .rows = &rsSpeed,
    .openFlag = &gTableSpeedLoaded,
    .columns = pointColumns(),
    .report = {kPerPointReport, {}, ReportRows::PerPoint, Calculation::None},
    .paste = {PasteTable::Speed, numbered(QStringLiteral("P"), 8), PasteWidth::Points},
    .copy = CopyLayout::Grid,
    .chartSource = 2,
};

// Differs from the speed table only in its names, recordset, open flag, paste target and chart
// source number; a change to the layout of one probably belongs in the other as well.
const TableDescription kTableLowFreq{
    .caption = kLowFreqCaption,
    .view = {},
    .name = QStringLiteral("frmTableLowFreq"),
    .tag = QStringLiteral("TL"),
    .table = QStringLiteral("LowFreq"),
    .gridTitle = kLowFreqCaption,
    .directional = true,
    .rows = &rsLowFreq,
    .openFlag = &gTableLowFreqLoaded,
    .columns = pointColumns(),
    .report = {kPerPointReport, {}, ReportRows::PerPoint, Calculation::None},
    .paste = {PasteTable::LowFreq, numbered(QStringLiteral("P"), 8), PasteWidth::Points},
    .copy = CopyLayout::Grid,
    .chartSource = 3,
};

// Passing "P3" leaves the third point without a number format, while the other seven keep
// Standard; in the speed and low-frequency tables all eight have it.
const TableDescription kTableHighFreq{
    .caption = kHighFreqCaption,
    .view = {},
    .name = QStringLiteral("frmTableHighFreq"),
    .tag = QStringLiteral("TH"),
    .table = QStringLiteral("HighFreq"),
    .gridTitle = kHighFreqCaption,
    .directional = true,
    .rows = &rsHighFreq,
    .openFlag = &gTableHighFreqLoaded,
    .columns = pointColumns(QStringLiteral("P3")),
    .report = {kPerPointReport, {}, ReportRows::PerPoint, Calculation::None},
    .paste = {PasteTable::HighFreq, numbered(QStringLiteral("P"), 8), PasteWidth::Points},
    .copy = CopyLayout::Grid,
    .chartSource = 4,
};

// The grid title is empty here, unlike in the other tables. The rows are the result of a
// calculation over the whole table, so neither the job key nor the direction appears in the query.
const TableDescription kTableCorelation{
    .caption = QStringLiteral("Таблица коэффициентов корреляции"),
    .view = {},
    .name = QStringLiteral("frmTableCorelation"),
    .tag = QStringLiteral("TQ"),
    .table = QStringLiteral("Corelation"),
    .gridTitle = QString(),
    .directional = false,
    .rows = &rsCorelation,
    .openFlag = &gTableCorelationLoaded,
    .columns = corelationColumns(),
    .report = {QStringLiteral("rptCorelation"), QStringLiteral("Select * From Corelation"),
               ReportRows::Whole, Calculation::Corelation},
    .paste = {},
    .copy = CopyLayout::Grid,
    .chartSource = 0,
};

// Both texts are put in by one call, so a percent sign with a digit inside the caption is not
// replaced a second time. The sensitivity table with its own view gives "Таблица чувствительностей
// (Основная)". An empty view would still leave the brackets, which is why the other overload tests
// for it.
QString WindowCaption(const TableDescription& table, const QString& view) {
    return QStringLiteral("%1 (%2)").arg(table.caption, view);
}

// For tables whose view is fixed in the description. A view known only to the window has to be
// passed through the two-argument form.
QString WindowCaption(const TableDescription& table) {
    return table.view.isEmpty() ? table.caption : WindowCaption(table, table.view);
}

// The numbers repeat the chartSource members of the tables returned and must be changed along with
// them. Any other number, 0 included, gives the vectors table, so the caller gets a valid
// reference in every case. It refers to a constant that lives until the program ends; nothing has
// to be released.
const TableDescription& ChartSource(int source) {
    switch (source) {
        case 2:
            return kTableSpeed;
        case 3:
            return kTableLowFreq;
        case 4:
            return kTableHighFreq;
        default:
            return kTableVectors;
    }
}

// The views need only a title and a sheet kind: they have no recordset, columns or paste fields of
// their own, so they are not table descriptions and cannot be passed to the caption functions
// above.
const ViewDescription kViewDiagram{QStringLiteral("Векторная диаграмма"), Sheet::Diagram};
const ViewDescription kViewLine{QStringLiteral("Линия вала"), Sheet::ShaftLine};
const ViewDescription kViewGraphik{QStringLiteral("График"), Sheet::Graphik};
const ViewDescription kViewPicture{QStringLiteral("Схема агрегата"), Sheet::Picture};

}  // namespace state
