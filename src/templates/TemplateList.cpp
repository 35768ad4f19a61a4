#include "templates/TemplateList.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>

#include "platform/NumberText.h"
#include "platform/PlatformServices.h"
#include "platform/RegularFile.h"
#include "templates/TemplateResource.h"

#include <algorithm>

using NumberText::NthField;
using NumberText::Str;
using NumberText::ToInt64;
using NumberText::Val;

namespace TemplateFiles {

QString templatesFolder() {
    const QString documents = platform().documentsFolder();
    if (documents.isEmpty())
        return QString();
    return QDir(documents).filePath(FolderName);
}

QList<QByteArray> splitLines(const QByteArray &text) {
    QList<QByteArray> lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = text.at(i);
        if (c != '\n' && c != '\r')
            continue;
        lines.append(text.mid(start, i - start));
        if (c == '\r' && i + 1 < n && text.at(i + 1) == '\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

QString decodeLine(const QByteArray &line) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(line);
    if (utf8.hasError())
        return QString::fromLatin1(line);
    return text;
}

namespace {
const QString Tab = QStringLiteral("\t");
QString field(const QString &line, int n) { return NthField(line, Tab, n); }
qint64 count(const QString &text) { return ToInt64(Val(text)); }
}  // namespace

QString standardKey(const QString &line) { return field(line, 1); }

TemplateClass fromStandardLine(const QString &line) {
    TemplateClass t;
    t.name = field(line, 1) + QLatin1Char(' ') + field(line, 3);
    t.columns = count(field(line, 21));
    t.rows = count(field(line, 22));
    t.width = Val(field(line, 17));
    t.height = Val(field(line, 18));
    t.leftMargin = Val(field(line, 23));
    t.topMargin = Val(field(line, 24));
    t.rowSpacing = Val(field(line, 26));
    t.columnSpacing = Val(field(line, 25));
    t.paperWidth = Val(field(line, 9));
    t.paperHeight = Val(field(line, 10));
    return t;
}

TemplateClass fromCustomLine(const QString &line) {
    TemplateClass t;
    t.name = field(line, 1);
    t.columns = count(field(line, 2));
    t.rows = count(field(line, 3));
    t.width = Val(field(line, 4));
    t.height = Val(field(line, 5));
    t.leftMargin = Val(field(line, 6));
    t.topMargin = Val(field(line, 7));
    t.rowSpacing = Val(field(line, 8));
    t.columnSpacing = Val(field(line, 9));
    t.paperWidth = -1;
    t.paperHeight = -1;
    return t;
}

QByteArray customLine(const TemplateClass &t) {
    QString name = t.name;
    name.replace(QLatin1Char('\t'), QLatin1Char(' '));
    name.replace(QLatin1Char('\r'), QLatin1Char(' '));
    name.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QStringList fields{name,
                             QString::number(t.columns),
                             QString::number(t.rows),
                             Str(t.width),
                             Str(t.height),
                             Str(t.leftMargin),
                             Str(t.topMargin),
                             Str(t.rowSpacing),
                             Str(t.columnSpacing)};
    QByteArray line;
    for (const QString &f : fields) {
        line += f.toUtf8();
        line += '\t';
    }
    line += '\n';
    return line;
}

bool writeWhole(const QString &path, const QByteArray &bytes) {
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

namespace {
// Reads a regular file whole. Anything that is not a regular file (a folder, a device, a pipe)
// counts as unreadable, so no read can block or run without end; so does a file larger than
// any template list (MaxFileSize). A link to nothing counts as present and unreadable: nothing
// is ever written through it.
TemplateList::ReadStatus readWhole(const QString &path, QByteArray &bytes) {
    switch (RegularFile::readAll(path, MaxFileSize, bytes)) {
    case RegularFile::Status::Opened: return TemplateList::ReadStatus::Read;
    case RegularFile::Status::Missing:
        return !path.isEmpty() && QFileInfo(path).isSymLink() ? TemplateList::ReadStatus::Unreadable
                                                              : TemplateList::ReadStatus::Missing;
    default: return TemplateList::ReadStatus::Unreadable;
    }
}
}  // namespace

}  // namespace TemplateFiles

using namespace TemplateFiles;

TemplateList::TemplateList() { reset(); }

void TemplateList::reset() {
    templates.clear();
    templates.append(TemplateRef());
    maxStandardTemplate = 0;
    maxCustomTemplate = 0;
    customFileUnreadable = false;
    m_customFile.clear();
}

TemplateRef TemplateList::at(qint64 index) const {
    if (index < 1 || index > upperBound())
        return TemplateRef();
    return templates.at(index);
}

qint64 TemplateList::indexOf(const TemplateRef &record) const {
    if (!record)
        return -1;
    for (qint64 i = 1; i <= upperBound(); ++i)
        if (templates.at(i) == record)
            return i;
    return -1;
}

bool TemplateList::ReadTemplates(const QString &folder) {
    reset();
    if (folder.isEmpty())
        return true;
    const QDir dir(folder);
    const QString standard = dir.filePath(StandardFileName);
    bool copied = true;
    const QFileInfo info(standard);
    // A dangling link counts as present: the copy never writes through or over it.
    if (!info.exists() && !info.isSymLink())
        copied = writeWhole(standard, templateResource());
    AddAveryTemplates(standard);
    maxStandardTemplate = upperBound();
    customFileUnreadable = AddTemplates(dir.filePath(CustomFileName)) == ReadStatus::Unreadable;
    maxCustomTemplate = upperBound();
    rememberCustomFile();
    return copied;
}

void TemplateList::AddAveryTemplates(const QString &file) {
    QByteArray bytes;
    if (readWhole(file, bytes) != ReadStatus::Read)
        return;
    addStandardLines(bytes);
}

void TemplateList::addStandardLines(const QByteArray &text) {
    QString lastKey;
    for (const QByteArray &raw : splitLines(text)) {
        const QString line = decodeLine(raw);
        const QString key = standardKey(line);
        // Product codes are compared without regard to case, like every other name here.
        if (key.compare(lastKey, Qt::CaseInsensitive) == 0)
            continue;
        templates.append(TemplateRef::create(fromStandardLine(line)));
        lastKey = key;
    }
    maxCustomTemplate = upperBound();
}

TemplateList::ReadStatus TemplateList::AddTemplates(const QString &file) {
    QByteArray bytes;
    const ReadStatus status = readWhole(file, bytes);
    if (status == ReadStatus::Read)
        addCustomLines(bytes);
    return status;
}

void TemplateList::addCustomLines(const QByteArray &text) {
    for (const QByteArray &raw : splitLines(text))
        templates.append(TemplateRef::create(fromCustomLine(decodeLine(raw))));
    maxCustomTemplate = upperBound();
}

bool TemplateList::SaveTemplatesFile(const QString &file, qint64 first, qint64 last) const {
    if (file.isEmpty())
        return false;
    QByteArray bytes;
    for (qint64 i = qMax<qint64>(first, 1); i <= qMin(last, upperBound()); ++i)
        if (const TemplateRef t = templates.at(i))
            bytes += customLine(*t);
    return writeWhole(file, bytes);
}

bool TemplateList::SaveTemplates(const QString &folder, bool *merged) {
    if (merged)
        *merged = false;
    if (folder.isEmpty() || customFileUnreadable)
        return false;
    const QString file = QDir(folder).filePath(CustomFileName);

    // Every save rewrites the whole file, so first take in what another copy of the program
    // has written since this list last read or wrote it. A file that has gone is no such news;
    // one that cannot be read now is left alone, as at reading.
    TemplateList disk;
    const ReadStatus status = disk.AddTemplates(file);
    if (status == ReadStatus::Unreadable)
        return false;
    if (status == ReadStatus::Read) {
        bool same = disk.upperBound() == m_customFile.size();
        for (qint64 i = 1; same && i <= disk.upperBound(); ++i)
            same = customLine(*disk.at(i)) == m_customFile.at(i - 1).line;
        if (!same) {
            mergeCustomFile(disk);
            if (merged)
                *merged = true;
        }
    }

    if (!SaveTemplatesFile(file, maxStandardTemplate + 1, maxCustomTemplate))
        return false;
    rememberCustomFile();
    return true;
}

void TemplateList::rememberCustomFile() {
    m_customFile.clear();
    for (qint64 i = maxStandardTemplate + 1; i <= maxCustomTemplate; ++i)
        if (const TemplateRef t = at(i))
            m_customFile.append({t, customLine(*t)});
}

void TemplateList::mergeCustomFile(const TemplateList &disk) {
    const QVector<FileLine> &base = m_customFile;
    QList<QByteArray> theirs;
    for (qint64 i = 1; i <= disk.upperBound(); ++i)
        theirs.append(customLine(*disk.at(i)));

    // This list's side: which records of the base it still holds, and which it changed.
    QVector<TemplateRef> ours;
    QSet<const TemplateClass *> ourRecords, baseRecords;
    for (qint64 i = maxStandardTemplate + 1; i <= maxCustomTemplate; ++i)
        if (const TemplateRef t = at(i)) {
            ours.append(t);
            ourRecords.insert(t.data());
        }
    for (const FileLine &b : base)
        if (b.record)
            baseRecords.insert(b.record.data());
    auto kept = [&ourRecords](const TemplateRef &t) { return t && ourRecords.contains(t.data()); };
    auto changed = [](const FileLine &b) { return customLine(*b.record) != b.line; };

    // Where each line stands in the base and in the file now, to find the next one alike.
    QHash<QByteArray, QList<qsizetype>> inBase, inTheirs;
    for (qsizetype i = 0; i < base.size(); ++i)
        inBase[base.at(i).line].append(i);
    for (qsizetype j = 0; j < theirs.size(); ++j)
        inTheirs[theirs.at(j)].append(j);
    auto nextAfter = [](const QHash<QByteArray, QList<qsizetype>> &where, const QByteArray &line, qsizetype from) {
        const QList<qsizetype> places = where.value(line);
        const auto it = std::upper_bound(places.begin(), places.end(), from);
        return it == places.end() ? qsizetype(-1) : *it;
    };

    QVector<TemplateRef> result;
    QVector<FileLine> now;  // the base for the next save: the file as it is now
    auto theirRecord = [&](qsizetype j) {
        TemplateRef t = TemplateRef::create(*disk.at(j + 1));
        result.append(t);
        now.append({t, theirs.at(j)});
    };

    // Walk both versions of the file side by side: a line in both is one template both still
    // have; a base line missing from the file now was deleted or changed by the other copy; a
    // line of the file now missing from the base was added or is a changed one.
    qsizetype i = 0, j = 0;
    while (i < base.size() || j < theirs.size()) {
        enum { Same, Changed, Removed, Added } step;
        if (i < base.size() && j < theirs.size() && base.at(i).line == theirs.at(j)) {
            step = Same;
        } else if (i >= base.size()) {
            step = Added;
        } else if (j >= theirs.size()) {
            step = Removed;
        } else {
            const qsizetype baseLater = nextAfter(inTheirs, base.at(i).line, j);
            const qsizetype theirsLater = nextAfter(inBase, theirs.at(j), i);
            if (baseLater < 0 && theirsLater < 0)
                step = Changed;
            else if (theirsLater < 0 || (baseLater >= 0 && baseLater - j <= theirsLater - i))
                step = Added;
            else
                step = Removed;
        }

        switch (step) {
        case Same: {
            const FileLine &b = base.at(i);
            if (kept(b.record)) {
                result.append(b.record);
                now.append({b.record, b.line});
            } else {
                now.append({TemplateRef(), b.line});  // deleted here
            }
            ++i;
            ++j;
            break;
        }
        case Changed: {
            const FileLine &b = base.at(i);
            if (kept(b.record) && !changed(b)) {
                // Only the other copy changed it: the record takes its values, keeping its
                // paper size, and stays the one any open editor holds.
                const double paperWidth = b.record->paperWidth, paperHeight = b.record->paperHeight;
                *b.record = *disk.at(j + 1);
                b.record->paperWidth = paperWidth;
                b.record->paperHeight = paperHeight;
                result.append(b.record);
                now.append({b.record, theirs.at(j)});
            } else if (kept(b.record)) {
                // Both changed it: keep both versions, unless they agree.
                result.append(b.record);
                if (customLine(*b.record) == theirs.at(j))
                    now.append({b.record, theirs.at(j)});
                else
                    theirRecord(j);
            } else {
                theirRecord(j);  // deleted here, changed there: the change is kept
            }
            ++i;
            ++j;
            break;
        }
        case Removed: {
            const FileLine &b = base.at(i);
            if (kept(b.record) && changed(b))
                result.append(b.record);  // deleted there, changed here: the change is kept
            ++i;
            break;
        }
        case Added:
            theirRecord(j);
            ++j;
            break;
        }
    }

    // This list's own additions come last, as they were made.
    for (const TemplateRef &t : ours)
        if (!baseRecords.contains(t.data()))
            result.append(t);

    templates.resize(maxStandardTemplate + 1);
    for (const TemplateRef &t : result)
        templates.append(t);
    maxCustomTemplate = upperBound();
    m_customFile = now;
}

bool TemplateList::Delete(qint64 index) {
    if (index < 1 || index > upperBound())
        return false;
    templates.remove(index);
    if (maxStandardTemplate >= index)
        --maxStandardTemplate;
    if (maxCustomTemplate >= index)
        --maxCustomTemplate;
    return true;
}

qint64 TemplateList::appendCustom(const TemplateRef &record) {
    templates.append(record);
    maxCustomTemplate = upperBound();
    return maxCustomTemplate;
}
