// The preferences file reader over any bytes, as when "QuilletPrefs" was damaged or replaced:
// it gives the offsets exactly when the bytes reach past the second double of the layout, as
// worked out here from the layout itself, and changes nothing otherwise; the file it would
// write for those offsets reads back bit for bit.
//
// Input: the bytes of a preferences file (layout in src/document/PreferencesFile.h).

#include "FuzzSupport.h"

#include "document/PreferencesFile.h"

#include <QtEndian>
#include <cstring>

namespace {

quint64 bitsOf(double v) {
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray input = Fuzz::bytes(data, size);

    // Where the two doubles lie: after 100 longs and two counted strings of any length.
    const qsizetype firstString = 4 * PreferencesFile::LeadingLongs;
    qsizetype end = -1;
    if (input.size() > firstString) {
        const qsizetype secondString = firstString + 1 + quint8(input[firstString]);
        if (input.size() > secondString)
            end = secondString + 1 + quint8(input[secondString]) + 16;
    }
    const bool expectRead = end >= 0 && input.size() >= end;

    const double unchanged = -12345.678;
    PreferencesFile::Offsets offsets{unchanged, unchanged};
    const bool read = PreferencesFile::decode(input, offsets);
    FUZZ_CHECK(read == expectRead, QStringLiteral("%1 bytes, offsets end at %2").arg(input.size()).arg(end));
    if (!read) {
        FUZZ_CHECK(bitsOf(offsets.printerLeft) == bitsOf(unchanged) && bitsOf(offsets.printerTop) == bitsOf(unchanged),
                   QStringLiteral("a failed read changed the offsets"));
        return 0;
    }
    FUZZ_CHECK(bitsOf(offsets.printerLeft) == qFromBigEndian<quint64>(input.constData() + end - 16) &&
                   bitsOf(offsets.printerTop) == qFromBigEndian<quint64>(input.constData() + end - 8),
               QStringLiteral("the offsets are not the doubles at %1").arg(end - 16));

    const QByteArray written = PreferencesFile::encode(offsets);
    FUZZ_CHECK(written.size() == PreferencesFile::Size, QString::number(written.size()));
    PreferencesFile::Offsets back{0, 0};
    FUZZ_CHECK(PreferencesFile::decode(written, back), QString());
    FUZZ_CHECK(bitsOf(back.printerLeft) == bitsOf(offsets.printerLeft) &&
                   bitsOf(back.printerTop) == bitsOf(offsets.printerTop),
               QStringLiteral("the written offsets read back differently"));
    return 0;
}
