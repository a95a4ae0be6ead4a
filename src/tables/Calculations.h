#pragma once

// The calculations as the windows run them: on the open job and direction, with
// the variant checked in the main window's View menu, and followed by a refresh of
// the window that shows the result, when it is open.

#include "calc/Increments.h"

namespace tables {

// The increments variant checked in the View menu ("Основная", "Расширенная",
// "Выборочная", tested in that order; gPrirarChoice); Основная without a main window.
calc::PrirarVariant CheckedPrirarVariant();

// Rebuilds Prirar for the checked variant and refreshes the increments window.
void AccountPrirar();
// Rebuilds the open job's computed sensitivity rows of the current direction and
// refreshes the sensitivity window.
void AccountChuv();

// Rebuilds PrirarMax for the shown points (and Prirar for the checked variant) and
// refreshes both windows.
void AccountPrirarMax();

// The correlation kind checked in the View menu (0…4; gCorelationKind), -1 for none;
// 0 without a main window.
int CheckedCorelationKind();
// Rebuilds Corelation for the checked kind, says so when the tables differ in size,
// and refreshes the correlation window.
void AccountCorelation();

}  // namespace tables
