#pragma once

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <functional>
#include <set>
#include <vector>

#include "FrameFixture.h"
#include "state/Job.h"
#include "frame/DialogCommands.h"
#include "frame/frmMain.h"
#include "shell/CommandRegistry.h"

// Readable failures for Qt texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// A procedure the menus and buttons run, under the name a test notes its runs by; an
// installed stand-in gets the procedure's argument as a number (0 without one).
struct NamedProcedure {
    using StandIn = std::function<void(int)>;
    // Both the key for the lookup by name and the text that goes into runs_, so it has to be
    // unique in the table: the lookup stops at the first match.
    const char* name;
    // Pointers to the live slots, used to empty them again. The frmHelp entry has two, the other
    // table entries one.
    std::vector<shell::ProcedureBase*> procedures;
    std::function<void(const StandIn&)> install;
};

// The slot's type supplies Args, so one template serves slots with and without an argument. A slot
// taking an int passes it on, so a call with 1 runs fn(1); a slot without arguments runs fn(0). A
// slot with two arguments would not compile, as fn takes exactly one number.
template <class... Args>
NamedProcedure namedProcedure(const char* name, shell::Procedure<Args...>& p) {
    // p is captured by reference because the assignment must reach the program's own slot, while
    // fn is copied into the new procedure and so outlives the install call.
    return {name, {&p}, [&p](const NamedProcedure::StandIn& fn) {
                if constexpr (sizeof...(Args) == 0)
                    p = [fn] { fn(0); };
                else
                    p = [fn](Args... a) { fn(static_cast<int>(a)...); };
            }};
}

// The table is built on the first call and kept for the whole test run. Its entries point into the
// object that shell::Procedures() refers to, so they see whatever is in the slots at the time of
// use.
inline const std::vector<NamedProcedure>& namedProcedures() {
    shell::WindowProcedures& p = shell::Procedures();
    static const std::vector<NamedProcedure> all = {
        namedProcedure("frmTableVectors", p.frmTableVectors.Show),
        namedProcedure("frmTableMode", p.frmTableMode.Show),
        namedProcedure("frmTableGruz", p.frmTableGruz.Show),
        namedProcedure("frmTableSpeed", p.frmTableSpeed.Show),
        namedProcedure("frmTableLowFreq", p.frmTableLowFreq.Show),
        namedProcedure("frmTableHighFreq", p.frmTableHighFreq.Show),
        namedProcedure("frmDiagram", p.frmDiagram.Show),
        namedProcedure("frmViewLine", p.frmViewLine.Show),
        namedProcedure("frmViewGraphik", p.frmViewGraphik.Show),
        namedProcedure("frmViewPicture", p.frmViewPicture.Show),
        namedProcedure("frmViewVector", p.frmViewVector.Show),
        namedProcedure("frmViewMode", p.frmViewMode.Show),
        namedProcedure("frmViewGruz", p.frmViewGruz.Show),
        namedProcedure("frmServisVectorAdd", p.frmServisVectorAdd.Show),
        namedProcedure("frmServisVectorMinus", p.frmServisVectorMinus.Show),
        namedProcedure("frmServisVectorSub", p.frmServisVectorSub.Show),
        namedProcedure("frmServisTranslation", p.frmServisTranslation.Show),
        namedProcedure("frmBearning", p.frmBearning.Show),
        namedProcedure("frmZakazPrirar", p.frmZakazPrirar.Show),
        namedProcedure("frmTablePrirar", p.frmTablePrirar.Show),
        namedProcedure("frmTablePrirarMax", p.frmTablePrirarMax.Show),
        namedProcedure("frmTableCorelation", p.frmTableCorelation.Show),
        namedProcedure("frmTableChuv", p.frmTableChuv.Show),
        namedProcedure("frmExport", p.frmExport.ShowModal),
        namedProcedure("frmFilter", p.frmFilter.ShowModal),
        namedProcedure("frmDiagramScale", p.frmDiagramScale.ShowModal),
        namedProcedure("frmSetup", p.frmSetup.ShowModal),
        namedProcedure("frmAbout", p.frmAbout.ShowModal),
        namedProcedure("frmEditDirection", p.frmEditDirection.ShowModal),
        namedProcedure("frmFullView", p.frmFullView.Show),
        namedProcedure("frmEdit", p.frmEdit.ShowNew),
        // 1 shows the assistant, 0 unloads it.
        {"frmHelp",
         {&p.frmHelp.ShowHelper, &p.frmHelp.UnloadHelper},
         [&p](const NamedProcedure::StandIn& fn) {
             // One function goes into both slots and the number tells them apart: the recorder
             // writes frmHelp:1 when the assistant is shown and frmHelp:0 when it is unloaded.
             p.frmHelp.ShowHelper = [fn] { fn(1); };
             p.frmHelp.UnloadHelper = [fn] { fn(0); };
         }},
        namedProcedure("mnuFileRem", p.frmOpis.EditOpenJob),
        namedProcedure("mnuEditCopy", p.mnuEditCopy_Click),
        namedProcedure("BuildPrintForm", p.BuildPrintForm),
        namedProcedure("PasteData", p.PasteData),
        namedProcedure("PastePicture", p.frmViewPicture.PastePicture),
        namedProcedure("OpenPicture", p.frmViewPicture.OpenPicture),
        namedProcedure("CutPicture", p.frmViewPicture.CutPicture),
        namedProcedure("ShowEditDataChuv", p.ShowEditDataChuv),
        namedProcedure("DrawDiagram", p.DrawDiagram),
        namedProcedure("DrawShaftLine", p.DrawShaftLine),
        namedProcedure("frmViewGraphik.AddData", p.frmViewGraphik.AddData),
        namedProcedure("frmViewMode.ReviewMode", p.frmViewMode.ReviewMode),
        namedProcedure("frmTableChuv.AddData", p.frmTableChuv.AddData),
        namedProcedure("frmTableChuv.EditData", p.frmTableChuv.EditData),
        namedProcedure("frmTableChuv.DeleteData", p.frmTableChuv.DeleteData)};
    return all;
}

