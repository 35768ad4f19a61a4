#pragma once
// The template list of the templates window and the two template files.
//
// Index 0 of `templates` holds no record. Indexes 1..maxStandardTemplate are the standard block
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
#include <QList>
#include <QString>
#include <QVector>

#include "templates/TemplateClass.h"

namespace TemplateFiles {

inline const QString FolderName = QStringLiteral("Quillet");
inline const QString StandardFileName = QStringLiteral("templates.txt");
inline const QString CustomFileName = QStringLiteral("custom.txt");

// Template files larger than this are unreadable (and so "custom.txt" is never rewritten). The
// installed table of about a hundred sheets is 17 KB, a line of it some 160 bytes and a line of
// "custom.txt" some 60, so a table of thousands of sheets or a list of over ten thousand of the
// user's own templates still fits. Every line is a template, which costs the list some 200 bytes
// and the window as much again: a million empty lines is the most this lets in (about a second
// and 220 MB for the list), where 10 MB of them would take 15 s and 2 GB.
constexpr qint64 MaxFileSize = 1024 * 1024;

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

    QVector<TemplateRef> templates;  // index 0 is always null
    qint64 maxStandardTemplate = 0;
    qint64 maxCustomTemplate = 0;
    // Set by ReadTemplates when "custom.txt" exists but could not be read: SaveTemplates then
    // leaves it alone, so a passing read failure never empties the user's templates.
    bool customFileUnreadable = false;

    qint64 upperBound() const { return templates.size() - 1; }
    // The record at `index`; null outside 1..upperBound.
    TemplateRef at(qint64 index) const;
    // The index of this very record, or -1 when it is not in the list.
    qint64 indexOf(const TemplateRef &record) const;
    bool isStandard(qint64 index) const { return index >= 1 && index <= maxStandardTemplate; }

    // Back to index 0 only, both bounds 0.
    void reset();

    // Rebuilds the list from the two files in `folder`, first copying the installed table to
    // "templates.txt" when that file does not exist. Returns false when that copy could not be
    // made (the caller shows "Could not read default templates"); the rest is read anyway. An
    // empty `folder` (no documents folder) reads nothing and returns true.
    bool ReadTemplates(const QString &folder);

    // Appends the templates of a standard table; a run of lines with one key counts once.
    void AddAveryTemplates(const QString &file);

    enum class ReadStatus { Read, Missing, Unreadable };
    // Appends the templates of a custom file, with paper sizes -1.
    ReadStatus AddTemplates(const QString &file);

    // Writes the records first..last (both included) in the custom format, replacing the file.
    // first > last writes an empty file. False when the file could not be written.
    bool SaveTemplatesFile(const QString &file, qint64 first, qint64 last) const;

    // Rewrites "custom.txt" in `folder` from the custom block. False when nothing was written
    // (no folder, the file could not be read at the last reading or cannot be read now, or the
    // write failed). When another copy of the program has changed the file since this list
    // last read or wrote it, its changes are first taken into the custom block (see
    // mergeCustomFile) and `merged` is set, so the caller can show the list anew.
    bool SaveTemplates(const QString &folder, bool *merged = nullptr);

    // Takes the custom block as it stands for what "custom.txt" holds: called after the file
    // has been read into the list (ReadTemplates does so itself) and after it is written.
    void rememberCustomFile();

    // Removes the record at `index` (1..upperBound) and lowers the bounds that reach it.
    bool Delete(qint64 index);

    // Appends a record as the last of the custom block and returns its index.
    qint64 appendCustom(const TemplateRef &record);

    // Adds records from lines of text (the readers' bodies, also used on bytes in memory).
    void addStandardLines(const QByteArray &text);
    void addCustomLines(const QByteArray &text);

private:
    // A three-way merge of the custom block: what the file held when this list last read or
    // wrote it (the base), what it holds now (`disk`, another copy's work) and the custom block
    // (this list's work). Templates the other copy added or changed are taken in, in their
    // places; those it deleted go unless this list changed them; this list's own additions,
    // changes and deletions stand; where both changed one template differently, both versions
    // are kept. The base then becomes the file as it is now.
    void mergeCustomFile(const TemplateList &disk);

    // The custom block as the file held it: each record of the list with its line then, or a
    // null record for a line whose template this list has since deleted.
    struct FileLine {
        TemplateRef record;
        QByteArray line;
    };
    QVector<FileLine> m_customFile;
};
