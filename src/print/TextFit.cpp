/*
 * Fits text into report boxes by measuring it on a canvas, first reducing the point size and then
 * narrowing the letters. Widths are measured in the canvas's current font, so FitFont sets it as
 * it goes, while the line-breaking functions expect it to be set already.
 */
#include "print/TextFit.h"

#include <algorithm>
#include <cmath>

#include "forms/TextLines.h"
#include "print/ReportCanvas.h"

namespace print {

namespace {

int linesHeld(const ReportFont& font, double height) {
    return std::max(1, static_cast<int>(height / LineHeight(font)));
}

// Wrapping breaks between words, so one long word can still exceed the width; hence the final
// check of each line.
bool fitsIn(const QString& text, const ReportFont& font, double width, double height, bool wrap,
            const ReportCanvas& canvas) {
    if (canvas.textWidth(text) <= width) return true;
    if (!wrap) return false;
    const int held = linesHeld(font, height);
    if (held < 2) return false;
    const QStringList lines = BreakBetweenWords(text, width, canvas);
    if (lines.size() > held) return false;
    return std::all_of(lines.begin(), lines.end(),
                       [&](const QString& l) { return canvas.textWidth(l) <= width; });
}

bool allFit(const QStringList& texts, const ReportFont& font, double width, double height,
            bool wrap, ReportCanvas& canvas) {
    canvas.setFont(font);
    return std::all_of(texts.begin(), texts.end(), [&](const QString& t) {
        return fitsIn(t, font, width, height, wrap, canvas);
    });
}

}  // namespace

// A point is 20 twips, so 10 points give 224, and a box 600 high holds two lines.
double LineHeight(const ReportFont& font) { return font.points * 20.0 * 1.12; }

QStringList BreakBetweenWords(const QString& text, double width, const ReportCanvas& canvas) {
    return forms::BreakText(text, width, [&](const QString& s) { return canvas.textWidth(s); });
}

QString Elide(const QString& text, double width, const ReportCanvas& canvas) {
    return forms::ElideText(text, width, [&](const QString& s) { return canvas.textWidth(s); });
}

ReportFont FitFont(const ReportFont& design, const QStringList& texts, double width, double height,
                   bool wrap, ReportCanvas& canvas) {
    if (width <= 0 || allFit(texts, design, width, height, wrap, canvas)) return design;
    ReportFont font = design;
    if (!wrap) {
        // A single line scales with its size: start near the size the widest text needs.
        double widest = 0;
        for (const QString& t : texts) widest = std::max(widest, canvas.textWidth(t));
        // Starts one step above the estimate, as the loop steps down before testing: 10 points,
        // width 1000 and widest 1300 give 7.75, so 7.5 is tried first.
        font.points = std::floor(design.points * width / widest * 4.0) / 4.0 + 0.25;
    }
    font.points = std::clamp(font.points, kMinPoints, design.points);
    while (font.points > kMinPoints) {
        font.points = std::max(kMinPoints, font.points - 0.25);
        if (allFit(texts, font, width, height, wrap, canvas)) return font;
    }
    // Letters are narrowed only once the smallest size has been reached.
    for (font.stretch = 95; font.stretch >= kMinStretch; font.stretch -= 5)
        if (allFit(texts, font, width, height, wrap, canvas)) return font;
    font.stretch = kMinStretch;
    // Returned even if the texts still do not fit; the canvas is left holding the same font.
    canvas.setFont(font);
    return font;
}

QStringList FitLines(const QString& text, const ReportFont& font, double width, double height,
                     bool wrap, const ReportCanvas& canvas) {
    return forms::WrapText(text, width, wrap ? linesHeld(font, height) : 1,
                           [&](const QString& s) { return canvas.textWidth(s); });
}

}  // namespace print
