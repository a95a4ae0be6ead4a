#pragma once

// The procedures behind the main window's menu items and toolbar buttons, typed, each
// installed by the folder that owns its window: the frame knows no table, view or
// service window, only these procedures, and a misspelt one does not build.
//
//     shell::Procedures().frmTableVectors.Show = [] { shell::ShowChild<frmTableVectors>(); };
//     shell::Procedures().BuildPrintForm = [](bool preview) { BuildPrintForm(preview); };
//     shell::Procedures().frmTableChuv.AddData();  // the frame's Add item
//
// A command whose procedure is not installed stays disabled, and running it does
// nothing. Installing works before or after the main window exists.

#include <functional>

namespace shell {

// What the main window asks of a procedure to enable its command.
class ProcedureBase {
public:
    ProcedureBase() = default;
    ProcedureBase(const ProcedureBase&) = delete;
    ProcedureBase& operator=(const ProcedureBase&) = delete;

    bool Installed() const { return installed_; }
    virtual void Clear() = 0;

protected:
    ~ProcedureBase() = default;
    // Notes the change and has the main window enable its commands anew.
    void Changed(bool installed);

private:
    bool installed_ = false;
};

template <class... Args>
class Procedure final : public ProcedureBase {
public:
    using Function = std::function<void(Args...)>;

    // Installs the procedure; an empty function takes it out.
    Procedure& operator=(Function procedure) {
        procedure_ = std::move(procedure);
        Changed(static_cast<bool>(procedure_));
        return *this;
    }
    void Clear() override { *this = nullptr; }

    // Runs it; nothing when none is installed. A copy runs: the procedure may install
    // or take out procedures while it runs.
    void operator()(Args... args) const {
        if (!procedure_) return;
        const Function procedure = procedure_;
        procedure(args...);
    }

private:
    Function procedure_;
};

// A window a command opens: the open one comes to the front, else it is shown
// (shell::ShowChild / shell::ShowOwned do exactly that).
struct ShownWindow {
    Procedure<> Show;
};

// A dialog shown modal; the procedure returns when it closes.
struct ModalDialog {
    Procedure<> ShowModal;
};

struct WindowProcedures {
    // Tables (the folder tables).
    ShownWindow frmTableVectors, frmTableMode, frmTableGruz, frmTableSpeed, frmTableLowFreq,
        frmTableHighFreq, frmZakazPrirar;
    // Open: to the front and InitGrid; else shown. The variant is already checked in the
    // menu when it runs.
    ShownWindow frmTablePrirar, frmTablePrirarMax, frmTableCorelation;
    struct {
        // Open: to the front, and InitGrid when the variant changed; else shown.
        Procedure<bool> Show;
        Procedure<> AddData, EditData, DeleteData;
    } frmTableChuv;
    // The manual sensitivity entry window (gChuvEdit set first).
    Procedure<> ShowEditDataChuv;
    ShownWindow frmServisVectorAdd, frmServisVectorMinus, frmServisVectorSub, frmServisTranslation,
        frmBearning, frmViewGruz;
    ModalDialog frmEditDirection;

    // Drawings (the folder views).
    ShownWindow frmDiagram, frmViewLine, frmViewVector;
    ShownWindow frmFullView;  // modeless, without owner
    ModalDialog frmDiagramScale;
    // Redraw the open diagram (and full view) / the open shaft line.
    Procedure<> DrawDiagram, DrawShaftLine;
    struct {
        Procedure<> Show;
        Procedure<int> ReviewMode;  // 0 every regime off, 1 every one on
    } frmViewMode;
    struct {
        Procedure<> Show;
        Procedure<> AddData;  // the open chart rebuilt from the chosen source
    } frmViewGraphik;
    struct {
        Procedure<> Show;
        Procedure<> OpenPicture, PastePicture, CutPicture;
    } frmViewPicture;

    // Print and preview of the active child window (the folder print).
    Procedure<bool> BuildPrintForm;

    // Copy of the active child window, paste into the active table, export (the folder
    // exchange).
    Procedure<> mnuEditCopy_Click, PasteData;
    ModalDialog frmExport;

    // The frame's own dialogs.
    ModalDialog frmSetup, frmAbout, frmFilter;
    struct {
        Procedure<> EditOpenJob;  // the open job's header
    } frmOpis;
    struct {
        Procedure<> ShowNew;  // a new reference-book editor on gSource/gSourceCaption
    } frmEdit;
    struct {
        Procedure<> ShowHelper, UnloadHelper;
    } frmHelp;
};

WindowProcedures& Procedures();

}  // namespace shell
