/*
 * Defines the storage for the program-wide variables and can bring them back to their start
 * values. The recordsets hang on the open database, so the reset releases them before it closes
 * the connection. The key functions combine gKey, gSavedKey and the flag of the weights window to
 * tell a paused job from no job at all. A variable added here needs its own entry in
 * ResetProgramState, because nothing there finds it by itself.
 */
#include "state/State.h"

#include "state/TableDescriptions.h"

QString gDBPath;
std::shared_ptr<dao::Database> gDB;

// Each pointer is the sole owner of its recordset: assigning a new one destroys the old, and
// references into the old one then dangle. Code that must survive a reopening should hold the
// address of the pointer, as the table descriptions do.
RecordsetPtr rsMen, rsStancia, rsAgregat, rsType, rsBearning;
RecordsetPtr rsPrirar, rsZakaz, rsVersion, rsCorelation, rsPrirarMax;
RecordsetPtr rsConfig;
RecordsetPtr rsVectors, rsSpeed, rsLowFreq, rsHighFreq, rsChuv;
RecordsetPtr rsMode, rsGruz;
RecordsetPtr rsTemp;

int gKey = 0;
int gSavedKey = 0;
int gDirection = 0;
QDateTime gDate;
QString gRemark, gMenName, gStanciaName, gAgregatName, gTypeName;

// A zero gKey alone is ambiguous, since it also means that no job is open. The loaded weights
// window tells the two apart, so gKey has to be restored before that flag falls, or the job would
// seem closed.
bool ForecastRunning() { return gKey == 0 && gViewGruzLoaded; }

// With gKey 0, gSavedKey 7 and the weights window loaded the result is 7; with the window closed
// it is 0, whatever gSavedKey still holds. Outside the forecast gSavedKey is ignored.
int OpenJobKey() { return ForecastRunning() ? gSavedKey : gKey; }

std::array<QString, 9> gPointName;
std::array<int, 9> gPointColor{}, gPointStyle{}, gPointWidth{};
std::array<bool, 9> gPointOn{};
int gPointOnCount = 0;
std::array<bool, 9> gPointDrawn{};
std::array<QString, 5> gScaleName;
std::array<int, 5> gScaleColor{}, gScaleWidth{}, gScaleStyle{};
std::array<float, 5> gScaleValue{};
std::array<bool, 5> gScaleView{};

bool gViewV = false, gViewA = false, gViewP = false, gViewM = false;
bool gAutoScale = false;
double gPxPerUnit = 0;
int gSpicaN = 0, gSpicaF = 0, gSpicaD = 0;
int gMasMode = 0;
double gMasValue = 0;
int gZoom = 0;
bool gPrintDirect = false;

bool gAutoN = false;
bool gSafeForm = false, gSafeTable = false;
bool gPrnVector = false, gPrnScale = false, gPrnMode = false, gPrnMas = false, gPrnSpica = false;
float gKK = 0, gVarAo = 0, gVarFo = 0, gVarLF = 0, gVarHF = 0, gVarSp = 0;
int gColorBackTopR = 0, gColorBackTopG = 0, gColorBackTopB = 0;
int gColorBackBottomR = 0, gColorBackBottomG = 0, gColorBackBottomB = 0;
int gLastOpenWorkKey = 0;
int gColorDepth = 0;

QString gFilterStancia, gFilterAgregat, gFilterType, gFilterMen;

QString gSource, gSourceCaption;
bool gChuvEdit = false;
// These three start values are repeated in ResetMenuChoices; change both together, or a reset
// state would differ from a fresh start.
PrirarChoice gPrirarChoice = PrirarChoice::Small;
int gCorelationKind = 0;
bool gChuvMainView = true;

void ResetMenuChoices() {
    // Small is not the zero value of the enumeration: None is, and it stands for no item checked.
    gPrirarChoice = PrirarChoice::Small;
    gCorelationKind = 0;
    gChuvMainView = true;
}
int gLineColor = 0, gLineStyle = 0, gLineWidth = 0;

float gPolarA = 0;
int gPolarF = 0;

// Zero until start-up fills them, so a lookup made earlier gives 0 even for the cosine of 0
// degrees.
std::array<float, 360> gSinT{}, gCosT{};
std::array<QString, 7> gDirectionName;
std::array<int, 12> gScaleSteps{};
std::array<QString, 27> gParamName, gParamShortName;

bool gMainLoaded = false, gStartLoaded = false;
bool gTableVectorsLoaded = false, gTableModeLoaded = false, gTableGruzLoaded = false,
     gTablePrirarLoaded = false;
bool gTableChuvLoaded = false, gTableSpeedLoaded = false, gTableLowFreqLoaded = false,
     gTableHighFreqLoaded = false;
