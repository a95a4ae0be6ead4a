#include "dao/Vb.h"

#include <QChar>
#include <QHash>
#include <QTime>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

namespace vb {

namespace {

constexpr QChar kNbsp(0x00A0);
constexpr QChar kComma(u',');

// Decimal digits of |v| rounded to `precision` significant digits, trailing zeros kept;
// `exponent` is the power of ten of the first digit.
struct Decimal {
    std::string digits;
    int exponent = 0;
};

Decimal decimalOf(const char* printed) {
    Decimal d;
    const char* p = printed;
    for (; *p && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9') d.digits.push_back(*p);
    }
    if (*p == 'e') d.exponent = std::atoi(p + 1);
    return d;
}

// As printf's "%.*e" writes it (correctly rounded), without its locale and format parsing:
// the grids write every cell through here.
std::string scientific(double v, int decimals) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf - 1, v, std::chars_format::scientific, decimals);
    *r.ptr = '\0';
    return buf;
}

Decimal toDecimal(double v, int precision) {
    const std::string printed = scientific(std::fabs(v), precision - 1);
    Decimal d = decimalOf(printed.c_str());
    if (d.exponent < 308 || !std::isinf(std::strtod(printed.c_str(), nullptr))) return d;
    // Rounded up past the largest Double (DBL_MAX gives 1.79769313486232e308), the text
    // would name no number: such a value is cut to its digits instead.
    Decimal cut = decimalOf(scientific(std::fabs(v), precision + 2).c_str());
    cut.digits.resize(static_cast<size_t>(precision));
    return cut;
}

QString nonFiniteText(double v) {
    if (std::isnan(v)) return QStringLiteral("NaN");
    return v < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
}

// The runtime's general number text: positional while the exponent lies in -4 .. precision-1,
// otherwise mantissa and exponent ("1E-05", "1,234568E+07"); trailing zeros dropped.
QString generalText(double v, int precision) {
    if (!std::isfinite(v)) return nonFiniteText(v);
    if (v == 0) return QStringLiteral("0");  // also -0
    Decimal d = toDecimal(v, precision);
    while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
    QString out;
    if (v < 0) out += u'-';
    const int e = d.exponent;
    const int n = static_cast<int>(d.digits.size());
    if (e < -4 || e >= precision) {
        out += QLatin1Char(d.digits[0]);
        if (n > 1) {
            out += kComma;
            out += QString::fromLatin1(d.digits.data() + 1, n - 1);
        }
        out += u'E';
        out += e < 0 ? u'-' : u'+';
        out += QStringLiteral("%1").arg(std::abs(e), 2, 10, QLatin1Char('0'));
    } else if (e < 0) {
        out += QStringLiteral("0,");
        out += QString(-e - 1, u'0');
        out += QString::fromLatin1(d.digits.data(), n);
    } else {
        const int intDigits = e + 1;
        for (int i = 0; i < intDigits; ++i) out += QLatin1Char(i < n ? d.digits[i] : '0');
        if (n > intDigits) {
            out += kComma;
            out += QString::fromLatin1(d.digits.data() + intDigits, n - intDigits);
        }
    }
    return out;
}

QString groupDigits(const QString& digits) {
    QString out;
    const int n = static_cast<int>(digits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out += kNbsp;
        out += digits[i];
    }
    return out;
}

// A numeric pattern of digit placeholders: "0" (always shown) and "#" (shown when needed), an
// optional decimal sign, blanks between integer placeholders for grouping. The program's texts
// write the decimal sign as a comma ("0,00"); when a pattern also holds a point, the point is the
// decimal sign and a comma groups ("#,##0.00").
struct NumberPattern {
    int minInt = 0;
    int minDec = 0;
    int maxDec = 0;
    bool group = false;
};

