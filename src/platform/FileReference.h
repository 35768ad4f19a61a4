#pragma once
// File references: how a design remembers a file (the serial-number file of a serial item,
// the output file). In a stream a reference is a long n, then n bytes of a reference record;
// n = 0 means no file. The record is our own:
//
//     "QREF"  (4 bytes, ASCII)   magic
//     0x01    (1 byte)           version
//     path    (the rest)         the file's absolute path, UTF-8, no terminator
//
// Resolving checks the magic, the version and that the path names an existing file; anything
// else is no file. Nothing asks the user and nothing is searched for.

#include <QByteArray>
#include <QString>

class BinaryStream;

namespace FileReference {

// The record of the file at `path`, or an empty array when there is no such file
// (empty path, or nothing exists there). A relative path is made absolute first.
QByteArray recordFor(const QString &path);

// The absolute path the record names, or an empty text when it names no existing file.
QString resolve(const QByteArray &record);

// The absolute path text of a file, in the form resolve() gives back.
QString absolutePath(const QString &path);

// Writes the reference of `path` (the long 0 when there is no file).
void write(BinaryStream &stream, const QString &path);

// Reads a reference; gives the absolute path of the file or an empty text. `length`, when
// given, receives the length read from the stream.
QString read(BinaryStream &stream, qint32 *length = nullptr);

}  // namespace FileReference
