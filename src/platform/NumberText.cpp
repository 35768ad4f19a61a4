#include "platform/NumberText.h"

#include <QLocale>
#include <QVector>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace NumberText {

namespace {

bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

}  // namespace

double Val(const QString &text) {
    const int n = int(text.size());
    int i = 0;
    while (i < n && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    // Collect the longest prefix that is a plain decimal number, in ASCII.
    std::string number;
    int mantissaDigits = 0;
    while (i < n && isAsciiDigit(text.at(i))) {
        number += char(text.at(i).unicode());
        ++mantissaDigits;
        ++i;
    }
    if (i < n && text.at(i) == QLatin1Char('.')) {
        std::string fraction = ".";
        int j = i + 1;
        while (j < n && isAsciiDigit(text.at(j))) {
            fraction += char(text.at(j).unicode());
            ++mantissaDigits;
            ++j;
        }
        number += fraction;
        i = j;
    }
    if (mantissaDigits == 0)
        return 0;
    // An exponent counts only when at least one digit follows "e" and its sign.
    if (i < n && (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E'))) {
        int j = i + 1;
        std::string exponent = "e";
        if (j < n && (text.at(j) == QLatin1Char('+') || text.at(j) == QLatin1Char('-'))) {
            exponent += char(text.at(j).unicode());
            ++j;
        }
        const int digitsStart = j;
        while (j < n && isAsciiDigit(text.at(j))) {
            exponent += char(text.at(j).unicode());
            ++j;
        }
        if (j > digitsStart)
            number += exponent;
    }
    if (number.front() == '.')
        number.insert(number.begin(), '0');
    if (number.back() == '.')
        number.pop_back();

    double value = 0;
    const char *first = number.data();
    const char *last = first + number.size();
    const auto result = std::from_chars(first, last, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // Beyond what a double holds: the very large saturate at the largest double (a design
        // never holds an infinity), the very small are 0. Which one it is follows from the
        // decimal position of the first significant digit plus the exponent.
        const std::string::size_type ePos = number.find('e');
        long long exp10 = 0;
        if (ePos != std::string::npos) {
            const char *es = number.data() + ePos + 1;
            const char *ee = number.data() + number.size();
            const bool expNegative = *es == '-';
            if (*es == '+' || *es == '-')
                ++es;
            // The exponent saturates far beyond any decimal position a text can reach, so
            // that adding that position below cannot overflow.
            constexpr long long cap = std::numeric_limits<long long>::max() / 4;
            for (; es != ee; ++es) {
                const int digit = *es - '0';
                exp10 = exp10 > (cap - digit) / 10 ? cap : exp10 * 10 + digit;
            }
            if (expNegative)
                exp10 = -exp10;
        }
        const std::string mantissa = number.substr(0, ePos);
        const std::string::size_type point = mantissa.find('.');
        const long long intLen = point == std::string::npos ? (long long)mantissa.size() : (long long)point;
        const std::string::size_type firstNonZero = mantissa.find_first_not_of("0.");
        if (firstNonZero == std::string::npos) {
            value = 0;
        } else {
            const long long at = (long long)firstNonZero;
            const long long position = at < intLen ? intLen - at : -(at - intLen - 1);
            value = position + exp10 > 0 ? std::numeric_limits<double>::max() : 0.0;
        }
    } else if (result.ec != std::errc()) {
        value = 0;
    }
    return negative ? -value : value;
}

QString Str(double value) {
    if (value == 0)
        return QStringLiteral("0");  // also for -0
    if (std::isnan(value))
        return QStringLiteral("nan");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    const double magnitude = std::fabs(value);
    // Plain digits across the range people type; the exponent form only for the very large
    // and the very small, where plain digits would run to dozens of characters.
    if (magnitude >= 1e-6 && magnitude < 1e21)
        return QString::number(value, 'f', QLocale::FloatingPointShortest);
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString mystring(double value) {
    QString text = Str(value);
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    return text;
}

QString NthField(const QString &text, const QString &delimiter, int n) {
    if (n < 1)
        return QString();
    if (delimiter.isEmpty())
        return n == 1 ? text : QString();
    qsizetype start = 0;
    for (int field = 1; field < n; ++field) {
        const qsizetype next = text.indexOf(delimiter, start);
        if (next < 0)
            return QString();
        start = next + delimiter.size();
    }
    const qsizetype end = text.indexOf(delimiter, start);
    return end < 0 ? text.mid(start) : text.mid(start, end - start);
}

int CountFields(const QString &text, const QString &delimiter) {
    if (delimiter.isEmpty())
        return 1;
    // Delimiters as NthField finds them, each search starting after the last one found:
    // QString::count would also count overlapping ones ("aa" twice in "aaa").
    qsizetype count = 1;
    for (qsizetype at = text.indexOf(delimiter); at >= 0; at = text.indexOf(delimiter, at + delimiter.size()))
        ++count;
    return count > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : int(count);
}

qint64 ToInt64(double value) {
    if (std::isnan(value))
        return 0;
    // 2^63 is exactly representable; every double below it (and at or above -2^63) fits.
    constexpr double limit = 9223372036854775808.0;
    if (value >= limit)
        return std::numeric_limits<qint64>::max();
    if (value <= -limit)
        return std::numeric_limits<qint64>::min();
    return qint64(value);
}

namespace {

struct MaskItem {
    enum Type { Literal, IntPlace, FracPlace, DecimalPoint, GroupComma } type;
    QChar ch;  // the literal, or '#'/'0' for a digit place
};

QVector<MaskItem> parseMask(const QString &mask) {
    struct Raw {
        QChar ch;
        bool escaped;
    };
    QVector<Raw> raw;
    raw.reserve(mask.size());
    for (qsizetype i = 0; i < mask.size(); ++i) {
        if (mask.at(i) == QLatin1Char('\\')) {
            if (i + 1 < mask.size())
                raw.append({mask.at(++i), true});
            continue;  // a final backslash escapes nothing and shows nothing
        }
        raw.append({mask.at(i), false});
    }
    auto isPlace = [&](int k) {
        return k >= 0 && k < raw.size() && !raw[k].escaped &&
               (raw[k].ch == QLatin1Char('#') || raw[k].ch == QLatin1Char('0'));
    };
    int point = -1;
    for (int k = 0; k < raw.size(); ++k) {
        if (!raw[k].escaped && raw[k].ch == QLatin1Char('.') && isPlace(k + 1)) {
            point = k;
            break;
        }
    }
    const int intEnd = point < 0 ? int(raw.size()) : point;
    int firstIntPlace = -1, lastIntPlace = -1;
    for (int k = 0; k < intEnd; ++k) {
        if (isPlace(k)) {
            if (firstIntPlace < 0)
                firstIntPlace = k;
            lastIntPlace = k;
        }
    }
    QVector<MaskItem> items;
    items.reserve(raw.size());
    for (int k = 0; k < raw.size(); ++k) {
        if (k == point)
            items.append({MaskItem::DecimalPoint, QLatin1Char('.')});
        else if (isPlace(k))
            items.append({k < intEnd ? MaskItem::IntPlace : MaskItem::FracPlace, raw[k].ch});
        else if (k < intEnd && !raw[k].escaped && raw[k].ch == QLatin1Char(',') && k > firstIntPlace &&
                 k < lastIntPlace && firstIntPlace >= 0)
            items.append({MaskItem::GroupComma, QLatin1Char(',')});
        else
            items.append({MaskItem::Literal, raw[k].ch});
    }
    return items;
}

// What the digit places of a mask ask for.
struct MaskPlaces {
    int integer = 0;
    int fraction = 0;
    int firstZero = -1;  // the leftmost '0' integer place, counted from the left; -1 for none
    bool grouping = false;
};

MaskPlaces countPlaces(const QVector<MaskItem> &items) {
    MaskPlaces places;
    for (const MaskItem &item : items) {
        if (item.type == MaskItem::IntPlace) {
            if (item.ch == QLatin1Char('0') && places.firstZero < 0)
                places.firstZero = places.integer;
            ++places.integer;
        } else if (item.type == MaskItem::FracPlace) {
            ++places.fraction;
        } else if (item.type == MaskItem::GroupComma) {
            places.grouping = true;
        }
    }
    return places;
}

// A mask without digit places: its text alone.
QString literalText(const QVector<MaskItem> &items) {
    QString out;
    for (const MaskItem &item : items)
        out += item.ch;
    return out;
}

// The digits of a value as the mask shows them.
struct MaskDigits {
    QStringList units;  // the integer digits from the right, each with the group comma to its right
    QString fraction;   // a digit for every fraction place
    int fractionShown = 0;
    bool nonZero = false;  // the value rounded to the places is not 0
};

// The integer digits as units from the right, units[0] the rightmost, each carrying the group
// comma to its right.
QStringList integerUnits(const QString &digits, bool grouping) {
    QStringList units;
    for (qsizetype fromRight = 0; fromRight < digits.size(); ++fromRight) {
        QString unit(digits.at(digits.size() - 1 - fromRight));
        if (grouping && fromRight > 0 && fromRight % 3 == 0)
            unit += QLatin1Char(',');
        units.append(unit);
    }
    return units;
}

// How many fraction places show a digit: '#' places drop trailing zeros, from the right.
int fractionPlacesShown(const QVector<MaskItem> &items, int places, const QString &fraction) {
    int shown = places;
    int k = places - 1;
    for (int idx = int(items.size()) - 1; idx >= 0 && k >= 0; --idx) {
        if (items[idx].type != MaskItem::FracPlace)
            continue;
        if (items[idx].ch != QLatin1Char('#') || fraction.at(k) != QLatin1Char('0'))
            break;
        shown = k;
        --k;
    }
    return shown;
}

MaskDigits digitsFor(double value, const QVector<MaskItem> &items, const MaskPlaces &places) {
    // Round once to the places the mask has; the digits beyond what a double holds are
    // exact decimal expansions, so a long mask is harmless.
    const QString digits = QString::number(std::fabs(value), 'f', qMin(places.fraction, 340));
    const qsizetype dot = digits.indexOf(QLatin1Char('.'));
    QString intDigits = dot < 0 ? digits : digits.left(dot);
    MaskDigits out;
    out.fraction = dot < 0 ? QString() : digits.mid(dot + 1);
    while (out.fraction.size() < places.fraction)
        out.fraction += QLatin1Char('0');
    while (intDigits.startsWith(QLatin1Char('0')))
        intDigits.remove(0, 1);
    out.nonZero = !intDigits.isEmpty();
    for (QChar c : std::as_const(out.fraction))
        out.nonZero = out.nonZero || c != QLatin1Char('0');
    // Zero fill from the leftmost '0' place on.
    const int minDigits = places.firstZero < 0 ? 0 : places.integer - places.firstZero;
    while (intDigits.size() < minDigits)
        intDigits.prepend(QLatin1Char('0'));
    out.units = integerUnits(intDigits, places.grouping);
    out.fractionShown = fractionPlacesShown(items, places.fraction, out.fraction);
    return out;
}

// The mask with the digits in its places.
struct MaskText {
    QString text;
    int numberAt = -1;       // where the number starts in `text`; -1 while no digit is shown
    int afterIntegers = -1;  // just after the last integer place; -1 for a mask without one
};

// What integer place `index` (counted from the left) shows: the leftmost place takes every
// digit the other places cannot hold.
QString integerPlaceText(const QStringList &units, int places, int index) {
    const int fromRight = places - 1 - index;
    QString text;
    if (index == 0) {
        for (int u = int(units.size()) - 1; u >= fromRight; --u)
            text += units[u];
    } else if (fromRight < units.size()) {
        text = units[fromRight];
    }
    return text;
}

MaskText fillMask(const QVector<MaskItem> &items, const MaskPlaces &places, const MaskDigits &digits) {
    MaskText out;
    const auto numberStartsHere = [&out] {
        if (out.numberAt < 0)
            out.numberAt = int(out.text.size());
    };
    int intIndex = 0;  // places seen from the left
    int fracIndex = 0;
    for (const MaskItem &item : items) {
        switch (item.type) {
        case MaskItem::Literal: out.text += item.ch; break;
        case MaskItem::GroupComma: break;
        case MaskItem::IntPlace: {
            const QString text = integerPlaceText(digits.units, places.integer, intIndex++);
            if (!text.isEmpty())
                numberStartsHere();
            out.text += text;
            out.afterIntegers = int(out.text.size());
            break;
        }
        case MaskItem::DecimalPoint:
            if (places.integer == 0 && !digits.units.isEmpty()) {
                // A mask of fraction places alone still shows the whole part.
                out.numberAt = int(out.text.size());
                for (int u = int(digits.units.size()) - 1; u >= 0; --u)
                    out.text += digits.units[u];
            }
            if (digits.fractionShown > 0) {
                numberStartsHere();
                out.text += QLatin1Char('.');
            }
            break;
        case MaskItem::FracPlace:
            if (fracIndex < digits.fractionShown) {
                numberStartsHere();
                out.text += digits.fraction.at(fracIndex);
            }
            ++fracIndex;
            break;
        }
    }
    return out;
}

// Every place was suppressed: the number is zero (or rounds to it); one 0 stands at the last
// integer place, or where the fraction starts.
void showLoneZero(const QVector<MaskItem> &items, MaskText &shown) {
    int at = shown.afterIntegers;
    if (at < 0) {
        at = 0;
        int pos = 0;
        for (const MaskItem &item : items) {
            if (item.type == MaskItem::DecimalPoint || item.type == MaskItem::FracPlace) {
                at = pos;
                break;
            }
            if (item.type == MaskItem::Literal)
                ++pos;
        }
    }
    shown.text.insert(at, QLatin1Char('0'));
    shown.numberAt = at;
}

}  // namespace

QString Format(double value, const QString &mask) {
    if (mask.isEmpty() || !std::isfinite(value))
        return Str(value);
    const QVector<MaskItem> items = parseMask(mask);
    const MaskPlaces places = countPlaces(items);
    if (places.integer == 0 && places.fraction == 0)
        return literalText(items);
    const MaskDigits digits = digitsFor(value, items, places);
    MaskText shown = fillMask(items, places, digits);
    if (shown.numberAt < 0)
        showLoneZero(items, shown);
    if (value < 0 && digits.nonZero)
        shown.text.insert(shown.numberAt, QLatin1Char('-'));
    return shown.text;
}

}  // namespace NumberText
