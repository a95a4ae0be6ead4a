#pragma once

// A banded report as data: five bands of labels, text boxes and rectangles, each
// addressed by name, with every length in twips. A report is built from its design,
// then its layout step adapts lefts, widths, captions and visibility to the open job
// before the first page is produced.

#include <QColor>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

#include "dao/Types.h"

namespace print {

// Room between two labels set side by side, in twips.
inline constexpr double kPackGap = 120.0;

enum class ControlKind { Label, TextBox, Shape };
enum class Align { Left, Right, Center };

// The four data formats of the text boxes, read in the Russian locale.
enum class DataFormat {
    General,       // the value as stored
    Grouped2,      // "# ##0,00"
    Fixed2,        // "0,00"
    GroupedWhole,  // "# ##0"
};

struct ReportFont {
    QString family = QStringLiteral("Arial");
    double points = 8.25;
    bool bold = false;
    bool italic = false;
    int stretch = 100;  // percent of the face's normal width

    bool operator==(const ReportFont&) const = default;
};

// The report font: every control that names no font of its own.
inline ReportFont reportFont() { return {}; }
inline ReportFont captionFont() { return {QStringLiteral("Arial"), 9.75, true, false}; }

struct ReportControl {
    QString name;
    ControlKind kind = ControlKind::Label;
    int left = 0, top = 0, width = 0, height = 0;  // left from the margin, top from the band
    bool visible = true;
    QString caption;    // labels; may hold %D %T %p %P
    QString dataField;  // text boxes
    Align align = Align::Left;
    DataFormat format = DataFormat::General;
    ReportFont font;
    QColor fore = Qt::black;
    QColor back;  // invalid: transparent

    int right() const { return left + width; }
};

struct ReportBand {
    QString name;
    int height = 0;
    std::vector<ReportControl> controls;
};

struct ReportDesign {
    QString name;
    int margin = 500;  // on every side, from the paper's edge
    ReportBand reportHeader{QStringLiteral("Section4"), 0, {}};
    ReportBand pageHeader{QStringLiteral("Section2"), 0, {}};
    ReportBand detail{QStringLiteral("Section1"), 0, {}};
    ReportBand pageFooter{QStringLiteral("Section3"), 0, {}};
    ReportBand reportFooter{QStringLiteral("Section5"), 0, {}};
    // Labels of the report header set side by side, as wide as their texts, ending at
    // the table's right edge (the printing time and date).
    QStringList packRight;

    // The control of that name in any band; raises std::out_of_range when absent, since
    // a layout step that names a control the design lacks is a fault of the program.
    ReportControl& control(const QString& name);
    const ReportControl& control(const QString& name) const;
    bool hasControl(const QString& name) const;
};

// Builders of design controls.
ReportControl label(const QString& name, const QString& caption, int left, int top, int width,
                    int height, Align align = Align::Left, ReportFont font = reportFont());
ReportControl textBox(const QString& name, const QString& field, int left, int top, int width,
                      int height, Align align, DataFormat format = DataFormat::General);
ReportControl shape(const QString& name, int left, int top, int width, int height);

// The text of a field's value in a data format. Null gives ""; a Single is first taken
// at its own seven digits, as it was stored, so 0.545 stored as Single prints 0,55.
QString FormatValue(const QVariant& value, dao::FieldType type, DataFormat format);

// Replaces the caption codes: %D the date in the long form, %T the time, %p this page,
// %P the number of pages.
QString ExpandCaption(const QString& caption, int page, int pages, const QDateTime& now);

// Rounds to a whole twip, halves to the even neighbour.
int RoundTwips(double twips);

}  // namespace print
