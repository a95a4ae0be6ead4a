#pragma once

#include "forms/WindowRegistry.h"
#include "state/State.h"
#include "tables/VectorToolWindow.h"

// One vector split into components along two given directions; the amplitudes are
// signed (negative: against the direction).
class frmServisVectorSub : public forms::Form<frmServisVectorSub, tables::VectorToolWindow> {
    Q_OBJECT
public:
    frmServisVectorSub();

    QLabel* lblA1;
    QLabel* lblA2;
};
