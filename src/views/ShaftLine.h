#pragma once

// The shaft line of the open job: the deflection of the shaft along its length, from
// the vectors of the first shown run at the bearings and the bearing spacing of the
// job's unit type, projected onto a plane turned by the projection angle.
//
// DrawShaftLine draws on any surface (the shaft-line window's picture, the preview
// sheet, the printer), sized by the printing state as the vector diagram is
// (ZoomFactor k, and 6 × for markers and a 1000-pixel margin while gPrintDirect). It
// reports instead of telling the user: the window says "Нет данных геометрии
// подшипников" itself, once.

#include <QByteArray>

namespace forms {
class Surface;
}

namespace views {

enum class ShaftLineResult {
    Drawn,
    NoGeometry,  // the job's unit type row does not exist: the target is only cleared
    Nothing      // no spacing, no shown bearing after the first, or no shown run
};

ShaftLineResult DrawShaftLine(forms::Surface& Target, int theta);

// What the drawing takes from the open job: the unit type's geometry, the first shown
// run with its regime, the points shown with their names, and the grid step of the
// largest amplitude over all shown runs. Equal sources, equal drawings on a target of
// the same size and projection.
QByteArray ShaftLineSource();

// The grid step for the largest amplitude: the first of 1, 2, 5, 10 … 5000 (and on in
// the same series) with max < 5 × step.
double GridStep(double max);

// The coupling check's verdict: green below 0.03 of the span, red from there on.
inline constexpr double kCouplingLimit = 0.03;

}  // namespace views
