/*
 * Fits text into a width that is known only through the caller's measuring function. In WrapText()
 * a text that fits passes unchanged; otherwise BreakText() splits it at the breaks pieces() finds,
 * surplus lines are joined into the last one, and ElideText() cuts what is still too wide. Nothing
 * is kept between calls.
 */
#include "forms/TextLines.h"

#include <algorithm>

namespace forms {

namespace {

const QChar kEllipsis(0x2026);

// Pieces a text may break after.
QStringList pieces(const QString& text) {
    QStringList out;
    QString piece;
    for (const QChar c : text) {
        piece += c;
        if (c == u' ' || c == u',' || c == u'/') {
            out << piece;
            piece.clear();
        }
    }
    if (!piece.isEmpty()) out << piece;
    return out;
}

}  // namespace

QString ElideText(const QString& text, double width, const TextMeasure& measure) {
    if (measure(text) <= width) return text;
    // The longest beginning that still fits with the ellipsis after it.
    qsizetype lo = 0, hi = text.size();
    while (lo < hi) {
        // mid rounds up so that lo = mid moves on: with lo 3 and hi 4 it is 4, while rounding down
        // would give 3 again and never end.
        const qsizetype mid = (lo + hi + 1) / 2;
        if (measure(text.left(mid).trimmed() + kEllipsis) <= width)
            lo = mid;
        else
            hi = mid - 1;
    }
    if (lo == 0) return measure(QString(kEllipsis)) <= width ? QString(kEllipsis) : QString();
    return text.left(lo).trimmed() + kEllipsis;
}

QStringList BreakText(const QString& text, double width, const TextMeasure& measure) {
    QStringList lines;
    QString line;
    for (const QString& piece : pieces(text)) {
        const QString joined = line + piece;
        // An empty line takes a piece of whatever width, so an overlong word stays whole here.
        // Blanks at the ends do not count in the measure.
        if (line.isEmpty() || measure(joined.trimmed()) <= width) {
            line = joined;
            continue;
        }
        if (!line.trimmed().isEmpty()) lines << line.trimmed();
        line = piece;
    }
    if (!line.trimmed().isEmpty()) lines << line.trimmed();
    return lines;
}

QStringList WrapText(const QString& text, double width, int most, const TextMeasure& measure) {
    if (measure(text) <= width) return {text};
    if (most <= 1) return {ElideText(text, width, measure)};
    QStringList lines = BreakText(text, width, measure);
    if (lines.size() > most) {
        // The last line held takes the rest of the text.
        const QStringList rest = lines.mid(most - 1);
        lines = lines.mid(0, most - 1);
        lines << rest.join(u' ');
    }
    // A text of blanks alone breaks into no lines; the caller still gets one.
    if (lines.isEmpty()) lines << QString();
    for (QString& l : lines) l = ElideText(l, width, measure);
    return lines;
}

bool WasCut(const QStringList& lines, const QString& text) {
    return !text.contains(kEllipsis) &&
           std::any_of(lines.begin(), lines.end(),
                       [](const QString& l) { return l.endsWith(kEllipsis); });
}

}  // namespace forms
