/*
 * Differs from its base only in the table description it supplies.
 */
#include "tables/frmTableSpeed.h"

frmTableSpeed::frmTableSpeed()
    : Form(&gTableSpeedLoaded, Definition{state::kTableSpeed}) {
    Form_Load();
}
