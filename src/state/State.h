#pragma once

// The process-wide program state: the open database and its recordsets, the open
// job and direction, the job's header and display configuration, the settings
// values, the tables built once at start-up and the window-open flags. One UI
// thread reads and writes them; nothing here holds a widget.
// Arrays keep the index ranges the program uses: points 1..8 (index 0 unused),
// limit circles 0..4, directions 1..6, regime parameters 1..26, degrees 0..359.

#include <QDateTime>
#include <QString>
#include <array>
#include <memory>

#include "dao/Database.h"
#include "dao/Recordset.h"

using RecordsetPtr = std::unique_ptr<dao::Recordset>;

// --- Open database (start-up owns them) --------------------------------------
extern QString gDBPath;
extern std::shared_ptr<dao::Database> gDB;

// --- Global recordsets ------------------------------------------------------
// Whole tables, opened at start-up:
extern RecordsetPtr rsMen, rsStancia, rsAgregat, rsType, rsBearning;
extern RecordsetPtr rsPrirar, rsZakaz, rsVersion, rsCorelation, rsPrirarMax;
// The open job (rsConfig: the last job's row, if any, until a job opens, then the job's row):
extern RecordsetPtr rsConfig;
extern RecordsetPtr rsVectors, rsSpeed, rsLowFreq, rsHighFreq, rsChuv;  // job and direction
extern RecordsetPtr rsMode, rsGruz;                                      // job, all directions
// Scratch: set just before use; nothing in it survives from one command to the next.
extern RecordsetPtr rsTemp;

// --- Open job ----------------------------------------------------------------
extern int gKey;       // 0 = no job open (and while the balancing forecast runs)
extern int gSavedKey;  // the job's key while the forecast holds gKey at 0
extern int gDirection; // 1..6; 0 until the main window has loaded
extern QDateTime gDate;
extern QString gRemark, gMenName, gStanciaName, gAgregatName, gTypeName;

// True while the balancing forecast holds gKey at 0.
bool ForecastRunning();
// The key of the job the user has open, also while the forecast runs.
int OpenJobKey();

// --- Display configuration of the open job --------------------------------------
extern std::array<QString, 9> gPointName;
extern std::array<int, 9> gPointColor, gPointStyle, gPointWidth;
extern std::array<bool, 9> gPointOn;
extern int gPointOnCount;
extern std::array<bool, 9> gPointDrawn;
extern std::array<QString, 5> gScaleName;
extern std::array<int, 5> gScaleColor, gScaleWidth, gScaleStyle;
extern std::array<float, 5> gScaleValue;
extern std::array<bool, 5> gScaleView;

// --- Vector diagram and print state ---------------------------------------------
extern bool gViewV, gViewA, gViewP, gViewM;
extern bool gAutoScale;
extern double gPxPerUnit;
extern int gSpicaN, gSpicaF, gSpicaD;
extern int gMasMode;
extern double gMasValue;
extern int gZoom;
extern bool gPrintDirect;

// --- Settings values ----------------------------------------------------------
extern bool gAutoN;
extern bool gSafeForm, gSafeTable;
extern bool gPrnVector, gPrnScale, gPrnMode, gPrnMas, gPrnSpica;
extern float gKK, gVarAo, gVarFo, gVarLF, gVarHF, gVarSp;
extern int gColorBackTopR, gColorBackTopG, gColorBackTopB;
extern int gColorBackBottomR, gColorBackBottomG, gColorBackBottomB;
extern int gLastOpenWorkKey;
extern int gColorDepth;

// --- Job-list filters -----------------------------------------------------------
extern QString gFilterStancia, gFilterAgregat, gFilterType, gFilterMen;

// --- Choices made in the View menu ------------------------------------------------
// The menus set them and the windows and calculations read them. While no main window
// is open they hold the menus' first choices.
// The increments table's variant (the first item checked; None when none is).
enum class PrirarChoice { None, Small, Large, Zakaz };
extern PrirarChoice gPrirarChoice;
// The correlation table's kind 0…4 (the first item checked; -1 when none is).
extern int gCorelationKind;
// The sensitivity table's main view ("Основная"); false for the extended one.
extern bool gChuvMainView;
// Puts the three back to the menus' first choices.
void ResetMenuChoices();

// --- Hand-over between a window and the dialog it opens ------------------------------
extern QString gSource, gSourceCaption;
extern bool gChuvEdit;
extern int gLineColor, gLineStyle, gLineWidth;

// --- Results of the vector primitive ----------------------------------------------
extern float gPolarA;
extern int gPolarF;

// --- Tables built once at start-up ----------------------------------------------
extern std::array<float, 360> gSinT, gCosT;
extern std::array<QString, 7> gDirectionName;
extern std::array<int, 12> gScaleSteps;
extern std::array<QString, 27> gParamName, gParamShortName;

// --- Window-open flags -------------------------------------------------------------
extern bool gMainLoaded, gStartLoaded;
extern bool gTableVectorsLoaded, gTableModeLoaded, gTableGruzLoaded, gTablePrirarLoaded;
extern bool gTableChuvLoaded, gTableSpeedLoaded, gTableLowFreqLoaded, gTableHighFreqLoaded;
extern bool gTableCorelationLoaded, gTablePrirarMaxLoaded;
extern bool gDiagramLoaded, gViewLineLoaded, gViewGraphikLoaded, gViewPictureLoaded;
extern bool gViewVectorLoaded, gViewModeLoaded, gViewGruzLoaded, gViewPrintLoaded;
extern bool gServisVectorAddLoaded, gServisVectorMinusLoaded, gServisVectorSubLoaded;
extern bool gServisTranslationLoaded, gExportLoaded, gHelpLoaded;

// Puts every variable back to its value before start-up (used between runs in tests).
void ResetProgramState();
