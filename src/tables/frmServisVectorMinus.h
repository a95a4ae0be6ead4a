#pragma once

#include "forms/WindowRegistry.h"
#include "state/State.h"
#include "tables/VectorToolWindow.h"

// The difference B − A of two vectors typed in by hand.
class frmServisVectorMinus : public forms::Form<frmServisVectorMinus, tables::VectorToolWindow> {
    Q_OBJECT
public:
    frmServisVectorMinus();

    QLabel* lblA;
    QLabel* lblF;
};
