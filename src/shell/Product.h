#pragma once

// The program's name and its maker's line, as every window shows them.

#include <QString>

#include "Maker.h"

namespace shell {

inline const QString kProductName = QStringLiteral("Корванта");
// The maker's organisation line, one value of the build for the splash window, the
// About box, the printed reports and the exported documents.
inline const QString kMakerName = QString::fromUtf8(korvanta::kMakerOrganisation);

}  // namespace shell