std::optional<NumberPattern> parsePattern(const QString& pattern) {
    if (pattern.isEmpty()) return std::nullopt;
    const bool hasPoint = pattern.contains(u'.');
    NumberPattern p;
    bool inDecimals = false;
    bool anyPlaceholder = false;
    for (const QChar c : pattern) {
        const bool decimalSign = hasPoint ? c == u'.' : c == kComma;
        if (decimalSign) {
            if (inDecimals) return std::nullopt;
            inDecimals = true;
        } else if (c == u'0' || c == u'#') {
            anyPlaceholder = true;
            if (inDecimals) {
                ++p.maxDec;
                if (c == u'0') p.minDec = p.maxDec;
            } else if (c == u'0') {
                ++p.minInt;
            }
        } else if ((c == u' ' || c == kNbsp || c == kComma) && !inDecimals) {
            p.group = true;
        } else {
            return std::nullopt;
        }
    }
    if (!anyPlaceholder) return std::nullopt;
    return p;
}

// Rounds the value's 15-digit decimal form to `decimals` places, halves away from zero, and
// writes it by the pattern.
QString formatNumber(double v, const NumberPattern& p) {
    if (!std::isfinite(v)) return nonFiniteText(v);
    std::string intPart;
    std::string decPart(static_cast<size_t>(p.maxDec), '0');
    if (v != 0) {
        const Decimal d = toDecimal(v, 15);
        // Digit k of d.digits stands for 10^(exponent - k); keep those down to 10^-maxDec.
        const int keep = d.exponent + 1 + p.maxDec;
        std::string kept;
        if (keep > 0) {
            for (int k = 0; k < keep; ++k)
                kept.push_back(k < static_cast<int>(d.digits.size()) ? d.digits[k] : '0');
        }
        const bool roundUp =
            keep >= 0 && keep < static_cast<int>(d.digits.size()) && d.digits[keep] >= '5';
        if (roundUp) {
            int i = static_cast<int>(kept.size()) - 1;
            for (; i >= 0 && kept[i] == '9'; --i) kept[i] = '0';
            if (i >= 0) {
                ++kept[i];
            } else {
                kept.insert(kept.begin(), '1');
            }
        }
        // kept now holds the value times 10^maxDec as a whole number.
        if (static_cast<int>(kept.size()) < p.maxDec) kept.insert(0, p.maxDec - kept.size(), '0');
        intPart = kept.substr(0, kept.size() - p.maxDec);
        decPart = kept.substr(kept.size() - p.maxDec);
    }
    const size_t firstNonZero = intPart.find_first_not_of('0');
    intPart = firstNonZero == std::string::npos ? std::string() : intPart.substr(firstNonZero);
    if (static_cast<int>(intPart.size()) < p.minInt)
        intPart.insert(0, p.minInt - intPart.size(), '0');
    while (static_cast<int>(decPart.size()) > p.minDec && decPart.back() == '0') decPart.pop_back();

    // A value that rounds to zero is written without a sign: "-0,00" would only mislead.
    const bool allZero = intPart.find_first_not_of('0') == std::string::npos &&
                         decPart.find_first_not_of('0') == std::string::npos;
    QString out;
    if (v < 0 && !allZero) out += u'-';
    const QString intText = QString::fromLatin1(intPart);
    out += p.group ? groupDigits(intText) : intText;
    if (!decPart.empty()) {
        out += kComma;
        out += QString::fromLatin1(decPart);
    }
    return out;
}

const char16_t* const kMonthsGenitive[12] = {u"января",   u"февраля", u"марта",  u"апреля",
                                             u"мая",      u"июня",    u"июля",   u"августа",
                                             u"сентября", u"октября", u"ноября", u"декабря"};

bool isBlank(QChar c) { return c == u' ' || c == u'\t' || c == kNbsp; }
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// The old runtime's zero date; a value on it with a time is a bare time.
const QDate kZeroDate(1899, 12, 30);

bool hasTime(const QTime& t) {
    return t.isValid() && (t.hour() != 0 || t.minute() != 0 || t.second() != 0);
}

// Digits written straight into the text: lists and trees format thousands of dates.
QChar* putDigits(QChar* p, int v, int n) {
    for (int i = n - 1; i >= 0; --i, v /= 10) p[i] = QChar(u'0' + v % 10);
    return p + n;
}

QString timeText(const QTime& t) {
    QString s(8, Qt::Uninitialized);
    QChar* p = putDigits(s.data(), t.hour(), 2);
    *p++ = u':';
    p = putDigits(p, t.minute(), 2);
    *p++ = u':';
    putDigits(p, t.second(), 2);
    return s;
}

}  // namespace

