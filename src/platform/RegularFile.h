#pragma once
// Reading files that the user or another program can put in our way. A name may stand for a
// named pipe, a device or a folder instead of a file: opening a pipe waits for a writer that may
// never come, and a device may never end. So the file is opened without waiting, and what was
// opened - the open file itself, not the name, which may change in between - must be a regular
// file. Links are followed: users link their files.

#include <QByteArray>
#include <QString>

class QFile;

namespace RegularFile {

enum class Status {
    Opened,      // a regular file, open for reading (or read whole)
    Missing,     // nothing under that name (a link to nothing counts as missing)
    NotRegular,  // a folder, a pipe, a device, a socket
    TooLarge,    // larger than the reader accepts
    Failed       // could not be opened or read (permissions, an I/O error)
};

// Opens `path` for reading into `file` (which must not be open). Never blocks in the open. On
// anything but Opened, `file` is left closed. The open file has no name (`file.fileName()` is
// empty): a reader that goes by the name, such as an image reader by the suffix, is told it.
Status open(const QString &path, QFile &file);

// Reads the whole regular file at `path` into `bytes`, at most `maxBytes` of them. A file that
// holds more - when opened, or by the time it has been read - is TooLarge. On anything but
// Opened, `bytes` is empty. No more than `maxBytes` + 1 bytes are ever held, whatever the file
// claims its size to be.
Status readAll(const QString &path, qint64 maxBytes, QByteArray &bytes);

}  // namespace RegularFile
