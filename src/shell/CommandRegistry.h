#pragma once

// The procedures behind the main window's menu items and toolbar buttons, installed by
// the modules that own the windows: the main window knows no table, view or service
// window, only the names of the procedures its commands run.
//
//     shell::SetCommand("frmTableVectors", [] { shell::ShowChild<frmTableVectors>(); });
//     shell::SetCommand("BuildPrintForm", [](int preview) { BuildPrintForm(preview != 0); });
//
// A command whose procedure is not installed stays disabled. Installing works before or
// after the main window exists; frmMain.h lists the names and what each must do.

#include <QString>
#include <functional>

namespace shell {

using Command = std::function<void(int)>;

void SetCommand(const QString& name, Command procedure);
void SetCommand(const QString& name, std::function<void()> procedure);
void ClearCommand(const QString& name);
bool HasCommand(const QString& name);
// Runs the installed procedure; false when none is installed.
bool RunCommand(const QString& name, int arg = 0);

}  // namespace shell
