#include "print/PrintDispatch.h"

#include "print/DirectPrint.h"

#include "forms/Dialogs.h"
#include "forms/MsgBox.h"
#include "forms/Printer.h"
#include "forms/WindowRegistry.h"
#include "print/ReportEngine.h"
#include "print/Reports.h"
#include "print/frmReportPreview.h"
#include "print/frmViewPrint.h"
#include "shell/ChildWindow.h"
#include "shell/CommandRegistry.h"
#include "shell/Windows.h"
#include "state/State.h"
#include "tables/Calculations.h"
#include "tables/frmTableChuv.h"
#include "views/Redraws.h"

namespace print {

namespace {

enum class Rows { KeyAndDirection, Key, Whole };

struct TableReport {
    const char* caption;
    const char* report;
    const char* sql;
    Rows rows;
    void (*calculate)();
};

// The key and direction are bound, never written into the text.
const TableReport kTableReports[] = {
    {"Таблица векторов", "rptVectors",
     "Select * From Vectors WHERE Key=? AND Direction=? Order By N", Rows::KeyAndDirection,
     nullptr},
    {"Таблица чувствительностей (Основная)", "rptChuv",
     "Select * From Chuv WHERE Key=? AND Direction=? Order By N", Rows::KeyAndDirection, nullptr},
    {"Таблица приращений (Основная)", "rptPrirar", "Select * From Prirar Order By N, M", Rows::Whole,
     tables::AccountPrirar},
    {"Таблица приращений (Расширенная)", "rptPrirar", "Select * From Prirar Order By N, M",
     Rows::Whole, tables::AccountPrirar},
    {"Таблица приращений (Выборочная)", "rptPrirar", "Select * From Prirar Order By N, M",
     Rows::Whole, tables::AccountPrirar},
    {"Таблица грузов", "rptGruz", "Select * From Gruz Where Key=? Order By N, P", Rows::Key, nullptr},
    {"Таблица режимов", "rptMode", "Select * From Mode WHERE Key=? Order By N", Rows::Key, nullptr},
    {"Таблица максимальных приращений", "rptPrirarMax", "Select * From PrirarMax", Rows::Whole,
     tables::AccountPrirarMax},
    {"Таблица коэффициентов корреляции", "rptCorelation", "Select * From Corelation", Rows::Whole,
     tables::AccountCorelation},
};

// The tables of one value per point print through rptTable, which is handed its query
// and title in gSource and gSourceCaption.
struct ScalarTable {
    const char* caption;
    const char* table;
};
const ScalarTable kScalarTables[] = {
    {"Таблица скоростей", "Speed"},
    {"Таблица НЧ", "LowFreq"},
    {"Таблица ВЧ", "HighFreq"},
};

// The drawing windows say which sheet they print as.
struct GraphicView {
    shell::ChildWindow::Sheet sheet;
    void (*print)();
};
const GraphicView kGraphicViews[] = {
    {shell::ChildWindow::Sheet::Diagram, PrintDiagram},
    {shell::ChildWindow::Sheet::ShaftLine, PrintShaftLine},
    {shell::ChildWindow::Sheet::Graphik, PrintGraphik},
    {shell::ChildWindow::Sheet::Picture, PrintPicture},
};

}  // namespace

bool RouteOfCaption(const QString& caption, ReportRoute& route) {
    for (const TableReport& t : kTableReports) {
        if (caption != QString::fromUtf8(t.caption)) continue;
        route.report = QLatin1String(t.report);
        route.sql = QLatin1String(t.sql);
        switch (t.rows) {
            case Rows::KeyAndDirection: route.params = {gKey, gDirection}; break;
            case Rows::Key: route.params = {gKey}; break;
            case Rows::Whole: route.params = {}; break;
        }
        route.calculate = t.calculate;
        route.title.clear();
        // The correlation report is titled by the kind checked in the View menu.
        if (route.report == QLatin1String("rptCorelation"))
            route.title = CorelationTitle(tables::CheckedCorelationKind());
        return true;
    }
    // The extended sensitivity view prints what it shows: its own query, with the list
    // filters and the order the user chose, exactly as the window holds it.
    if (caption == QStringLiteral("Таблица чувствительностей (Расширенная)")) {
        const frmTableChuv* w = forms::existing<frmTableChuv>();
        if (!w) return false;
        const forms::RecordSource source = w->datData->Source();
        route.report = QStringLiteral("rptChuvAll");
        route.sql = source.sql;
        route.params = source.params;
        route.calculate = nullptr;
        route.title.clear();
        return true;
    }
    for (const ScalarTable& t : kScalarTables) {
        if (caption != QString::fromUtf8(t.caption)) continue;
        // Key and direction are whole numbers the program holds, written as digits.
        gSource = QStringLiteral("Select * From %1 WHERE Key=%2 AND Direction=%3 Order By N")
                      .arg(QLatin1String(t.table))
                      .arg(gKey)
                      .arg(gDirection);
        gSourceCaption = caption;
        route.report = QStringLiteral("rptTable");
        route.sql = gSource;
        route.params = {};
        route.calculate = nullptr;
        route.title = gSourceCaption;
        return true;
    }
    return false;
}

void LandscapeCheck() {
    if (forms::printerOrientation() == forms::vbPRORPortrait)
        forms::ShowPrinter(forms::vbPRORLandscape);
}

void BuildPrintForm(bool Preview) {
    // The windows' drawings put off to the next turn are made first: the scale and the
    // points drawn, which the sheet and its legend take from them, are the current ones.
    views::FlushRedraws();
    shell::MainWindow* main = shell::Main();
    QWidget* child = main ? main->CurrentChild() : nullptr;
    gPrintCaption = child ? child->windowTitle() : QString();
    // The graphic views print through their own drawing and preview as a sheet.
    const shell::ChildWindow* drawing = child ? shell::AsChildWindow(child) : nullptr;
    const auto sheet = drawing ? drawing->PrintSheet() : shell::ChildWindow::Sheet::None;
    for (const GraphicView& view : kGraphicViews) {
        if (sheet != view.sheet) continue;
        if (Preview) frmViewPrint::ShowModal(main ? main->Widget() : nullptr);
        else view.print();
        return;
    }
    ReportRoute route;
    if (!gDB || !RouteOfCaption(gPrintCaption, route)) return;
    if (route.calculate) route.calculate();
    if (IsLandscapeReport(route.report)) LandscapeCheck();
    ReportData data;
    try {
        data = ReadReportData(*gDB, route.sql, route.params);
    } catch (const dao::Error& e) {
        forms::MsgBox(QStringLiteral("Данные для отчета не прочитаны.\r\n") + e.message(),
                      forms::vbExclamation, QStringLiteral("Печать"));
        return;
    }
    ReportDesign design = BuildReport(route.report, CurrentReportContext(), route.title);
    if (Preview)
        frmReportPreview::ShowModal(std::move(design), std::move(data), main ? main->Widget() : nullptr);
    else
        PrintReport(design, data);
}

void RegisterCommands() {
    shell::SetCommand(QStringLiteral("BuildPrintForm"),
                        [](int preview) { BuildPrintForm(preview != 0); });
}

}  // namespace print
