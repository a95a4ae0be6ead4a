#include "frame/frmMain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMdiSubWindow>

#include "frame/Job.h"
#include "frame/Program.h"
#include "frame/Settings.h"

frmMain::frmMain() : Form(&gMainLoaded) {
    setObjectName(QStringLiteral("frmMain"));
    MDIArea = new QMdiArea(this);
    MDIArea->setObjectName(QStringLiteral("MDIArea"));
    MDIArea->setBackground(QColor(128, 128, 128));
    setCentralWidget(MDIArea);
    resize(1024, 720);

    OutProductName();
    helpFile = frame::HelpFilePath();
    LoadConfig();
    OutputStatusbar();
    SetDirection(1);
}

frmMain* frmMain::Show() {
    frmMain* m = forms::instance<frmMain>();
    m->show();
    return m;
}

void frmMain::OutProductName() { setWindowTitle(frame::ProductTitle()); }

void frmMain::SetDirection(int direction) {
    gDirection = direction;
    frame::OpenDirectionTables();
    frame::InitWindows();
}

void frmMain::LoadConfig() {
    using namespace settings;
    gAutoN = GetBool(kConfig, "AutoN", true);
    gViewV = GetBool(kConfig, "ViewV", false);
    gViewP = GetBool(kConfig, "ViewP", true);
    gViewM = GetBool(kConfig, "ViewM", true);
    gViewA = GetBool(kConfig, "ViewA", false);
}

void frmMain::SaveConfig() {
    using namespace settings;
    SaveBool(kConfig, "ViewV", gViewV);
    SaveBool(kConfig, "ViewA", gViewA);
    SaveBool(kConfig, "ViewP", gViewP);
    SaveBool(kConfig, "ViewM", gViewM);
    // While the balancing forecast runs gKey is 0: the open job's key is kept aside.
    SaveLong(kConfig, "LastOpenWorkKey", OpenJobKey());
    Sync();
}

void frmMain::OutputStatusbar() {}

void frmMain::closeEvent(QCloseEvent* e) {
    // The child windows go first, each with its own unload.
    MDIArea->closeAllSubWindows();
    if (!MDIArea->subWindowList().isEmpty()) {
        e->ignore();
        return;
    }
    for (const QPointer<QWidget>& w : forms::openForms())
        if (w && w != this) w->close();
    SaveConfig();
    frame::CloseDatabase();
    gMainLoaded = false;
    e->accept();
    frame::EndProgram();
}
