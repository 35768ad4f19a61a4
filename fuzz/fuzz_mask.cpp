// The number mask formatter over any mask and any number, as serial items and the picture
// editor format numbers from designs: it never fails, a number is shown with all its digits
// and the output grows only with the mask; a mask without digit places is shown as its text.
//
// Input: UTF-8 text; its first line is the number (read leniently), the rest is the mask.

#include "FuzzSupport.h"

#include "platform/NumberText.h"

#include <cmath>
#include <limits>

namespace {

void checkFormat(double value, const QString &mask) {
    const QString out = NumberText::Format(value, mask);
    if (mask.isEmpty() || !std::isfinite(value)) {
        FUZZ_CHECK(out == NumberText::Str(value), out);
        return;
    }
    // Literals, every integer digit of the largest double with its group commas, a digit per
    // fraction place, the point and the sign.
    FUZZ_CHECK(out.size() <= 2 * mask.size() + 450,
               QStringLiteral("%1 characters for a mask of %2").arg(out.size()).arg(mask.size()));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString text = QString::fromUtf8(Fuzz::bytes(data, size));
    const qsizetype newline = text.indexOf(QLatin1Char('\n'));
    const double value = NumberText::Val(newline < 0 ? text : text.left(newline));
    const QString mask = newline < 0 ? QString() : text.mid(newline + 1);

    checkFormat(value, mask);
    checkFormat(-value, mask);
    for (const double special :
         {0.0, -0.0, 0.5, -0.5, 1e-300, 4.9e-324, 9007199254740993.0, double(std::numeric_limits<qint64>::max()),
          std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
          std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()})
        checkFormat(special, mask);

    // A mask of whole-number places shows a whole number's digits.
    if (std::fabs(value) < 1e15) {
        const double whole = std::trunc(value);
        const QString digits = NumberText::Format(whole, QStringLiteral("#"));
        FUZZ_CHECK(digits == QString::number(qint64(whole)), digits);
    }
    return 0;
}
