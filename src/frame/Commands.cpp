/*
 * Switches the main window's menu items and toolbar buttons in groups, to suit the child window
 * that is current. GroupsOfWindow turns a window's open flag into a set of groups, and
 * SwitchChildGroups passes that set to the Enable functions. Each of those looks up the main
 * window afresh and hands the wanted state to its SetWanted, for the menu items directly and for
 * the buttons by key.
 */
#include "frame/Commands.h"

#include <QMenu>
#include <algorithm>
#include <iterator>

#include "forms/WindowRegistry.h"
#include "frame/Program.h"
#include "frame/frmMain.h"

namespace frame {

namespace {

// A key for which the main window has no button is skipped silently.
void setButtons(frmMain* m, std::initializer_list<const char*> keys, bool enable) {
    for (const char* key : keys)
        if (QAction* b = m->Button(QString::fromLatin1(key))) m->SetWanted(b, enable);
}

}  // namespace

void EnableCommands(bool enable) {
    frmMain* m = forms::existing<frmMain>();
    if (!m) return;
    m->SetWanted(m->mnuEditCopy, enable);
    m->SetWanted(m->mnuWindow, enable);
    setButtons(m, {"Copy", "WinCascad", "WinHorizont", "WinVertikal", "WinClose"}, enable);
    // Without a printer the print commands stay off for the whole run.
    if (NoPrinter()) return;
    m->SetWanted(m->mnuFilePrintView, enable);
    m->SetWanted(m->mnuFilePrint, enable);
    setButtons(m, {"PrintView", "Print"}, enable);
}

void EnablePaste(bool enable) {
    frmMain* m = forms::existing<frmMain>();
    if (!m) return;
    m->SetWanted(m->mnuEditPaste, enable);
    setButtons(m, {"Paste"}, enable);
}

void EnableDiagramCommands(bool enable) {
    frmMain* m = forms::existing<frmMain>();
    if (!m) return;
    m->SetWanted(m->mnuDiagram, enable);
    setButtons(m, {"Vector", "Prirar", "Mode", "Value", "Scale", "FullScreen"}, enable);
}

void EnablePictureCommands(bool enable) {
    frmMain* m = forms::existing<frmMain>();
    if (!m) return;
    m->SetWanted(m->mnuFileOpen, enable);
    m->SetWanted(m->mnuEditCut, enable);
    // Paste belongs to this group too, which is why GroupsOfWindow leaves the paste group unset
    // for the picture window.
    m->SetWanted(m->mnuEditPaste, enable);
    setButtons(m, {"Open", "Cut", "Paste"}, enable);
}

void EnableFilterCommands(bool enable) {
    frmMain* m = forms::existing<frmMain>();
    if (!m) return;
    m->SetWanted(m->mnuFileFilter, enable);
    setButtons(m, {"Filter"}, enable);
}

void EnableDirectionCommands(bool enable) {
    frmMain* m = forms::existing<frmMain>();
    if (!m) return;
    m->SetWanted(m->mnuViewDirection, enable);
    m->SetWanted(m->mnuEditDirection, enable);
    setButtons(m, {"Direction"}, enable);
}

// The flag serves as the window's identity: its address is compared and its value is never read,
// so the answer is the same whether it is true or false. A flag not named here gives an empty set,
// and switching that does nothing.
ChildGroups GroupsOfWindow(const bool* openFlag) {
    ChildGroups g;
    if (!openFlag) return g;
    // These tables hold the addresses of the flags, so building them once is enough. A new child
    // window must be added to one of them, or get its own branch below, before its commands are
    // switched.
    static const bool* const withPaste[] = {&gTableVectorsLoaded, &gTableModeLoaded,
                                            &gTableGruzLoaded,    &gTableSpeedLoaded,
                                            &gTableLowFreqLoaded, &gTableHighFreqLoaded};
    static const bool* const plain[] = {&gTablePrirarLoaded, &gTablePrirarMaxLoaded,
                                        &gTableCorelationLoaded, &gViewLineLoaded,
                                        &gViewGraphikLoaded};
    const auto among = [openFlag](const auto& flags) {
        return std::find(std::begin(flags), std::end(flags), openFlag) != std::end(flags);
    };
    if (among(withPaste)) {
        g.child = g.paste = true;
    } else if (among(plain)) {
        g.child = true;
    } else if (openFlag == &gTableChuvLoaded) {
        g.child = g.filterOff = true;
    } else if (openFlag == &gDiagramLoaded) {
        g.child = g.diagram = true;
    } else if (openFlag == &gViewPictureLoaded) {
        g.child = g.picture = true;
    }
    return g;
}

// The filter is only ever turned off here. For gTableChuvLoaded, disabling switches off the filter
// and then the common commands, while enabling switches on the common commands alone and leaves
// the filter as it is.
void SwitchChildGroups(const ChildGroups& g, bool enable) {
    if (g.picture) EnablePictureCommands(enable);
    if (g.filterOff && !enable) EnableFilterCommands(false);
    if (g.child) EnableCommands(enable);
    if (g.paste) EnablePaste(enable);
    if (g.diagram) EnableDiagramCommands(enable);
}

void ShowEditDataChuv() { shell::Procedures().ShowEditDataChuv(); }

}  // namespace frame
