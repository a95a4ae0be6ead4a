#include "tables/frmTableHighFreq.h"

frmTableHighFreq::frmTableHighFreq()
    : Form(&gTableHighFreqLoaded,
           Definition{state::kTableHighFreq, frame::InitOrder::TableHighFreq}) {
    Form_Load();
}
