#pragma once
// Replacing a file whole, the one way every file the program keeps is written: the design, the
// preferences, the template lists and the help copy.
//
// The new bytes go to a temporary file beside the old one, which is renamed over it only once
// every byte has been taken by the file system. Whatever fails on the way (no room, a quota, a
// file size limit, an I/O error) leaves the old file as it was, and the caller hears of it with
// the system's reason. Qt 6.4's QSaveFile::commit() alone is not enough: when the last flush of
// its buffer fails it still renames the short temporary file over the old one and reports
// success, so a full disk empties the file and the save looks done.
//
// A link under the name is written through, to the file it leads to, as users link their files.
// A link that leads to no file is refused: the save would create a file wherever the link points,
// and a link in a shared folder may have been planted there by someone else.

#include <QByteArray>
#include <QString>

namespace SafeSave {

// Links followed before giving up, as the system does for a path.
constexpr int MaxLinks = 40;

// The file a save to `path` replaces or creates: `path` itself, or the file at the end of its
// chain of links. Empty when it cannot be saved to, with the reason in `error` (when given).
QString target(const QString &path, QString *error = nullptr);

// Replaces the file at `path` (or the file its links lead to) with `bytes`. False when it was
// not replaced, with the reason in `error` (when given): the old file is then untouched and no
// temporary file is left behind.
bool write(const QString &path, const QByteArray &bytes, QString *error = nullptr);

}  // namespace SafeSave
