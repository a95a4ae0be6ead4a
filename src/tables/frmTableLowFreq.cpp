/*
 * Passes its table description to the base, then loads through the inherited Form_Load.
 */
#include "tables/frmTableLowFreq.h"

frmTableLowFreq::frmTableLowFreq()
    : Form(&gTableLowFreqLoaded, Definition{state::kTableLowFreq}) {
    Form_Load();
}
