#pragma once

#include "forms/WindowRegistry.h"
#include "tables/TableWindow.h"

// The vibration velocities of the open job in the current direction, one value per point.
class frmTableSpeed : public forms::Form<frmTableSpeed, tables::PointTableWindow> {
    Q_OBJECT
public:
    frmTableSpeed();
};
