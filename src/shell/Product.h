#pragma once

// The program's name and its maker's line, as every window shows them.

#include <QString>

#include "Maker.h"

namespace shell {

inline const QString kProductName = QStringLiteral("Корванта");
// The maker's line on the splash window, the About box and the printed reports: a
// value of the build.
inline const QString kMakerName = QString::fromUtf8(korvanta::kMakerLaboratory);

}  // namespace shell
