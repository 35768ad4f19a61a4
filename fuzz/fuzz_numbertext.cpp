// The lenient number parse and the field helpers over any text, as numbers and records come
// from designs, template files and typing: a parse is always a finite number, its text reads
// back as the same number, and the fields of a text joined again give the text.
//
// Input: UTF-8 text. The whole text is parsed; for the field helpers its first line is the
// delimiter and the rest the text that is split.

#include "FuzzSupport.h"

#include "platform/NumberText.h"

#include <QStringList>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

quint64 bitsOf(double v) {
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

void checkNumber(const QString &text) {
    const double value = NumberText::Val(text);
    FUZZ_CHECK(std::isfinite(value), text);

    // Its text reads back as the same number (-0 as 0).
    const QString shown = NumberText::Str(value);
    const double back = NumberText::Val(shown);
    FUZZ_CHECK(bitsOf(back) == bitsOf(value == 0 ? 0.0 : value), text + QStringLiteral(" -> ") + shown);
    FUZZ_CHECK(!NumberText::mystring(value).contains(QLatin1Char(',')), shown);

    // Saturating conversion: the integer part when it fits.
    const qint64 whole = NumberText::ToInt64(value);
    if (std::fabs(value) < 9223372036854775808.0)
        FUZZ_CHECK(double(whole) == std::trunc(value) || std::fabs(value) >= 9007199254740992.0, shown);
    else
        FUZZ_CHECK(whole == (value > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min()),
                   shown);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray input = Fuzz::bytes(data, size);
    const QString text = QString::fromUtf8(input);
    checkNumber(text);
    // Typed text can hold any UTF-16 unit, unpaired surrogates among them.
    checkNumber(QString(reinterpret_cast<const QChar *>(input.constData()), input.size() / 2));

    const qsizetype newline = text.indexOf(QLatin1Char('\n'));
    const QString delimiter = newline < 0 ? QStringLiteral("\t") : text.left(newline);
    const QString fields = newline < 0 ? text : text.mid(newline + 1);
    const int count = NumberText::CountFields(fields, delimiter);
    FUZZ_CHECK(count >= 1, delimiter);
    if (delimiter.isEmpty()) {
        FUZZ_CHECK(count == 1 && NumberText::NthField(fields, delimiter, 1) == fields, fields);
        return 0;
    }
    QStringList parts;
    for (int n = 1; n <= count; ++n)
        parts << NumberText::NthField(fields, delimiter, n);
    FUZZ_CHECK(
        parts.join(delimiter) == fields,
        QStringLiteral("%1 fields split at \"%2\" join to \"%3\"").arg(count).arg(delimiter, parts.join(delimiter)));
    FUZZ_CHECK(NumberText::NthField(fields, delimiter, count + 1).isEmpty() &&
                   NumberText::NthField(fields, delimiter, 0).isEmpty(),
               fields);
    return 0;
}
