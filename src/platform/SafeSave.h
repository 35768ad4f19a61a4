#pragma once
// Replacing a file whole, the one way every file the program keeps is written: the design, the
// preferences, the template lists and the help copy.
//
// The new bytes go to an unnamed file in the old one's folder, which is given a name only once
// every byte has been taken by the file system, just before it is renamed over the old file. A
// failure on the way (no room, a quota, a file size limit, an I/O error) or the program killed
// while it writes leaves the old file as it was and nothing else; the caller hears of a failure
// with the system's reason. Only where the file system has no unnamed files is the temporary
// file named from the start.
//
// A file is replaced only where the saver may write it, by the system's own rule (ACLs count;
// root may, as the system lets it): the folder's write access alone would let anyone in a shared
// folder take over another's design. What is replaced keeps what it was: the new file takes the
// old one's owner (where the saver may give it), group, exact mode with its special bits, access
// ACL and extended attributes. What cannot be kept never makes the file more open: a special bit
// goes with the owner or group it belonged to, and a group that cannot be kept gets no more than
// the others' access. An ACL that cannot be carried fails the save. Only a regular file is
// replaced: a named pipe, a device, a socket or a folder under the name is refused and left as it
// is (a settings file linked to /dev/null must not replace /dev/null).
//
// A link under the name is written through, to the file it leads to, as users link their files.
// A link that leads to no file is refused: the save would create a file wherever the link points,
// and a link in a shared folder may have been planted there by someone else. The name is resolved
// once; from then on everything happens by the handle of the folder the file is in, so a link
// planted meanwhile is replaced by the new file, never written through, and a folder moved away
// meanwhile still receives the file.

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

// For tests: the moments of a save at which a test may change the world around it (what stands
// under the name, the folder itself) or stop the process.
enum class Step {
    Resolved,      // the name is resolved; the folder is not open yet
    FolderOpened,  // the folder is open; nothing is made in it yet
    Written,       // every byte is in the temporary file, which has no name yet
};
void setStepHookForTest(std::function<void(Step step, const QString &file)> hook);

}  // namespace SafeSave
