/*
 * Gives the report tests a canvas that stores drawing calls in lists instead of painting, a ready
 * context to build designs from, and helpers for expected column positions and PDF text. A test
 * renders a page into the canvas, then examines the stored texts and frames. Measuring and
 * recording both rely on the font set last, so setFont has to come before either.
 */
#pragma once

// A canvas that records what a report page draws, and the usual contexts.

#include <QFontMetricsF>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <vector>

#include "print/ReportCanvas.h"
#include "print/ReportFrame.h"

struct DrawnText {
    double x, y;
    QString text;
    print::ReportFont font;
};

class RecordingCanvas : public print::ReportCanvas {
public:
    // Rebuilds the metrics with the font, so textWidth measures with the same font that text()
    // stores beside each string.
    void setFont(const print::ReportFont& f) override {
        font_ = f;
        metrics_ = QFontMetricsF(print::twipsFont(f));
    }
    double textWidth(const QString& t) const override { return metrics_.horizontalAdvance(t); }
    void fillRect(const QRect& r, const QColor&) override { fills.push_back(r); }
    void frameRect(const QRect& r) override { frames.push_back(r); }
    void text(double x, double y, const QString& t, const QColor&) override {
        texts.push_back({x, y, t, font_});
    }

    QStringList allTexts() const {
        QStringList out;
        for (const DrawnText& t : texts) out << t.text;
        return out;
    }
    // Matches the whole string and returns the first hit in drawing order. The pointer leads into
    // texts, so further drawing can invalidate it.
    const DrawnText* find(const QString& t) const {
        for (const DrawnText& d : texts)
            if (d.text == t) return &d;
        return nullptr;
    }

    std::vector<DrawnText> texts;
    std::vector<QRect> frames, fills;

private:
    print::ReportFont font_;
    QFontMetricsF metrics_{QFont()};
};

// Eight named points, all shown, portrait.
inline print::ReportContext pointContext(unsigned shownMask = 0xFF, int orientation = 1) {
    print::ReportContext c;
    c.remark = QStringLiteral("Балансировка после ремонта");
    c.directionName = QStringLiteral("Вертикальное");
    c.orientation = orientation;
    c.versionMajor = 1;
    c.versionMinor = 2;
    c.versionRevision = 235;
    for (int i = 1; i <= 8; ++i) {
        // Bit i-1 stands for point i: 0xF7 has bit 3 clear, so point 4 is off and the count grows
        // by 7.
        c.pointOn[i] = (shownMask >> (i - 1)) & 1u;
        c.pointName[i] = QStringLiteral("П%1").arg(i);
        c.pointOnCount += c.pointOn[i] ? 1 : 0;
    }
    return c;
}

// `count` column starts from `first`, `step` apart.
inline std::vector<int> every(int first, int step, int count) {
    std::vector<int> v;
    for (int i = 0; i < count; ++i) v.push_back(first + i * step);
    return v;
}

// The text of a PDF by pdftotext; empty when the tool is missing.
inline QString pdfText(const QString& pdf) {
    const QString exe = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (exe.isEmpty()) return {};
    QProcess p;
    // The final "-" sends the text to standard output, where QProcess buffers it until it is read
    // below.
    p.start(exe, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}
