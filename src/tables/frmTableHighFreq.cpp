/*
 * Only supplies the table's description; the inherited Form_Load does the rest.
 */
#include "tables/frmTableHighFreq.h"

frmTableHighFreq::frmTableHighFreq()
    : Form(&gTableHighFreqLoaded,
           Definition{state::kTableHighFreq}) {
    Form_Load();
}
