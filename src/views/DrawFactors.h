#pragma once

// The two factors every drawing of a view and of its page decorations applies to its
// layout constants: a position c becomes c × k × m pixels, a font size f points f × k.

#include "state/State.h"

namespace views {

// k: the preview's zoom while the preview is open and the drawing does not go
// straight to the printer; 1 otherwise.
inline double ZoomFactor() { return gViewPrintLoaded && !gPrintDirect ? gZoom / 100.0 : 1.0; }

// m: 6 while drawing straight onto the printer (six times the screen's pixels per
// inch), 1 otherwise.
inline int DeviceFactor() { return gPrintDirect ? 6 : 1; }

}  // namespace views