// Searches the table from the start. Both install() and clear() go through here, so a misspelt
// name in a test is reported instead of being passed over.
inline const NamedProcedure& namedProcedure(const QString& name) {
    for (const NamedProcedure& n : namedProcedures())
        if (name == QLatin1String(n.name)) return n;
    // Fails the test but lets it run on; a fatal assertion cannot stand in a function that returns
    // a value.
    ADD_FAILURE() << "no procedure named " << name.toStdString();
    // A harmless entry to return by reference: it has no slots, so clearing it does nothing, and
    // its install function ignores what it is given.
    static const NamedProcedure none{"", {}, [](const NamedProcedure::StandIn&) {}};
    return none;
}

// The program started on a job, with its main window, and commands that a test
// installs in place of the windows of other modules (taken out again afterwards).
class MainWindowFixture : public FrameFixture {
protected:
    // The slots belong to the program, not to the fixture. A recorder left in one would reach the
    // next test and append to runs_ of a fixture that no longer exists, so they are emptied first.
    // A name that the test has already cleared is still in the set and is cleared once more.
    void TearDown() override {
        for (const QString& n : installed_) clear(n);
        FrameFixture::TearDown();
    }

    // The job's key is saved as the last open one before StartProgram(), so that the program has a
    // job to open on. The checks are of the EXPECT kind because the function returns a value.
    frmMain* start() {
        allowModalLoops();
        jobKey_ = addJob("x");
        settings::SaveLong(settings::kConfig, "LastOpenWorkKey", jobKey_);
        EXPECT_TRUE(frame::StartProgram());
        main_ = forms::existing<frmMain>();
        EXPECT_NE(main_, nullptr);
        return main_;
    }

    // Installs a procedure that counts its runs and records its arguments.
    void install(const QString& name) {
        // The entry has the form name:argument, for example frmTableChuv:1. Tests compare whole
        // lists of these, which checks the order of the runs as well as their number.
        install(name, [this, name](int arg) { runs_.append(name + ":" + QString::number(arg)); });
    }
    // A second install under the same name replaces the first function. A test can therefore call
    // installAll() and then take over a single command with a function of its own.
    void install(const QString& name, NamedProcedure::StandIn fn) {
        installed_.insert(name);
        namedProcedure(name).install(fn);
    }
    // Takes the procedure out again.
    static void clear(const QString& name) {
        // Works on the slots alone and leaves installed_ as it is, which is why it can be static.
        for (shell::ProcedureBase* p : namedProcedure(name).procedures) p->Clear();
    }

