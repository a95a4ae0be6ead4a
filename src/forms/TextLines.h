#pragma once

// How a text goes into a width on paper or a picture, measured by whatever draws it:
// broken between words (after a blank, a comma or a slash, as in "Qосп,т/час"), and
// only what still does not fit cut at the end with "…".

#include <QString>
#include <QStringList>
#include <functional>

namespace forms {

using TextMeasure = std::function<double(const QString&)>;

// The text cut at the end, with "…", to be no wider than `width`; "" when not even the
// "…" fits.
QString ElideText(const QString& text, double width, const TextMeasure& measure);

// The text in lines no wider than `width`, broken between words; a word wider than the
// width keeps a line of its own.
QStringList BreakText(const QString& text, double width, const TextMeasure& measure);

// At most `most` such lines: the last one takes what is left; every line is cut to the
// width where it must be.
QStringList WrapText(const QString& text, double width, int most, const TextMeasure& measure);

// True when some line of `lines`, made of `text`, was cut with "…".
bool WasCut(const QStringList& lines, const QString& text);

}  // namespace forms
