/*
 * Finds a design's controls by name, builds new ones from a position and a few properties, and
 * turns field values and caption codes into the text a page shows. A lookup walks the bands'
 * control lists anew on every call, so nothing has to be kept in step when a control is added.
 * Value formatting takes a field type and a data format and falls back to the type's plain text
 * where a number format cannot apply. Caption codes are expanded separately, with the page numbers
 * and time the caller passes in.
 */
#include "print/ReportDesign.h"

#include <stdexcept>

#include "dao/Vb.h"

namespace print {

namespace {

// One template serves the const and the mutable lookup. Names compare case-sensitively, and the
// first match in band order wins, so a name used twice hides the later control. The pointer leads
// into the band's vector: adding a control to that band may invalidate it, and with it a reference
// taken from control().
template <class Design, class Control>
Control* findControl(Design& d, const QString& name) {
    for (auto* band : {&d.reportHeader, &d.pageHeader, &d.detail, &d.pageFooter, &d.reportFooter})
        for (auto& c : band->controls)
            if (c.name == name) return &c;
    return nullptr;
}

// The stored value as a number the way the old runtime held it: a Single by its own
// seven digits, so that formatting rounds what was typed, not the binary neighbour.
double storedNumber(const QVariant& value, dao::FieldType type) {
    const double v = value.toDouble();
    if (type != dao::FieldType::Single) return v;
    // Widening a float to double brings in digits past the seventh. The trip through text drops
    // them, and v stands in if that text does not parse.
    return vb::ParseNumber(vb::SingleText(static_cast<float>(v))).value_or(v);
}

QString generalText(const QVariant& value, dao::FieldType type) {
    switch (type) {
        case dao::FieldType::Single: return vb::SingleText(static_cast<float>(value.toDouble()));
        case dao::FieldType::Double: return vb::DoubleText(value.toDouble());
        case dao::FieldType::Date: return vb::DateText(value.toDateTime());
        case dao::FieldType::Boolean: return vb::BoolText(value.toBool());
        case dao::FieldType::Byte:
        case dao::FieldType::Integer:
        case dao::FieldType::Long: return vb::LongText(value.toLongLong());
        case dao::FieldType::Text:
        case dao::FieldType::Binary: break;
    }
    return value.toString();
}

// A type outside the numeric ones still counts when its variant converts to a double. A string is
// excluded, so a text field holding "12" prints as typed, not as 12,00.
bool numeric(const QVariant& value, dao::FieldType type) {
    if (dao::IsNumericType(type)) return true;
    bool ok = false;
    value.toDouble(&ok);
    return ok && value.typeId() != QMetaType::QString;
}

}  // namespace

ReportControl& ReportDesign::control(const QString& name) {
    if (ReportControl* c = findControl<ReportDesign, ReportControl>(*this, name)) return *c;
    throw std::out_of_range(("no control " + name).toStdString());
}

const ReportControl& ReportDesign::control(const QString& name) const {
    if (const ReportControl* c = findControl<const ReportDesign, const ReportControl>(*this, name))
        return *c;
    throw std::out_of_range(("no control " + name).toStdString());
}

bool ReportDesign::hasControl(const QString& name) const {
    return findControl<const ReportDesign, const ReportControl>(*this, name) != nullptr;
}

namespace {

ReportControl placed(ControlKind kind, const QString& name, int left, int top, int width,
                     int height) {
    // What is not set here keeps the struct's defaults: visible, black text, transparent
    // background, report font.
    ReportControl c;
    c.kind = kind;
    c.name = name;
    c.left = left;
    c.top = top;
    c.width = width;
    c.height = height;
    return c;
}

}  // namespace

ReportControl label(const QString& name, const QString& caption, int left, int top, int width,
                    int height, Align align, ReportFont font) {
    ReportControl c = placed(ControlKind::Label, name, left, top, width, height);
    c.caption = caption;
    c.align = align;
    c.font = std::move(font);
    return c;
}

ReportControl textBox(const QString& name, const QString& field, int left, int top, int width,
                      int height, Align align, DataFormat format) {
    ReportControl c = placed(ControlKind::TextBox, name, left, top, width, height);
    c.dataField = field;
    c.align = align;
    c.format = format;
    return c;
}

ReportControl shape(const QString& name, int left, int top, int width, int height) {
    return placed(ControlKind::Shape, name, left, top, width, height);
}

QString FormatValue(const QVariant& value, dao::FieldType type, DataFormat format) {
    // Null is tested first, because a null variant would otherwise convert to 0 and print as a
    // number.
    if (dao::IsNull(value)) return QString();
    if (format == DataFormat::General || !numeric(value, type)) return generalText(value, type);
    const double v = storedNumber(value, type);
    switch (format) {
        case DataFormat::Grouped2: return vb::Format(v, QStringLiteral("# ##0,00"));
        case DataFormat::Fixed2: return vb::Format(v, QStringLiteral("0,00"));
        case DataFormat::GroupedWhole: return vb::Format(v, QStringLiteral("# ##0"));
        // General has already returned above; the case just completes the switch over the enum.
        case DataFormat::General: break;
    }
    return generalText(value, type);
}

// A single pass from left to right, so inserted text is not searched for codes again. On page 2 of
// 7, "%p / %P" becomes "2 / 7".
QString ExpandCaption(const QString& caption, int page, int pages, const QDateTime& now) {
    if (!caption.contains(u'%')) return caption;
    QString out;
    out.reserve(caption.size() + 16);
    for (qsizetype i = 0; i < caption.size(); ++i) {
        const QChar c = caption[i];
        // A percent sign at the very end has no code after it and is copied; the test also keeps
        // caption[i + 1] in range.
        if (c != u'%' || i + 1 == caption.size()) {
            out += c;
            continue;
        }
        const QChar code = caption[i + 1];
        if (code == u'D')
            out += vb::LongDateText(now.date());
        else if (code == u'T')
            out += vb::Format(now, QStringLiteral("Long Time"));
        else if (code == u'p')
            out += QString::number(page);
        else if (code == u'P')
            out += QString::number(pages);
        else {
            // An unknown code gives up just its percent sign, and the next character gets its own
            // turn. On page 3, "%%p" therefore yields "%3".
            out += c;
            continue;
        }
        // Steps over the code letter, which the branch above has already replaced.
        ++i;
    }
    return out;
}

int RoundTwips(double twips) { return static_cast<int>(vb::RoundHalfEven(twips)); }

}  // namespace print
