#pragma once

// The old runtime's value rules, each in one place: rounding, whole-number
// conversions, the Russian-locale text of values, format patterns, the numeric
// test of typed text, twips and colours. The program's number and date texts use
// a fixed Russian locale whatever the system locale is.

#include <QColor>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <cmath>
#include <cstdint>
#include <optional>
#include <stdexcept>

namespace vb {

// Raised where the old runtime raised "Type mismatch" or "Overflow".
class TypeMismatch : public std::runtime_error {
public:
    TypeMismatch() : std::runtime_error("Несоответствие типа") {}
};
class Overflow : public std::runtime_error {
public:
    Overflow() : std::runtime_error("Переполнение") {}
};

// Rounds to the nearest whole number, halves to even (2.5 -> 2, 3.5 -> 4, -2.5 -> -2):
// the processor's rounding in its default mode, which the program never changes.
// Inline, as the drawings round every point; a result of zero is +0 except for -0.
inline double RoundHalfEven(double x) {
    const double r = std::nearbyint(x);
    return r == 0 && x != 0 ? 0.0 : r;
}
// CLng: half-even rounding into 32 bits; Overflow outside the Long range.
int32_t CLng(double x);
// CInt: half-even rounding into 16 bits; Overflow outside the Integer range.
int16_t CInt(double x);
// Int: the largest whole number not greater than x (Int(-2.5) = -3).
double Int(double x);
// Fix: cut towards zero (Fix(-2.5) = -2).
double Fix(double x);
// a \ b: both operands rounded half to even first, then the quotient cut towards zero.
// Raises std::domain_error on division by zero.
int32_t IntDiv(double a, double b);

// The numeric test of typed text, Russian locale: decimal comma, optional sign,
// optional exponent, surrounding blanks allowed, group blanks (also non-breaking)
// allowed. "", ",", ",," and "1,2,3" are not numbers.
bool IsNumeric(const QString& text);
// Parses text as IsNumeric accepts it; nullopt when it is not a number.
std::optional<double> ParseNumber(const QString& text);
// Val-like lenient reading used where the old code converted typed text: a number
// when IsNumeric, otherwise 0.
double NumberOrZero(const QString& text);
// A number typed into a cell: the Russian form, or with a decimal point as the
// keypad gives it; nullopt when it is neither.
std::optional<double> ParseTypedNumber(const QString& text);
// The text a typed numeric cell is stored as: the Russian form of what was typed
// ("12.5" becomes "12,5"), "0" when the text is empty or no number at all.
QString TypedNumberText(const QString& text);

// Text of values as the old runtime showed them in the Russian locale.
QString SingleText(float v);   // up to 7 significant digits: 2,5 ; 1E-05 ; 1,234568E+07
QString DoubleText(double v);  // up to 15 significant digits
QString LongText(int64_t v);
QString BoolText(bool v);                 // "True" / "False"
QString DateText(const QDateTime& v);     // short form: 17.12.2026 or 17.12.2026 14:05:00
QString LongDateText(const QDate& v);     // long form: 17 декабря 2026 г.
QString DateOnlyText(const QDate& v);     // 17.12.2026

// Format(value, pattern) for the patterns the program uses: "Standard",
// "General Number", "0.00", "0,00", "0", "# ##0", "# ##0,00", "Short Date",
// "Long Date". Grouping uses a non-breaking space (U+00A0), the decimal sign is a
// comma. An unknown pattern gives the General Number text.
QString Format(double value, const QString& pattern);
QString Format(const QDateTime& value, const QString& pattern);

// Twips: 15 to a pixel, 20 to a point.
inline constexpr int kTwipsPerPixel = 15;
// Clamped to the int range (NaN gives 0): a stored twips value may be anything.
int TwipsToPixels(double twips);
inline double PixelsToTwips(double px) { return px * kTwipsPerPixel; }
inline double TwipsToPoints(double twips) { return twips / 20.0; }
inline double PointsToTwips(double pt) { return pt * 20.0; }

// Windows colour values &HBBGGRR (red in the low byte) and QColor.
QColor ColorFromBgr(int64_t bgr);
int32_t BgrFromColor(const QColor& c);
inline int32_t RGB(int r, int g, int b) { return (r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16); }

}  // namespace vb
