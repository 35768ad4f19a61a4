#pragma once
// Number and text helpers shared by every layer. Numbers live as text in the design: these
// are the one way to read and write them, always with "." as the decimal point.

#include <QString>
#include <QtGlobal>

namespace NumberText {

// Lenient parse: leading blanks, optional sign, digits, optional fraction (".5" is 0.5),
// optional exponent; stops at the first character that does not fit; no number is 0;
// "nan" and "inf" are not numbers. Never fails, never gives NaN or an infinity: a number too
// large for a double reads as the largest double (with its sign), one too small as 0.
double Val(const QString &text);

// Default number-to-text conversion: the shortest text that reads back as the same double
// (0.5019607843137255, 3, 7.064375). Whole numbers come out as their digits alone, and every
// magnitude from 0.000001 up to (not including) 1e21 as plain digits; beyond that range the
// exponent form ("1e+21", "1e-07"), which Val reads back. -0 gives "0".
QString Str(double value);

// Str with every "," replaced by "." (the decimal separator is always a point).
QString mystring(double value);

// The n-th field (counted from 1) of `text` split by `delimiter`; empty when there is none.
// The generic helper for delimited text (template lines); item records are read through
// ItemRecord, which finds its fields with this.
QString NthField(const QString &text, const QString &delimiter, int n);

// Number of fields of `text` split by `delimiter` (an empty text has one field).
int CountFields(const QString &text, const QString &delimiter);

// Double to 64-bit integer, truncated toward zero, saturating at the limits; NaN gives 0.
qint64 ToInt64(double value);

// The number mask formatter (serial numbers, picture sizes):
//  '#' a digit, leading zeros suppressed; '0' a digit, zero-filled; ',' between digit places
//  groups thousands; '.' is the decimal point only when a digit place follows it, otherwise a
//  literal; '\' makes the next character literal; every other character is kept as it stands.
//  More integer digits than places are all shown. The value is rounded to the fraction
//  places; '#' fraction places drop trailing zeros (and the point when none is left). A
//  minus sign stands right before the first digit shown; a value that rounds to zero has
//  none. When every place is suppressed one "0" is shown. A mask without any digit place is
//  shown as its text alone. An empty mask (or a NaN or infinite value) gives Str(value).
QString Format(double value, const QString &mask);

}  // namespace NumberText
