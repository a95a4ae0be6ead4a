#pragma once

#include <QMainWindow>
#include <QMdiArea>

#include "forms/WindowRegistry.h"
#include "frame/State.h"

// The MDI frame of the program.
class frmMain : public forms::Form<frmMain, QMainWindow> {
    Q_OBJECT
public:
    frmMain();

    // Shows the main window (loading it when it is not open).
    static frmMain* Show();

    // Makes `direction` current, reopens the direction tables and re-initialises
    // the open windows.
    void SetDirection(int direction);
    void OutProductName();
    void LoadConfig();
    void SaveConfig();
    void OutputStatusbar();

    QMdiArea* MDIArea;
    QString helpFile;  // the common dialog's help file

protected:
    void closeEvent(QCloseEvent* e) override;
};
