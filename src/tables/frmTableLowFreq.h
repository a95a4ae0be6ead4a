#pragma once

#include "forms/WindowRegistry.h"
#include "tables/TableWindow.h"

// The low-frequency components of the open job in the current direction, one value per point.
class frmTableLowFreq : public forms::Form<frmTableLowFreq, tables::PointTableWindow> {
    Q_OBJECT
public:
    frmTableLowFreq();
};
