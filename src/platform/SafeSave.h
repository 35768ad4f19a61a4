#pragma once
// Replacing a file whole, the one way every file the program keeps is written: the design, the
// preferences, the template lists and the help copy.
//
// The new bytes go to a temporary file beside the old one, which is renamed over it only once
// every byte has been taken by the file system. Whatever fails on the way (no room, a quota, a
// file size limit, an I/O error) leaves the old file as it was, and the caller hears of it with
// the system's reason.
//
// What is replaced keeps what it was: the new file takes the old one's owner (where the saver
// may give it), group and exact mode, special bits included, so a save never opens a file to
// more readers nor closes it to its group. Only a regular file is replaced: a named pipe, a
// device, a socket or a folder under the name is refused and left as it is (a settings file
// linked to /dev/null must not replace /dev/null).
//
// A link under the name is written through, to the file it leads to, as users link their files.
// A link that leads to no file is refused: the save would create a file wherever the link points,
// and a link in a shared folder may have been planted there by someone else. The name is resolved
// once; from then on everything happens by the handle of the folder the file is in, so a link
// planted meanwhile is replaced by the new file, never written through.

#include <QByteArray>
#include <QString>

#include <functional>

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

// A file size limit (`ulimit -f`) ends a process that writes past it, unless the signal is
// ignored; ignored, the write fails with "File too large" and a save reports it as it reports a
// full disk. A whole-process decision, made once by main() before anything is saved.
void takeSizeLimitsAsErrors();

// For tests: called with the resolved file once the name has been resolved and before the
// folder is opened, so a test can change what stands under the name at that moment.
void setAfterResolvingForTest(std::function<void(const QString &file)> hook);

}  // namespace SafeSave