bool gTableCorelationLoaded = false, gTablePrirarMaxLoaded = false;
bool gDiagramLoaded = false, gViewLineLoaded = false, gViewGraphikLoaded = false,
     gViewPictureLoaded = false;
bool gViewVectorLoaded = false, gViewModeLoaded = false, gViewGruzLoaded = false,
     gViewPrintLoaded = false;
bool gServisVectorAddLoaded = false, gServisVectorMinusLoaded = false,
     gServisVectorSubLoaded = false;
bool gServisTranslationLoaded = false, gExportLoaded = false, gHelpLoaded = false;

void ResetProgramState() {
    // The loop takes addresses because the pointers cannot be copied into the list. Recordsets go
    // first, so that none is left open on a database that is being closed.
    for (RecordsetPtr* r : {&rsMen, &rsStancia, &rsAgregat, &rsType, &rsBearning, &rsPrirar, &rsZakaz,
                            &rsVersion, &rsCorelation, &rsPrirarMax, &rsConfig, &rsVectors, &rsSpeed,
                            &rsLowFreq, &rsHighFreq, &rsChuv, &rsMode, &rsGruz, &rsTemp})
        r->reset();
    // Dropping gDB would not close the database while another shared pointer holds it, hence the
    // explicit Close. The check lets the reset run before any database was opened, or twice in a
    // row.
    if (gDB) gDB->Close();
    gDB.reset();
    gDBPath.clear();
    gKey = gSavedKey = gDirection = 0;
    gDate = QDateTime();
    gRemark.clear();
    gMenName.clear();
    gStanciaName.clear();
    gAgregatName.clear();
    gTypeName.clear();
    gPointName.fill(QString());
    gPointColor.fill(0);
    gPointStyle.fill(0);
    gPointWidth.fill(0);
    gPointOn.fill(false);
    gPointOnCount = 0;
    gPointDrawn.fill(false);
    gScaleName.fill(QString());
    gScaleColor.fill(0);
    gScaleWidth.fill(0);
    gScaleStyle.fill(0);
    gScaleValue.fill(0);
    gScaleView.fill(false);
    gViewV = gViewA = gViewP = gViewM = false;
    gAutoScale = false;
    gPxPerUnit = 0;
    gSpicaN = gSpicaF = gSpicaD = 0;
    gMasMode = 0;
    gMasValue = 0;
    gZoom = 0;
    gPrintDirect = false;
    // This variable is defined beside the table descriptions, not here, but belongs to the same
    // state.
    gPrinted = {};
    gAutoN = gSafeForm = gSafeTable = false;
    gPrnVector = gPrnScale = gPrnMode = gPrnMas = gPrnSpica = false;
    gKK = gVarAo = gVarFo = gVarLF = gVarHF = gVarSp = 0;
    gColorBackTopR = gColorBackTopG = gColorBackTopB = 0;
    gColorBackBottomR = gColorBackBottomG = gColorBackBottomB = 0;
    gLastOpenWorkKey = 0;
    gColorDepth = 0;
    gFilterStancia.clear();
    gFilterAgregat.clear();
    gFilterType.clear();
    gFilterMen.clear();
    gSource.clear();
    gSourceCaption.clear();
    gChuvEdit = false;
    // Zeroing will not do here: it would mean no increments variant and the extended sensitivity
    // view.
    ResetMenuChoices();
    gLineColor = gLineStyle = gLineWidth = 0;
    gPolarA = 0;
    gPolarF = 0;
    gSinT.fill(0);
    gCosT.fill(0);
    gDirectionName.fill(QString());
    gScaleSteps.fill(0);
    gParamName.fill(QString());
    gParamShortName.fill(QString());
    // Addresses again, so that the flags themselves are cleared and not copies. These are plain
    // flags: clearing them closes no window.
    for (bool* f : {&gMainLoaded, &gStartLoaded, &gTableVectorsLoaded, &gTableModeLoaded, &gTableGruzLoaded,
                    &gTablePrirarLoaded, &gTableChuvLoaded, &gTableSpeedLoaded, &gTableLowFreqLoaded,
                    &gTableHighFreqLoaded, &gTableCorelationLoaded, &gTablePrirarMaxLoaded, &gDiagramLoaded,
                    &gViewLineLoaded, &gViewGraphikLoaded, &gViewPictureLoaded, &gViewVectorLoaded,
                    &gViewModeLoaded, &gViewGruzLoaded, &gViewPrintLoaded, &gServisVectorAddLoaded,
                    &gServisVectorMinusLoaded, &gServisVectorSubLoaded, &gServisTranslationLoaded,
                    &gExportLoaded, &gHelpLoaded})
        *f = false;
}
