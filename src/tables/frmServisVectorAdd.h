#pragma once

#include "forms/WindowRegistry.h"
#include "state/State.h"
#include "tables/VectorToolWindow.h"

// The sum of two vectors typed in by hand.
class frmServisVectorAdd : public forms::Form<frmServisVectorAdd, tables::VectorToolWindow> {
    Q_OBJECT
public:
    frmServisVectorAdd();

    QLabel* lblA;
    QLabel* lblF;
};
