#pragma once
// The preferences file "QuilletPrefs": the two printer offsets, kept from one run to the next.
// Big-endian, field after field:
//
//    offset    0   100 x int32 zero padding
//    offset  400   counted string (reserved, written empty)
//    offset  401   counted string (reserved, written empty)
//    offset  402   double printerLeft (IEEE 754, big-endian)
//    offset  410   double printerTop
//    offset  418   1000 x int32 zero padding             -> 4,418 bytes in all
//
// The reader skips the padding and the reserved strings whatever they hold and stops after
// the second double.

#include <QByteArray>
#include <QString>

namespace PreferencesFile {

constexpr const char *FileName = "QuilletPrefs";
constexpr int LeadingLongs = 100;
constexpr int TrailingLongs = 1000;
constexpr int Size = 4418;  // with both reserved strings empty

struct Offsets {
    double printerLeft = 0;
    double printerTop = 0;
};

QByteArray encode(const Offsets &offsets);

// Reads the offsets from file bytes. False when the bytes end before the second double (the
// offsets are then left as they were).
bool decode(const QByteArray &bytes, Offsets &offsets);

enum class ReadStatus { Read, Missing, Unreadable };
// Reads the file at `path`. Missing: no file there. Unreadable: it exists but could not be
// opened or ends before the offsets; `offsets` is changed only on Read.
ReadStatus read(const QString &path, Offsets &offsets);

// Writes the file at `path` through a temporary file renamed over the old one when complete.
// Returns false when it could not be written (the old file, if any, is then untouched).
bool write(const QString &path, const Offsets &offsets);

}  // namespace PreferencesFile
