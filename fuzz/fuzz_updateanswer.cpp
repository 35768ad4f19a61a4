// The update server's answer, as the update check reads it: any status, any body. It never
// fails; what it offers is empty or a dotted version of at most four numbers of at most four
// digits, and the number that remembers a skipped version fits its integer.
//
// Input: the first two bytes pick the status (big-endian, so 200 and 404 and 0 all occur);
// the rest is the body.

#include "FuzzSupport.h"

#include "app/VersionCheck.h"

#include <QRegularExpression>

extern "C" int LLVMFuzzerInitialize(int *, char ***) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const qint64 status = size >= 2 ? qint64(data[0]) << 8 | data[1] : 200;
    const QByteArray body = size >= 2 ? Fuzz::bytes(data + 2, size - 2) : Fuzz::bytes(data, size);

    for (const qint64 s : {status, qint64(200)}) {
        const QString offered = VersionCheck::OfferedVersion(s, body);
        if (offered.isEmpty())
            continue;
        FUZZ_CHECK(s >= 200 && s <= 299, QString::number(s));
        static const QRegularExpression shape(QStringLiteral("^[0-9]{1,4}(\\.[0-9]{1,4}){0,3}$"));
        FUZZ_CHECK(shape.match(offered).hasMatch(), offered);
        const qint64 skip = VersionCheck::SkipNumber(offered);
        FUZZ_CHECK(skip >= 0 && skip <= 9999999999999999LL, offered);
    }
    return 0;
}
