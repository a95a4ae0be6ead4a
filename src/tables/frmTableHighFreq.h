#pragma once

#include "forms/WindowRegistry.h"
#include "tables/TableWindow.h"

// The high-frequency components of the open job in the current direction, one value per point.
class frmTableHighFreq : public forms::Form<frmTableHighFreq, tables::PointTableWindow> {
    Q_OBJECT
public:
    frmTableHighFreq();
};
