#pragma once

// The bearing catalogue's sums without its window: a defect frequency in hertz from
// a relative frequency and the shaft speed, and the speed in revolutions per minute
// and in hertz kept in step. Texts are read and written in the Russian locale.

#include <QString>
#include <optional>

namespace calc {

// relative × hertz in the "Standard" format (two decimals, grouped); nullopt when
// either text is no number.
std::optional<QString> DefectFrequencyText(const QString& relative, const QString& hertz);

// The other speed box's text (up to 15 significant digits); nullopt when the text
// is no number.
std::optional<QString> HertzFromRevolutions(const QString& revolutionsPerMinute);
std::optional<QString> RevolutionsFromHertz(const QString& hertz);

}  // namespace calc
