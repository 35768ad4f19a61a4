#pragma once
// The template list of the templates window and the two template files.
//
// Index 0 of the list holds no record. Indexes 1..maxStandardTemplate are the standard block
// (the sheets of "templates.txt", in file order), maxStandardTemplate+1..maxCustomTemplate the
// user's own templates ("custom.txt", then those added since), and maxCustomTemplate is always
// the last index.
//
// "templates.txt" is copied once from the installed table and only read afterwards; "custom.txt"
// holds the user's templates, one per line, and is rewritten whole. Both live in a folder of
// the program's own inside the user's documents folder, so that an unrelated "custom.txt" lying
// there is never read as templates nor overwritten. Writes go to a temporary file renamed over
// the old one when complete.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QVector>

#include "templatefiles/TemplateClass.h"

class QLockFile;

namespace TemplateFiles {

inline const QString FolderName = QStringLiteral("Quillet");
inline const QString StandardFileName = QStringLiteral("templates.txt");
inline const QString CustomFileName = QStringLiteral("custom.txt");

// Limits on the template files, shared by their readers and the writer of "custom.txt", so that
// the program never writes a file it would refuse to read. A file larger than MaxFileSize, or a
// "custom.txt" of more than MaxCustomTemplates lines, is unreadable (and so never rewritten);
// a save that would cross either limit is refused and leaves the file as it is.
//
// No real list comes near them: the installed table of about a hundred sheets is 17 KB, a line
// of "custom.txt" some 60 bytes, and nobody keeps thousands of templates of their own. Every
// line is a template, one row of the templates window, and a file at both limits still opens
// in that window in well under a second.
constexpr qint64 MaxFileSize = 1024 * 1024;
constexpr qint64 MaxCustomTemplates = 10000;

// "custom.txt" is saved by one copy of the program at a time: the lock file beside it is held
// around reading the file again, merging and replacing it. A save waits this long for another
// copy to finish; a lock left behind by a copy that died counts as free at once when that copy
// ran on this machine, and in any case once it is older than LockStaleMs, and is removed. A
// lock that can never be taken is not waited for: something other than a plain file in its
// place, a lock file that cannot be read, one left behind that cannot be removed, or one that
// cannot be created at all.
inline const QString LockFileName = QStringLiteral("custom.txt.lock");
constexpr int LockWaitMs = 3000;
constexpr int LockStaleMs = 10000;

// The program's folder inside the user's documents folder; empty when there is no documents
// folder.
QString templatesFolder();

// The lines of a text: LF, CRLF and CR all end a line; the last line counts without a line end,
// and a line end at the very end opens no further line.
QList<QByteArray> splitLines(const QByteArray &text);

// A line's bytes as text: UTF-8, or Latin-1 when the bytes are not valid UTF-8, so that a table
// written by another program still reads as something sensible.
QString decodeLine(const QByteArray &line);

// One line of the standard table: name = field 1, blank, field 3; paper from fields 9 and 10;
// label size 17 and 18; columns and rows 21 and 22; margins 23 and 24; pitches 25 (across)
// and 26 (down). Missing fields give 0.
TemplateClass fromStandardLine(const QString &line);
// Field 1 of a standard line: the key of the repeat rule.
QString standardKey(const QString &line);

// One line of "custom.txt": name, columns, rows, width, height, left margin, top margin,
// vertical pitch, horizontal pitch. No paper size is stored, so both paper fields are -1.
TemplateClass fromCustomLine(const QString &line);

// The line of "custom.txt" for a record: the nine fields, each followed by a TAB, then LF.
// TABs and line breaks inside the name become blanks, since the format cannot carry them.
QByteArray customLine(const TemplateClass &t);

// Writes `bytes` to `path` through a temporary file that replaces the old file only when
// complete; creates the folder when needed. False when nothing could be written.
bool writeWhole(const QString &path, const QByteArray &bytes);

}  // namespace TemplateFiles

class TemplateList {
public:
    TemplateList();

