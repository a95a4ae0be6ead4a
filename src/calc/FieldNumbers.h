#pragma once

// Numbers read from fields the way the calculations read them.

#include <QVariant>
#include <optional>

#include "dao/Types.h"
#include "dao/Vb.h"

namespace calc {

// An empty (Null) or non-numeric field counts as 0, as the grids would have written it.
inline double numberOrZero(const QVariant& v) {
    if (dao::IsNull(v)) return 0.0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? d : 0.0;
}

// A whole number read from a field, rounded half to even; nothing for Null, text or
// a value out of the Long range.
inline std::optional<int> wholeNumber(const QVariant& v) {
    if (dao::IsNull(v)) return std::nullopt;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok) return std::nullopt;
    try {
        return vb::CLng(d);
    } catch (const vb::Overflow&) {
        return std::nullopt;
    }
}

}  // namespace calc
