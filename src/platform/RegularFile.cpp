#include "platform/RegularFile.h"

#include <QFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <QFileInfo>
#endif

namespace RegularFile {

Status open(const QString &path, QFile &file) {
    if (path.isEmpty())
        return Status::Missing;
#ifdef Q_OS_UNIX
    // O_NONBLOCK: a pipe with no writer opens at once instead of waiting for one, and a serial
    // line does not wait for its carrier. O_NOCTTY: a terminal never becomes ours.
    const QByteArray name = QFile::encodeName(path);
    int fd;
    do {
        fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        switch (errno) {
        case ENOENT:
        case ENOTDIR: return Status::Missing;
        case ENXIO:  // a socket, or a device without its driver
        case ENODEV: return Status::NotRegular;
        default: return Status::Failed;
        }
    }
    // Asked of the open file, not of the name: nobody can swap the file for a pipe in between.
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return Status::Failed;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return Status::NotRegular;
    }
    // Reading a regular file never waits anyway; the flag goes so the descriptor is an ordinary one.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return Status::Failed;
    }
    return Status::Opened;
#else
    file.setFileName(path);
    const QFileInfo info(path);
    if (!info.exists())
        return Status::Missing;
    if (!info.isFile())
        return Status::NotRegular;
    return file.open(QIODevice::ReadOnly) ? Status::Opened : Status::Failed;
#endif
}

Status readAll(const QString &path, qint64 maxBytes, QByteArray &bytes) {
    bytes.clear();
    QFile file;
    const Status status = open(path, file);
    if (status != Status::Opened)
        return status;
    maxBytes = qMax<qint64>(maxBytes, 0);
    const qint64 claimed = file.size();
    if (claimed > maxBytes)
        return Status::TooLarge;
    // Room for what the file claims and one byte more, so a file that grew shows; files that
    // claim nothing (some system files) grow the buffer as they are read.
    constexpr qint64 Step = 64 * 1024;
    QByteArray buffer(qsizetype(qMin(maxBytes + 1, qMax(claimed + 1, qMin(Step, maxBytes + 1)))), Qt::Uninitialized);
    qint64 got = 0;
    for (;;) {
        if (got == buffer.size()) {
            if (got > maxBytes)
                return Status::TooLarge;
            buffer.resize(qsizetype(qMin(maxBytes + 1, got + qMax(got, Step))));
        }
        const qint64 n = file.read(buffer.data() + got, buffer.size() - got);
        if (n < 0)
            return Status::Failed;
        if (n == 0)
            break;
        got += n;
    }
    if (got > maxBytes)
        return Status::TooLarge;
    buffer.truncate(qsizetype(got));
    bytes = buffer;
    return Status::Opened;
}

}  // namespace RegularFile