int32_t CLng(double x) {
    const double r = RoundHalfEven(x);
    if (!(r >= std::numeric_limits<int32_t>::min() && r <= std::numeric_limits<int32_t>::max()))
        throw Overflow();
    return static_cast<int32_t>(r);
}

int16_t CInt(double x) {
    const double r = RoundHalfEven(x);
    if (!(r >= std::numeric_limits<int16_t>::min() && r <= std::numeric_limits<int16_t>::max()))
        throw Overflow();
    return static_cast<int16_t>(r);
}

int TwipsToPixels(double twips) {
    if (std::isnan(twips)) return 0;
    const double px = RoundHalfEven(twips / kTwipsPerPixel);
    if (px <= std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    if (px >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    return static_cast<int>(px);
}

double Int(double x) { return std::floor(x); }

double Fix(double x) { return std::trunc(x); }

int32_t IntDiv(double a, double b) {
    const int64_t n = CLng(a);
    const int64_t d = CLng(b);
    if (d == 0) throw std::domain_error("Деление на ноль");
    const int64_t q = n / d;  // C++ division cuts towards zero
    if (q > std::numeric_limits<int32_t>::max()) throw Overflow();  // -2147483648 \ -1
    return static_cast<int32_t>(q);
}

std::optional<double> ParseNumber(const QString& text) {
    const int n = static_cast<int>(text.size());
    int i = 0;
    while (i < n && isBlank(text[i])) ++i;
    int end = n;
    while (end > i && isBlank(text[end - 1])) --end;

    bool negative = false;
    if (i < end && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    std::string intDigits;
    std::string fracDigits;
    // Integer part: digits, a single group blank allowed between two digits.
    while (i < end) {
        if (isDigit(text[i])) {
            intDigits.push_back(static_cast<char>(text[i].unicode()));
            ++i;
        } else if (isBlank(text[i]) && !intDigits.empty() && i + 1 < end && isDigit(text[i + 1])) {
            ++i;
        } else {
            break;
        }
    }
    if (i < end && text[i] == kComma) {
        ++i;
        while (i < end && isDigit(text[i])) {
            fracDigits.push_back(static_cast<char>(text[i].unicode()));
            ++i;
        }
    }
    if (intDigits.empty() && fracDigits.empty()) return std::nullopt;
    std::string expDigits;
    bool expNegative = false;
    if (i < end && (text[i] == u'E' || text[i] == u'e')) {
        ++i;
        if (i < end && (text[i] == u'+' || text[i] == u'-')) {
            expNegative = text[i] == u'-';
            ++i;
        }
        while (i < end && isDigit(text[i])) {
            expDigits.push_back(static_cast<char>(text[i].unicode()));
            ++i;
        }
        if (expDigits.empty()) return std::nullopt;
    }
    if (i != end) return std::nullopt;

    // Written out in the form from_chars reads: digits, point, digits, exponent.
    // Appended piece by piece: GCC 12 sees a false overlap in `"-" + std::string` when optimising.
    std::string c;
    c.reserve(intDigits.size() + fracDigits.size() + expDigits.size() + 6);
    if (negative) c += '-';
    c += intDigits.empty() ? std::string_view("0") : std::string_view(intDigits);
    c += '.';
    c += fracDigits.empty() ? std::string_view("0") : std::string_view(fracDigits);
    if (!expDigits.empty()) {
        c += expNegative ? "e-" : "e";
        c += expDigits;
    }

    double value = 0;
    const auto [ptr, ec] = std::from_chars(c.data(), c.data() + c.size(), value);
    if (ptr != c.data() + c.size()) return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
        // Beyond the Double range a number overflows and is not a number; below it, it is zero.
        const std::string all = intDigits + fracDigits;
        const size_t first = all.find_first_not_of('0');
        if (first == std::string::npos) return negative ? -0.0 : 0.0;
        long long exponent = 0;
        for (const char d : expDigits)
            exponent = std::min(exponent * 10 + (d - '0'), 1'000'000'000LL);
        if (expNegative) exponent = -exponent;
        const long long order =
            static_cast<long long>(intDigits.size()) - 1 - static_cast<long long>(first) + exponent;
        if (order > 0) return std::nullopt;
        return negative ? -0.0 : 0.0;
    }
    if (ec != std::errc() || !std::isfinite(value)) return std::nullopt;
    return value;
}

bool IsNumeric(const QString& text) { return ParseNumber(text).has_value(); }

double NumberOrZero(const QString& text) { return ParseNumber(text).value_or(0.0); }

std::optional<double> ParseTypedNumber(const QString& text) {
    if (auto n = ParseNumber(text)) return n;
    return ParseNumber(QString(text).replace(u'.', kComma));
}

QString TypedNumberText(const QString& text) {
    if (IsNumeric(text)) return text;
    const QString withComma = QString(text).replace(u'.', kComma);
    return IsNumeric(withComma) ? withComma : QStringLiteral("0");
}

QString SingleText(float v) { return generalText(static_cast<double>(v), 7); }

QString DoubleText(double v) { return generalText(v, 15); }

QString LongText(int64_t v) { return QString::number(v); }

QString BoolText(bool v) { return v ? QStringLiteral("True") : QStringLiteral("False"); }

QString DateOnlyText(const QDate& v) {
    if (!v.isValid()) return QString();
    if (v.year() >= 0 && v.year() <= 9999) {
        QString s(10, Qt::Uninitialized);
        QChar* p = putDigits(s.data(), v.day(), 2);
        *p++ = u'.';
        p = putDigits(p, v.month(), 2);
        *p++ = u'.';
        putDigits(p, v.year(), 4);
        return s;
    }
    return QStringLiteral("%1.%2.%3")
        .arg(v.day(), 2, 10, QLatin1Char('0'))
        .arg(v.month(), 2, 10, QLatin1Char('0'))
        .arg(v.year(), 4, 10, QLatin1Char('0'));
}

QString DateText(const QDateTime& v) {
    if (!v.isValid()) return QString();
    const QDate d = v.date();
    const QTime t = v.time();
    if (!hasTime(t)) return DateOnlyText(d);
    if (d == kZeroDate) return timeText(t);
    return DateOnlyText(d) + u' ' + timeText(t);
}

QString LongDateText(const QDate& v) {
    if (!v.isValid()) return QString();
    return QStringLiteral("%1 %2 %3 г.")
        .arg(v.day())
        .arg(QString::fromUtf16(kMonthsGenitive[v.month() - 1]))
        .arg(v.year());
}

namespace {

// What a number pattern asks for; none: the general text.
std::optional<NumberPattern> recipeOf(const QString& pattern) {
    if (pattern.compare(u"Standard", Qt::CaseInsensitive) == 0) return NumberPattern{1, 2, 2, true};
    if (pattern.compare(u"Fixed", Qt::CaseInsensitive) == 0) return NumberPattern{1, 2, 2, false};
    if (pattern.compare(u"General Number", Qt::CaseInsensitive) == 0) return std::nullopt;
    return parsePattern(pattern);
}

}  // namespace

QString Format(double value, const QString& pattern) {
    // A grid formats every cell of a column with one pattern: it is read once.
    thread_local QHash<QString, std::optional<NumberPattern>> known;
    auto it = known.constFind(pattern);
    if (it == known.cend()) {
        if (known.size() >= 64) known.clear();
        it = known.insert(pattern, recipeOf(pattern));
    }
    return *it ? formatNumber(value, **it) : DoubleText(value);
}

QString Format(const QDateTime& value, const QString& pattern) {
    if (!value.isValid()) return QString();
    if (pattern.compare(u"Short Date", Qt::CaseInsensitive) == 0) return DateOnlyText(value.date());
    if (pattern.compare(u"Long Date", Qt::CaseInsensitive) == 0) return LongDateText(value.date());
    if (pattern.compare(u"Long Time", Qt::CaseInsensitive) == 0) return timeText(value.time());
    if (pattern.compare(u"Short Time", Qt::CaseInsensitive) == 0)
        return timeText(value.time()).left(5);
    return DateText(value);  // "General Date" and anything unknown
}

QColor ColorFromBgr(int64_t bgr) {
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

int32_t BgrFromColor(const QColor& c) {
    if (!c.isValid()) return 0;
    return RGB(c.red(), c.green(), c.blue());
}

}  // namespace vb
