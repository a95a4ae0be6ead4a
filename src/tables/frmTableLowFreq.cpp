#include "tables/frmTableLowFreq.h"

frmTableLowFreq::frmTableLowFreq()
    : Form(&gTableLowFreqLoaded, Definition{state::kTableLowFreq, frame::InitOrder::TableLowFreq}) {
    Form_Load();
}
