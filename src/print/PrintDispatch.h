#pragma once

// Print and print preview of the active child window of the main window, chosen by
// its caption.

#include <QString>
#include <functional>

#include "dao/Types.h"

namespace print {

// What a table window's caption prints: the report, its query with the values bound
// to it, and the calculation that brings a scratch table up to date first.
struct ReportRoute {
    QString report;
    QString sql;
    dao::Params params;
    std::function<void()> calculate;
    QString title;  // the reports whose caller gives the title
};

// The route for a caption of the active window, with the current key and direction
// bound; false for a caption that prints no report. For the velocity and frequency
// tables it also hands the query and title to rptTable in gSource and gSourceCaption.
bool RouteOfCaption(const QString& caption, ReportRoute& route);

// Offers the printer dialog preset to landscape when the printer is in portrait; what
// the user confirms there holds from then on, a cancel changes nothing.
void LandscapeCheck();

// frmMain.BuildPrintForm: keeps the active child window's caption in gPrintCaption and
// previews (modal) or prints (no dialog) what that caption prints. Failures are told
// to the user; nothing stays open afterwards.
void BuildPrintForm(bool Preview);

// Installs BuildPrintForm as the main window's print and preview command.
void RegisterCommands();

}  // namespace print