    // ---- The list, read-only: only the operations below change it ----
    qint64 upperBound() const { return m_templates.size() - 1; }
    // The last index of the standard block, and of the custom block (always upperBound()).
    qint64 maxStandardTemplate() const { return m_maxStandardTemplate; }
    qint64 maxCustomTemplate() const { return m_maxCustomTemplate; }
    // The record at `index`; null outside 1..upperBound.
    TemplateRef at(qint64 index) const;
    // The index of this very record, or -1 when it is not in the list.
    qint64 indexOf(const TemplateRef &record) const;
    bool isStandard(qint64 index) const { return index >= 1 && index <= m_maxStandardTemplate; }
    // True when "custom.txt" existed but could not be read when the list last read it:
    // SaveTemplates then leaves it alone, so a passing read failure never empties the user's
    // templates.
    bool customFileUnreadable() const { return m_customFileUnreadable; }

    // How long a save waits for another copy of the program to finish saving.
    int lockWaitMs() const { return m_lockWaitMs; }
    void setLockWaitMs(int ms) { m_lockWaitMs = ms; }

    // Back to index 0 only, both bounds 0.
    void reset();

    // Rebuilds the list from the two files in `folder`, first copying the installed table to
    // "templates.txt" when that file does not exist. Returns false when that copy could not be
    // made (the caller shows "Could not read default templates"); the rest is read anyway. An
    // empty `folder` (no documents folder) reads nothing and returns true.
    bool ReadTemplates(const QString &folder);

    // Appends the templates of a standard table to the standard block; a run of lines with one
    // key counts once. The text form reads the bytes of such a table, as the file form does.
    void AddAveryTemplates(const QString &file);
    void addStandardLines(const QByteArray &text);

    enum class ReadStatus { Read, Missing, Unreadable };
    // Reads "custom.txt" in `folder` as the custom block: its templates, with paper sizes -1,
    // take the block's place, and the list takes them for the file as it last read it, which
    // its next save merges onto (mergeCustomLines). A file that exists but cannot be read, or
    // lies beyond the limits (MaxFileSize, MaxCustomTemplates), leaves the block empty and
    // customFileUnreadable() set. An empty `folder` (no documents folder) reads nothing.
    // Whatever reads the user's templates reads them so: ReadTemplates, a save (the file as it
    // is now) and an editor's "OK" stored into the file itself.
    ReadStatus readCustomFile(const QString &folder);
    // The same on the bytes of such a file, as readCustomFile takes them once it has read them.
    ReadStatus readCustomBytes(const QByteArray &bytes);
    // Appends the templates of a custom file to the custom block, as templates added to the
    // list. A file beyond the limits is unreadable and adds nothing.
    ReadStatus AddTemplates(const QString &file);

    // Writes the records first..last (both included) in the custom format, replacing the file.
    // first > last writes an empty file. False when the file could not be written.
    bool SaveTemplatesFile(const QString &file, qint64 first, qint64 last) const;

    enum class SaveStatus {
        Saved,
        NoFolder,      // there is no documents folder
        Unreadable,    // "custom.txt" could not be read, at the last reading or now
        Busy,          // another copy of the program kept the file locked
        LockUnusable,  // the lock file can never be taken (lockFault says why)
        TooMany,       // more than MaxCustomTemplates templates
        TooLarge,      // the file would be larger than MaxFileSize
        WriteFailed,   // the folder, the lock or the file could not be written
    };
    // Rewrites "custom.txt" in `folder` from the custom block, as one step that no other copy
    // of the program can enter: under the lock beside the file, the file is read again, this
    // list's own changes since it last read or wrote the file are applied to it as it is now
    // (mergeCustomLines), and the result replaces it whole. When the file had changed, the
    // custom block becomes the merged list and `merged` is set, so the caller can show it anew.
    // Anything but Saved leaves the file as it was; the list keeps its changes for a later save.
    SaveStatus SaveTemplates(const QString &folder, bool *merged = nullptr);
    // Why the last save could not take the lock file: the lock was busy (held by another copy
    // longer than the wait), or why it can never be taken.
    enum class LockFault {
        None,          // taken, or busy
        NotAFile,      // a folder or anything else but a plain file stands in its place
        Unreadable,    // a lock file this program may not read, so cannot tell who holds it
        LeftBehind,    // left by a copy that has ended (or stopped long ago) and cannot be removed
        CannotCreate,  // the folder does not let the program create it
    };
    LockFault lockFault() const { return m_lockFault; }
    // The message that tells the user why this list's last save failed with `status`.
    QString saveFailureMessage(SaveStatus status, const QString &folder) const;

