#pragma once

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <set>

#include "FrameFixture.h"
#include "state/Job.h"
#include "frame/DialogCommands.h"
#include "frame/frmMain.h"

// Readable failures for Qt texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// The program started on a job, with its main window, and commands that a test
// installs in place of the windows of other modules (taken out again afterwards).
class MainWindowFixture : public FrameFixture {
protected:
    void TearDown() override {
        for (const QString& n : installed_) frmMain::ClearCommand(n);
        FrameFixture::TearDown();
    }

    frmMain* start() {
        allowModalLoops();
        jobKey_ = addJob("x");
        settings::SaveLong(settings::kConfig, "LastOpenWorkKey", jobKey_);
        EXPECT_TRUE(frame::StartProgram());
        main_ = forms::existing<frmMain>();
        EXPECT_NE(main_, nullptr);
        return main_;
    }

    // Installs a command that counts its runs and records its arguments.
    void install(const QString& name) {
        installed_.insert(name);
        frmMain::SetCommand(
            name, [this, name](int arg) { runs_.append(name + ":" + QString::number(arg)); });
    }
    void install(const QString& name, frmMain::Command fn) {
        installed_.insert(name);
        frmMain::SetCommand(name, std::move(fn));
    }

    // The frame's own dialogs behind their commands, as the program installs them.
    void installDialogs() {
        frame::InstallDialogCommands();
        for (const char* n : {"frmSetup", "frmAbout", "frmEdit", "frmHelp"})
            installed_.insert(QString::fromLatin1(n));
    }

    QAction* action(const QString& name) const { return main_->findChild<QAction*>(name); }

    // Shows the main window and makes it the active window, as a user has it.
    void activate() {
        main_->show();
        main_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main_));
    }

    // A child window of the given name in the MDI area, made current.
    QWidget* addChild(const QString& name) {
        auto* w = new QWidget;
        w->setObjectName(name);
        return showChild(main_, w, name);
    }

    // Every procedure the menus and buttons run, so that every command is enabled
    // by the program's state alone.
    void installAll() {
        for (const char* n : {"frmTableVectors",
                              "frmTableMode",
                              "frmTableGruz",
                              "frmTableSpeed",
                              "frmTableLowFreq",
                              "frmTableHighFreq",
                              "frmDiagram",
                              "frmViewLine",
                              "frmViewGraphik",
                              "frmViewPicture",
                              "frmViewVector",
                              "frmViewMode",
                              "frmViewGruz",
                              "frmServisVectorAdd",
                              "frmServisVectorMinus",
                              "frmServisVectorSub",
                              "frmServisTranslation",
                              "frmBearning",
                              "frmZakazPrirar",
                              "frmTablePrirar",
                              "frmTablePrirarMax",
                              "frmTableCorelation",
                              "frmTableChuv",
                              "frmExport",
                              "frmFilter",
                              "frmDiagramScale",
                              "frmSetup",
                              "frmAbout",
                              "frmEditDirection",
                              "frmFullView",
                              "frmEdit",
                              "frmHelp",
                              "mnuFileRem",
                              "mnuEditCopy",
                              "BuildPrintForm",
                              "PasteData",
                              "PastePicture",
                              "OpenPicture",
                              "CutPicture",
                              "ShowEditDataChuv",
                              "DrawDiagram",
                              "DrawShaftLine",
                              "frmViewGraphik.AddData",
                              "frmViewMode.ReviewMode",
                              "frmTableChuv.AddData",
                              "frmTableChuv.EditData",
                              "frmTableChuv.DeleteData"})
            install(QString::fromLatin1(n));
    }

    // Lets closed windows go (Qt deletes them later) and their frames follow.
    static void settle() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QApplication::processEvents();
        }
    }

    frmMain* main_ = nullptr;
    int jobKey_ = 0;
    QStringList runs_;
    std::set<QString> installed_;
};
