// A file chosen as a picture, over any bytes: reading it in whatever format the bytes say ends,
// within the decoded-picture limit, in a picture or in a reason for none, whatever suffix the
// file's name has; a picture read goes into a payload and comes back out of it at its own size,
// or reduced to any size asked for. The same bytes as a design's payload (which may hold
// anything) decode, reduced, to no more than was asked for.
//
// Input: one byte that picks the name's suffix offered as a hint, then the file's bytes.

#include "FuzzSupport.h"

#include "platform/PictureBytes.h"

#include <QBuffer>
#include <QImage>

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    Fuzz::needGui();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const char *const suffixes[] = {"", "jpg", "bmp", "png", "gif", "ppm", "xpm", "txt", "ico", "tga"};
    if (size == 0)
        return 0;
    const char *suffix = suffixes[data[0] % (sizeof suffixes / sizeof *suffixes)];
    const QByteArray bytes = Fuzz::bytes(data + 1, size - 1);

    QSize original;
    const QImage payload = PictureBytes::decodeReduced(bytes, QSize(64, 48), &original);
    FUZZ_CHECK(payload.width() <= 64 && payload.height() <= 48,
               QStringLiteral("%1 x %2").arg(payload.width()).arg(payload.height()));

    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const PictureBytes::Picture read = PictureBytes::readAnyFormat(&buffer, QByteArray(suffix));
    const QImage &picture = read.image;
    const bool taken = read.status == PictureBytes::Picture::Status::Read;
    FUZZ_CHECK(taken == !picture.isNull(), QStringLiteral("status %1").arg(int(read.status)));
    // A picture refused as too large was never decoded: its size is past the limit.
    if (read.status == PictureBytes::Picture::Status::TooLarge)
        FUZZ_CHECK(read.mostPixels > 0 && double(read.size.width()) * read.size.height() > double(read.mostPixels),
                   QStringLiteral("%1 x %2").arg(read.size.width()).arg(read.size.height()));
    if (!taken)
        return 0;
    FUZZ_CHECK(picture.sizeInBytes() <= PictureBytes::MaxDecodedBytes, QString::number(picture.sizeInBytes()));
    FUZZ_CHECK(picture.width() > 0 && picture.height() > 0, QString());
    // Storing a big picture proves nothing more and only slows the fuzzer down.
    if (qint64(picture.width()) * picture.height() > 1 << 20)
        return 0;
    const QByteArray stored = PictureBytes::encode(picture);
    FUZZ_CHECK(!stored.isEmpty(), QStringLiteral("%1 x %2").arg(picture.width()).arg(picture.height()));
    const QImage back = PictureBytes::decode(PictureBytes::fromCell(PictureBytes::toCell(stored)));
    FUZZ_CHECK(back.size() == picture.size(), QStringLiteral("%1 x %2").arg(picture.width()).arg(picture.height()));
    const QSize asked(picture.width() / 2 + 1, picture.height() / 3 + 1);
    const QImage reduced = PictureBytes::decodeReduced(stored, asked, &original);
    FUZZ_CHECK(original == picture.size() && reduced.size() == PictureBytes::reducedSize(original, asked),
               QStringLiteral("%1 x %2").arg(reduced.width()).arg(reduced.height()));
    return 0;
}