    // The frame's own dialogs behind their commands, as the program installs them.
    void installDialogs() {
        // These slots are filled without install(), so their names are noted by hand below;
        // otherwise TearDown() would leave the dialogs in place for the next test.
        frame::InstallDialogCommands();
        for (const char* n : {"frmSetup", "frmAbout", "frmEdit", "frmHelp"})
            installed_.insert(QString::fromLatin1(n));
    }

    // Searches the whole object tree under the main window, so items of submenus and popups are
    // found too. An unknown name gives null.
    QAction* action(const QString& name) const { return main_->findChild<QAction*>(name); }

    // Shows the main window and makes it the active window, as a user has it.
    void activate() {
        // Qt matches a shortcut only while its window is active, so tests that press keys call
        // this first. The wait is needed because the window system activates a window some time
        // after the request.
        main_->show();
        main_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main_));
    }

    // A child window of the given name in the MDI area, made current: a window of the
    // program's name carries its open flag, as the window registry knows it.
    QWidget* addChild(const QString& name) {
        QWidget* w = standIn(name);
        w->setObjectName(name);
        return showChild(main_, w, name);
    }

    // Every procedure the menus and buttons run, so that every command is enabled
    // by the program's state alone.
    void installAll() {
        // Repeats the names of namedProcedures(). A slot added to that table has to be added here
        // as well, or its command stays disabled in the tests that rely on this method.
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
        // One round is not enough: deleting a closed window can cause further deletions, such as
        // that of the MDI frame around it, which are picked up in the next round.
        for (int i = 0; i < 3; ++i) {
            // processEvents() by itself can leave deferred deletions waiting for an outer event
            // loop, so they are sent explicitly; the null receiver means the events of all
            // objects.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QApplication::processEvents();
        }
    }

    // A window loaded under the open flag of the program's window of that name.
    template <int N>
    struct StandIn : forms::Form<StandIn<N>, QWidget> {
        explicit StandIn(bool* flag) : forms::Form<StandIn<N>, QWidget>(flag) {}
    };
    // The row is known at run time, but the type needs it at compile time, so the function tries
    // the rows from the last one down. For frmTableMode it starts at row 13, passes rows 13 to 2
    // and builds StandIn<1> at row 1.
    template <int N>
    static QWidget* standInOf(const std::pair<const char*, bool*>* flags, const QString& name) {
        // Has to be if constexpr: with an ordinary if the compiler would go on instantiating N - 1
        // without end. N reaches -1 when no row applied, and the result is then a plain widget
        // without a flag.
        if constexpr (N < 0) {
            return new QWidget;
        } else {
            if (name == QLatin1String(flags[N].first) && !forms::existing<StandIn<N>>())
                return new StandIn<N>(flags[N].second);
            return standInOf<N - 1>(flags, name);
        }
    }
    static QWidget* standIn(const QString& name) {
        // The position of a row becomes N. A name that is not listed, such as frmViewMode, gets a
        // plain widget.
        static const std::pair<const char*, bool*> flags[] = {
            {"frmTableVectors", &gTableVectorsLoaded},
            {"frmTableMode", &gTableModeLoaded},
            {"frmTableGruz", &gTableGruzLoaded},
            {"frmTableSpeed", &gTableSpeedLoaded},
            {"frmTableLowFreq", &gTableLowFreqLoaded},
            {"frmTableHighFreq", &gTableHighFreqLoaded},
            {"frmTablePrirar", &gTablePrirarLoaded},
            {"frmTablePrirarMax", &gTablePrirarMaxLoaded},
            {"frmTableCorelation", &gTableCorelationLoaded},
            {"frmTableChuv", &gTableChuvLoaded},
            {"frmDiagram", &gDiagramLoaded},
            {"frmViewLine", &gViewLineLoaded},
            {"frmViewGraphik", &gViewGraphikLoaded},
            {"frmViewPicture", &gViewPictureLoaded}};
        return standInOf<std::size(flags) - 1>(flags, name);
    }

    frmMain* main_ = nullptr;
    // Key of the job that start() adds; tests put it into the rows they insert so that these
    // belong to the open job.
    int jobKey_ = 0;
    // Runs in the order they happened. Tests clear it after their setup, so that the lists they
    // compare hold the commands under test and nothing from opening windows.
    QStringList runs_;
    // A name goes in before its slot is filled, and being a set it holds the name once however
    // often it is installed.
    std::set<QString> installed_;
};
