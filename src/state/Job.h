#pragma once

// Opening a job: its recordsets, header and display configuration, and bringing
// every open window in step with it.

#include <functional>

namespace frame {

// Opens the eight job recordsets for gKey and gDirection.
void OpenJobTables();
// Reopens the five direction-dependent recordsets for gKey and gDirection.
void OpenDirectionTables();
// OpenJobTables, then the header and the display configuration of job gKey.
void LoadJob();
// Header and display configuration from rsConfig's current row.
void ReadJobHeader();
// Re-initialises every open window that shows job data, in the fixed order.
void InitWindows();
// After one vectors row was written: re-query and refresh what depends on vectors.
void RefreshVectorViews();

// The fixed places of the windows in InitWindows and RefreshVectorViews. A window
// puts its hook in when it loads and takes it out when it unloads, so a closed
// window is never touched.
enum class InitOrder {
    TableVectors = 1, Diagram, ViewLine, TableSpeed, TableLowFreq, TableHighFreq, TableMode,
    TableGruz, TablePrirar, TableChuv, ViewVector, ViewMode, ViewPicture, TableCorelation,
    TablePrirarMax, ViewGraphik
};
enum class RefreshOrder { Diagram = 1, ViewLine, Prirar, Chuv, ViewMode, Corelation };

void SetInitHook(InitOrder order, bool* openFlag, std::function<void()> hook);
void ClearInitHook(InitOrder order);
void SetRefreshHook(RefreshOrder order, bool* openFlag, std::function<void()> hook);
void ClearRefreshHook(RefreshOrder order);
// Runs the one refresh of that window, when it is open (the regimes and point
// tables recompute only some of the dependants after their own writes).
void RunRefreshHook(RefreshOrder order);
// Runs the one re-initialisation of that window, when it is open (the regimes list
// re-initialises the vectors table after a change of the runs shown).
void RunInitHook(InitOrder order);

}  // namespace frame
