#pragma once

#include "forms/WindowRegistry.h"
#include "shell/ChildWindow.h"
#include "tables/TableWindow.h"

// The high-frequency components of the open job in the current direction, one value per point.
class frmTableHighFreq : public forms::Form<frmTableHighFreq, tables::PointTableWindow>,
                         public shell::ChildWindow {
    Q_OBJECT
public:
    frmTableHighFreq();
    PasteTable PasteInto() const override { return PasteTable::HighFreq; }
};
