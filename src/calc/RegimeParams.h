#pragma once

// Names of the 26 operating-regime parameters (fields Param1…Param26 of Mode):
// a long name with its unit for the correlation rows and a short caption with
// its unit for the regimes table columns. Fixed texts, never stored or edited.

#include <QString>
#include <span>

namespace calc {

inline constexpr int kParamCount = 26;

// i = 1…26; an empty string outside that range.
QString paramName(int i);
QString paramShortName(int i);

// Fills elements 1…26 of both arrays (element 0 is left alone, so that index i
// names field Param<i>).
void InitParamNames(std::span<QString, kParamCount + 1> names,
                    std::span<QString, kParamCount + 1> shortNames);

}  // namespace calc
