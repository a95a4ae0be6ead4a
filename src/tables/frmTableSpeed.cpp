#include "tables/frmTableSpeed.h"

frmTableSpeed::frmTableSpeed()
    : Form(&gTableSpeedLoaded, Definition{state::kTableSpeed, frame::InitOrder::TableSpeed}) {
    Form_Load();
}