    // True when the custom block differs from the file as this list last read or wrote it:
    // a failed save then loses something the user did.
    bool hasOwnChanges() const;

    // Applies this list's own changes since it last read or wrote "custom.txt" to the file's
    // lines as they are now (`theirs`, written meanwhile by another copy of the program), and
    // makes the result the custom block, with `theirs` as the file last read. Each template of
    // the file as it was read is identified by its line then, duplicates one for one by their
    // places: one this list left alone takes what the other copy did to it (kept, changed or
    // deleted); one this list deleted goes, unless the other copy changed it; one this list
    // changed keeps this list's change, beside the other copy's change or in place of the
    // other copy's deletion. Templates added by either side are kept, the other's in their
    // places and this list's last. No record ever takes another template's values.
    void mergeCustomLines(const QList<QByteArray> &theirs);

    // What has become of a record of the custom block, for an editor opened on it.
    enum class Fate { InList, DeletedHere, DroppedByOther };
    Fate fateOf(const TemplateRef &record) const;

    // Stores an editor's result as this list's edit of the template the editor was opened on:
    // `record` as it was then, whose line was `openedLine`. A record still in the list takes
    // the values (keeping its paper size). One that a merge dropped because the other copy
    // changed or deleted it comes back, as the last of the list, when the editor changed it,
    // unless the file already holds a template with the very values typed (the other copy
    // made the same edit); one this list deleted stores nothing. True when something was
    // stored.
    bool storeEdit(const TemplateRef &record, const QByteArray &openedLine, const TemplateClass &typed);
    // The same for a list that never held the editor's record (its templates window has
    // closed): the template is found by its line as last written, `fileLine`. When this list
    // deleted it, nothing is stored; when it is not there at all (changed or deleted since),
    // the edit is kept as a template of its own if the editor changed anything.
    bool storeEditByLine(const QByteArray &fileLine, const QByteArray &openedLine, const TemplateClass &typed);

    // Removes the record at `index` (1..upperBound) and lowers the bounds that reach it.
    bool Delete(qint64 index);

    // Appends a record as the last of the custom block and returns its index.
    qint64 appendCustom(const TemplateRef &record);

    // The lines of "custom.txt" as this list would write them: its custom block.
    QList<QByteArray> customLines() const;

private:
    // The custom block anew: `bytes` (the file's, when `status` is Read) as what the file held
    // when read. readCustomFile's body.
    ReadStatus takeCustomFile(ReadStatus status, const QByteArray &bytes);
    // Appends the templates of a custom file's bytes; Unreadable, adding nothing, beyond the
    // limits. The one reader of the custom format's lines.
    ReadStatus appendCustomLines(const QByteArray &bytes);
    // Takes the custom block as it stands for what "custom.txt" holds: after the file has been
    // read into the list and after it is written.
    void rememberCustomFile();

    QVector<TemplateRef> m_templates;  // index 0 is always null
    qint64 m_maxStandardTemplate = 0;
    qint64 m_maxCustomTemplate = 0;
    bool m_customFileUnreadable = false;

    // Takes `lock` (on `path`) for a save: at once when it is free, after waiting up to
    // lockWaitMs() while another copy holds it, never when it can never be taken. Saved when
    // taken; otherwise Busy or LockUnusable, with m_lockFault and m_lockWaitedMs set.
    SaveStatus takeLock(QLockFile &lock, const QString &path);
    int m_lockWaitMs = TemplateFiles::LockWaitMs;
    LockFault m_lockFault = LockFault::None;
    int m_lockWaitedMs = 0;

    // The custom block as the file held it when this list last read or wrote it: each
    // template with its line then. A record no longer in the list was deleted here; one whose
    // line now differs was changed here.
    struct FileLine {
        TemplateRef record;
        QByteArray line;
    };
    QVector<FileLine> m_customFile;
    // Records of templates that a merge took out because the other copy changed or deleted
    // them, while this list had not changed them: an editor still open on one may yet.
    QHash<const TemplateClass *, TemplateRef> m_droppedByOther;
};
