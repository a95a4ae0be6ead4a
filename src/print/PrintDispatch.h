#pragma once

// Print and print preview of the active child window of the main window: the sheet a
// drawing window prints as, or the report of the table a table window shows.

#include <QString>
#include <functional>

#include "dao/Types.h"
#include "state/TableDescriptions.h"

namespace print {

// What a table prints: the report, its query with the values bound
// to it, and the calculation that brings a scratch table up to date first.
struct ReportRoute {
    QString report;
    QString sql;
    dao::Params params;
    std::function<void()> calculate;
    QString title;  // the reports whose caller gives the title
};

// The route of a table's report, with the current key and direction bound; false for a
// table that prints no report (the extended sensitivity view without its window). For
// the velocity and frequency tables it also hands the query and title to rptTable in
// gSource and gSourceCaption.
bool RouteOf(const state::TableDescription& table, ReportRoute& route);

// Offers the printer dialog preset to landscape when the printer is in portrait; what
// the user confirms there holds from then on, a cancel changes nothing.
void LandscapeCheck();

// frmMain.BuildPrintForm: keeps what the active child window prints in gPrinted and
// previews (modal) or prints (no dialog) it. Failures are told
// to the user; nothing stays open afterwards.
void BuildPrintForm(bool Preview);

// Installs BuildPrintForm as the main window's print and preview command.
void RegisterCommands();

}  // namespace print
