#pragma once

// How a text goes into a box on paper, the one rule for every report text box and
// every page decoration: the designs' boxes were drawn for narrower fonts than this
// platform's, so a text that is too wide first gets a smaller size (never under
// 6 pt), then a narrower set of the same face, and only then is cut at the box's edge
// with "…". A box high enough for several lines takes them first, broken between
// words, never inside one.

#include <QString>
#include <QStringList>

#include "print/ReportDesign.h"

namespace print {

class ReportCanvas;

// Below this a printed text stops being read as what it is.
inline constexpr double kMinPoints = 6.0;
// The narrowest set of a face before a text is cut, in percent of its normal width.
inline constexpr int kMinStretch = 75;
// Room kept between a text and the outline of its cell, in twips.
inline constexpr double kCellPadding = 15.0;

// The height of one line of text in a font, in twips.
double LineHeight(const ReportFont& font);

// The text broken into lines no wider than `width`, between words: after a blank, a
// comma or a slash ("Qосп,т/час"). A word wider than the width keeps a line of its own.
QStringList BreakBetweenWords(const QString& text, double width, const ReportCanvas& canvas);

// The text cut at the end, with "…", to be no wider than `width` in the canvas's font.
QString Elide(const QString& text, double width, const ReportCanvas& canvas);

// The font for a whole column of texts in boxes of one size: the largest not larger
// than `design` in which every text fits (on as many lines as the height holds when
// `wrap`), shrunk down to kMinPoints and then narrowed down to kMinStretch. Leaves the
// canvas in the result.
ReportFont FitFont(const ReportFont& design, const QStringList& texts, double width, double height,
                   bool wrap, ReportCanvas& canvas);

// The lines of one text in `font`, the canvas's current one: one line, or when `wrap` as many
// as the height holds, broken between words; what still does not fit is cut with "…".
QStringList FitLines(const QString& text, const ReportFont& font, double width, double height,
                     bool wrap, const ReportCanvas& canvas);

}  // namespace print
