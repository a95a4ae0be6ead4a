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

// The calculation that brings a scratch table up to date before its report reads it.
void (*calculationOf(state::Calculation c))() {
    switch (c) {
        case state::Calculation::Prirar:
            return tables::AccountPrirar;
        case state::Calculation::PrirarMax:
            return tables::AccountPrirarMax;
        case state::Calculation::Corelation:
            return tables::AccountCorelation;
        case state::Calculation::None:
            break;
    }
    return nullptr;
}

// The drawing windows say which sheet they print as.
struct GraphicView {
    state::Sheet sheet;
    void (*print)();
};
const GraphicView kGraphicViews[] = {
    {state::Sheet::Diagram, PrintDiagram},
    {state::Sheet::ShaftLine, PrintShaftLine},
    {state::Sheet::Graphik, PrintGraphik},
    {state::Sheet::Picture, PrintPicture},
};

}  // namespace

bool RouteOf(const state::TableDescription& table, ReportRoute& route) {
    const state::ReportRule& rule = table.report;
    route.report = rule.report;
    route.sql = rule.sql;
    route.calculate = calculationOf(rule.calculation);
    route.title.clear();
    switch (rule.rows) {
        case state::ReportRows::None:
            return false;
        case state::ReportRows::KeyAndDirection:
            route.params = {gKey, gDirection};
            break;
        case state::ReportRows::Key:
            route.params = {gKey};
            break;
        case state::ReportRows::Whole:
            route.params = {};
            break;
        case state::ReportRows::Shown: {
            // The extended sensitivity view prints what it shows: its own query, with the
            // list filters and the order the user chose, exactly as the window holds it.
            const frmTableChuv* w = forms::existing<frmTableChuv>();
            if (!w) return false;
            const forms::RecordSource source = w->datData->Source();
            route.sql = source.sql;
            route.params = source.params;
            return true;
        }
        case state::ReportRows::PerPoint:
            // The tables of one value per point print through one report, handed its
            // query and title in gSource and gSourceCaption. Key and direction are whole
            // numbers the program holds, written as digits.
            gSource = QStringLiteral("Select * From %1 WHERE Key=%2 AND Direction=%3 Order By N")
                          .arg(table.table)
                          .arg(gKey)
                          .arg(gDirection);
            gSourceCaption = state::WindowCaption(table);
            route.sql = gSource;
            route.params = {};
            route.title = gSourceCaption;
            return true;
    }
    // The correlation report is titled by the kind checked in the View menu.
    if (rule.calculation == state::Calculation::Corelation)
        route.title = CorelationTitle(tables::CheckedCorelationKind());
    return true;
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
    // The graphic views print through their own drawing and preview as a sheet; the
    // table windows print the report their table's description names.
    const shell::ChildWindow* window = child ? shell::AsChildWindow(child) : nullptr;
    const auto sheet = window ? window->PrintSheet() : state::Sheet::None;
    gPrinted = {sheet, window && sheet == state::Sheet::None ? window->Table() : nullptr};
    for (const GraphicView& view : kGraphicViews) {
        if (sheet != view.sheet) continue;
        if (Preview) frmViewPrint::ShowModal(main ? main->Widget() : nullptr);
        else view.print();
        return;
    }
    ReportRoute route;
    if (!gDB || !gPrinted.table || !RouteOf(*gPrinted.table, route)) return;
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

void RegisterCommands() { shell::Procedures().BuildPrintForm = &BuildPrintForm; }

}  // namespace print
