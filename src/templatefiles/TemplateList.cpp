#include "templatefiles/TemplateList.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QSet>
#include <QStringDecoder>
#include <QSysInfo>

#include "platform/NumberText.h"
#include "platform/PlatformServices.h"
#include "platform/RegularFile.h"
#include "platform/SafeSave.h"
#include "templatefiles/TemplateResource.h"

#include <algorithm>
#include <cerrno>
#include <limits>

#include <signal.h>
#include <sys/types.h>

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
    return SafeSave::write(path, bytes);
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
// Whether the owner a lock file names has ended, by the lines QLockFile writes into it
// (process id, program, host name, machine id, boot id): a lock of this machine whose process
// is gone, or that was taken before the machine last started. QLockFile removes such a lock.
bool ownerHasEnded(const QByteArray &content) {
    const QList<QByteArray> lines = content.split('\n');
    bool ok = false;
    const qint64 pid = lines.value(0).trimmed().toLongLong(&ok);
    if (!ok || pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return false;
    const QString host = QString::fromUtf8(lines.value(2).trimmed());
    bool thisMachine = host.isEmpty() || host == QSysInfo::machineHostName();
    const QByteArray machine = lines.value(3).trimmed();
    const QByteArray ourMachine = QSysInfo::machineUniqueId();
    if (!machine.isEmpty() && !ourMachine.isEmpty())
        thisMachine = machine == ourMachine;
    if (!thisMachine)
        return false;
    const QByteArray boot = lines.value(4).trimmed();
    if (!boot.isEmpty() && boot != QSysInfo::bootUniqueId())
        return true;
    return ::kill(pid_t(pid), 0) == -1 && errno == ESRCH;
}

// Why the lock at `path` can never be taken, judged by what stands there; None when it can
// be, or may be once its holder is done. `tried`: taking the lock has just failed, so a lock
// that QLockFile counts as left behind (its owner has ended, or it is older than the stale
// time) is one it could not remove.
TemplateList::LockFault lockFaultAt(const QString &path, bool tried) {
    using Fault = TemplateList::LockFault;
    // Read without waiting: QLockFile reads the owner from whatever stands there, and a pipe
    // would stop it for good.
    if (QFileInfo(path).isSymLink())
        return Fault::NotAFile;
    QByteArray content;
    switch (RegularFile::readAll(path, 4096, content)) {
    case RegularFile::Status::Missing: return Fault::None;
    case RegularFile::Status::NotRegular: return Fault::NotAFile;
    case RegularFile::Status::Failed: return tried ? Fault::Unreadable : Fault::None;
    case RegularFile::Status::TooLarge:
    case RegularFile::Status::Opened: break;
    }
    if (!tried)
        return Fault::None;
    const qint64 age = QFileInfo(path).lastModified().msecsTo(QDateTime::currentDateTime());
    return ownerHasEnded(content) || qAbs(age) > LockStaleMs ? Fault::LeftBehind : Fault::None;
}

// A wait in words: "3 seconds", "1 second", "0.05 seconds".
QString waitInWords(int ms) {
    return ms == 1000 ? QStringLiteral("1 second") : QStringLiteral("%1 seconds").arg(Str(ms / 1000.0));
}

}  // namespace

}  // namespace TemplateFiles

using namespace TemplateFiles;

TemplateList::TemplateList() { reset(); }

void TemplateList::reset() {
    m_templates.clear();
    m_templates.append(TemplateRef());
    m_maxStandardTemplate = 0;
    m_maxCustomTemplate = 0;
    m_customFileUnreadable = false;
    m_customFile.clear();
    m_droppedByOther.clear();
}

TemplateRef TemplateList::at(qint64 index) const {
    if (index < 1 || index > upperBound())
        return TemplateRef();
    return m_templates.at(index);
}

qint64 TemplateList::indexOf(const TemplateRef &record) const {
    if (!record)
        return -1;
    for (qint64 i = 1; i <= upperBound(); ++i)
        if (m_templates.at(i) == record)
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
    readCustomFile(folder);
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
        // The last of the standard block, before the custom block if there is one.
        m_templates.insert(++m_maxStandardTemplate, TemplateRef::create(fromStandardLine(line)));
        ++m_maxCustomTemplate;
        lastKey = key;
    }
}

TemplateList::ReadStatus TemplateList::readCustomFile(const QString &folder) {
    QByteArray bytes;
    const ReadStatus status =
        folder.isEmpty() ? ReadStatus::Missing : readWhole(QDir(folder).filePath(CustomFileName), bytes);
    return takeCustomFile(status, bytes);
}

TemplateList::ReadStatus TemplateList::readCustomBytes(const QByteArray &bytes) {
    return takeCustomFile(ReadStatus::Read, bytes);
}

TemplateList::ReadStatus TemplateList::takeCustomFile(ReadStatus status, const QByteArray &bytes) {
    m_templates.resize(m_maxStandardTemplate + 1);
    m_maxCustomTemplate = m_maxStandardTemplate;
    if (status == ReadStatus::Read)
        status = appendCustomLines(bytes);
    m_customFileUnreadable = status == ReadStatus::Unreadable;
    // What a merge took out concerned the file as read before.
    m_droppedByOther.clear();
    rememberCustomFile();
    return status;
}

TemplateList::ReadStatus TemplateList::AddTemplates(const QString &file) {
    QByteArray bytes;
    const ReadStatus status = readWhole(file, bytes);
    return status == ReadStatus::Read ? appendCustomLines(bytes) : status;
}

TemplateList::ReadStatus TemplateList::appendCustomLines(const QByteArray &bytes) {
    // The file's reading refuses a larger file before this; the same bytes from elsewhere are
    // refused alike.
    if (bytes.size() > MaxFileSize)
        return ReadStatus::Unreadable;
    const QList<QByteArray> lines = splitLines(bytes);
    if (lines.size() > MaxCustomTemplates)
        return ReadStatus::Unreadable;
    for (const QByteArray &raw : lines)
        m_templates.append(TemplateRef::create(fromCustomLine(decodeLine(raw))));
    m_maxCustomTemplate = upperBound();
    return ReadStatus::Read;
}

bool TemplateList::SaveTemplatesFile(const QString &file, qint64 first, qint64 last) const {
    if (file.isEmpty())
        return false;
    QByteArray bytes;
    for (qint64 i = qMax<qint64>(first, 1); i <= qMin(last, upperBound()); ++i)
        if (const TemplateRef t = m_templates.at(i))
            bytes += customLine(*t);
    return writeWhole(file, bytes);
}

QList<QByteArray> TemplateList::customLines() const {
    QList<QByteArray> lines;
    for (qint64 i = m_maxStandardTemplate + 1; i <= m_maxCustomTemplate; ++i)
        if (const TemplateRef t = at(i))
            lines.append(customLine(*t));
    return lines;
}

TemplateList::SaveStatus TemplateList::SaveTemplates(const QString &folder, bool *merged) {
    if (merged)
        *merged = false;
    if (folder.isEmpty())
        return SaveStatus::NoFolder;
    if (m_customFileUnreadable)
        return SaveStatus::Unreadable;
    const QDir dir(folder);
    if (!QDir().mkpath(folder))
        return SaveStatus::WriteFailed;
    const QString file = dir.filePath(CustomFileName);

    // Nobody else may read, merge or replace the file until this save is done, or two copies
    // saving at once each write their own merge and one of them is lost.
    const QString lockPath = dir.filePath(LockFileName);
    QLockFile lock(lockPath);
    lock.setStaleLockTime(LockStaleMs);
    const SaveStatus locked = takeLock(lock, lockPath);
    if (locked != SaveStatus::Saved)
        return locked;

    // Every save rewrites the whole file, so first take in what another copy of the program
    // has written since this list last read or wrote it. A file that has gone is no such news;
    // one that cannot be read now is left alone, as at reading.
    TemplateList disk;
    const ReadStatus status = disk.readCustomFile(folder);
    if (status == ReadStatus::Unreadable)
        return SaveStatus::Unreadable;
    if (status == ReadStatus::Read) {
        // The list that read the file holds each template's line already.
        QList<QByteArray> theirs;
        theirs.reserve(disk.m_customFile.size());
        for (const FileLine &f : std::as_const(disk.m_customFile))
            theirs.append(f.line);
        bool same = theirs.size() == m_customFile.size();
        for (qsizetype i = 0; same && i < theirs.size(); ++i)
            same = theirs.at(i) == m_customFile.at(i).line;
        if (!same) {
            mergeCustomLines(theirs);
            if (merged)
                *merged = true;
        }
    }

    // Never write what the next reading would refuse.
    if (m_maxCustomTemplate - m_maxStandardTemplate > MaxCustomTemplates)
        return SaveStatus::TooMany;
    QByteArray bytes;
    for (const QByteArray &line : customLines()) {
        bytes += line;
        if (bytes.size() > MaxFileSize)
            return SaveStatus::TooLarge;
    }
    if (!writeWhole(file, bytes))
        return SaveStatus::WriteFailed;
    rememberCustomFile();
    return SaveStatus::Saved;
}

TemplateList::SaveStatus TemplateList::takeLock(QLockFile &lock, const QString &path) {
    m_lockWaitedMs = 0;
    // Nothing but a plain file in the lock's place is ever handed to QLockFile.
    m_lockFault = lockFaultAt(path, false);
    if (m_lockFault != LockFault::None)
        return SaveStatus::LockUnusable;
    auto attempt = [&](int waitMs) {
        if (lock.tryLock(waitMs))
            return SaveStatus::Saved;
        m_lockFault = lock.error() == QLockFile::LockFailedError ? lockFaultAt(path, true) : LockFault::CannotCreate;
        return m_lockFault == LockFault::None ? SaveStatus::Busy : SaveStatus::LockUnusable;
    };
    // One try first: a lock that can never be taken is told at once, not after the wait.
    SaveStatus status = attempt(0);
    // Another copy may have been removing a lock left behind just then: once more before it
    // counts as one nobody can remove.
    if (m_lockFault == LockFault::LeftBehind)
        status = attempt(0);
    if (status != SaveStatus::Busy)
        return status;
    status = attempt(m_lockWaitMs);
    if (status == SaveStatus::Busy)
        m_lockWaitedMs = m_lockWaitMs;
    return status;
}

QString TemplateList::saveFailureMessage(SaveStatus status, const QString &folder) const {
    const QString file = QDir::toNativeSeparators(QDir(folder).filePath(CustomFileName));
    const QString lockFile = QDir::toNativeSeparators(QDir(folder).filePath(LockFileName));
    switch (status) {
    case SaveStatus::Saved: return QString();
    case SaveStatus::NoFolder:
        return QStringLiteral("Your templates could not be saved: there is no documents folder to keep them in.");
    case SaveStatus::Unreadable:
        return QStringLiteral(
                   "Your templates could not be saved: the file \"%1\" that holds them cannot be read, "
                   "so it is left as it is.")
            .arg(file);
    case SaveStatus::Busy:
        return QStringLiteral(
                   "Your templates could not be saved: another copy of the program kept \"%1\" busy "
                   "for more than %2.")
            .arg(file, waitInWords(m_lockWaitedMs));
    case SaveStatus::LockUnusable:
        switch (m_lockFault) {
        case LockFault::NotAFile:
            return QStringLiteral(
                       "Your templates could not be saved: \"%1\" stands where the program keeps the lock "
                       "file that lets one copy of it save at a time, and it is not a plain file, so no copy "
                       "can ever save. Please remove \"%1\", then save again.")
                .arg(lockFile);
        case LockFault::Unreadable:
            return QStringLiteral(
                       "Your templates could not be saved: the lock file \"%1\" cannot be read, so the "
                       "program cannot tell whether another copy of it is saving. If no other copy is "
                       "running, please remove \"%1\", then save again.")
                .arg(lockFile);
        case LockFault::LeftBehind:
            return QStringLiteral(
                       "Your templates could not be saved: the lock file \"%1\" was left behind by a copy of "
                       "the program that has ended, and this program may not remove it. Please remove "
                       "\"%1\", then save again.")
                .arg(lockFile);
        case LockFault::CannotCreate:
        case LockFault::None: break;
        }
        return QStringLiteral(
                   "Your templates could not be saved: the lock file \"%1\" cannot be created. Please make "
                   "sure you may write in the folder \"%2\", then save again.")
            .arg(lockFile, QDir::toNativeSeparators(folder));
    case SaveStatus::TooMany:
        return QStringLiteral(
                   "Your templates could not be saved: there are more than %1 of them. "
                   "Please delete some.")
            .arg(MaxCustomTemplates);
    case SaveStatus::TooLarge:
        return QStringLiteral(
                   "Your templates could not be saved: together they would take more than %1 bytes. "
                   "Please delete some or shorten their names.")
            .arg(MaxFileSize);
    case SaveStatus::WriteFailed:
        return QStringLiteral("Your templates could not be saved: \"%1\" could not be written.").arg(file);
    }
    return QString();
}

bool TemplateList::hasOwnChanges() const {
    const QList<QByteArray> lines = customLines();
    if (lines.size() != m_customFile.size())
        return true;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (at(m_maxStandardTemplate + 1 + i) != m_customFile.at(i).record || lines.at(i) != m_customFile.at(i).line)
            return true;
    return false;
}

void TemplateList::rememberCustomFile() {
    m_customFile.clear();
    for (qint64 i = m_maxStandardTemplate + 1; i <= m_maxCustomTemplate; ++i)
        if (const TemplateRef t = at(i))
            m_customFile.append({t, customLine(*t)});
}

namespace {
// Differences larger than this many pairs of lines are not worth a table of the longest common
// run of lines (16 MB); such lists are paired line by line instead.
constexpr qint64 MaxAlignCells = 4 * 1000 * 1000;

// Pairs the lines of `a` with like lines of `b`, keeping both in order: for each line of `a`
// the index of its partner in `b`, or -1. The pairs are a longest common run of lines, found
// after the like lines at both ends are paired, so that of two equal lines the one in the
// same place is taken.
QVector<qsizetype> alignLines(const QList<QByteArray> &a, const QList<QByteArray> &b) {
    const qsizetype n = a.size(), m = b.size();
    QVector<qsizetype> match(n, -1);
    qsizetype lo = 0;
    while (lo < n && lo < m && a.at(lo) == b.at(lo)) {
        match[lo] = lo;
        ++lo;
    }
    qsizetype endA = n, endB = m;
    while (endA > lo && endB > lo && a.at(endA - 1) == b.at(endB - 1))
        match[--endA] = --endB;
    const qsizetype rows = endA - lo, cols = endB - lo;
    if (rows == 0 || cols == 0)
        return match;

    // Lines as numbers, so that the comparisons below are cheap.
    QHash<QByteArray, int> ids;
    QVector<int> x(rows), y(cols);
    for (qsizetype i = 0; i < rows; ++i)
        x[i] = ids.insert(a.at(lo + i), ids.value(a.at(lo + i), int(ids.size()))).value();
    for (qsizetype j = 0; j < cols; ++j)
        y[j] = ids.contains(b.at(lo + j)) ? ids.value(b.at(lo + j)) : -1;

    if (qint64(rows + 1) * (cols + 1) <= MaxAlignCells) {
        // length[i][j]: the longest common run of x[i..] and y[j..].
        const qsizetype width = cols + 1;
        QVector<qint32> length((rows + 1) * width, 0);
        for (qsizetype i = rows - 1; i >= 0; --i)
            for (qsizetype j = cols - 1; j >= 0; --j)
                length[i * width + j] = x[i] == y[j] ? length[(i + 1) * width + j + 1] + 1
                                                     : qMax(length[(i + 1) * width + j], length[i * width + j + 1]);
        qsizetype i = 0, j = 0;
        while (i < rows && j < cols) {
            if (x[i] == y[j]) {
                match[lo + i] = lo + j;
                ++i;
                ++j;
            } else if (length[(i + 1) * width + j] >= length[i * width + j + 1]) {
                ++i;
            } else {
                ++j;
            }
        }
        return match;
    }

    // Each line of `a` with the next like line of `b`.
    QHash<int, QList<qsizetype>> places;
    for (qsizetype j = 0; j < cols; ++j)
        if (y[j] >= 0)
            places[y[j]].append(j);
    qsizetype next = 0;
    for (qsizetype i = 0; i < rows; ++i) {
        const QList<qsizetype> at = places.value(x[i]);
        const auto it = std::lower_bound(at.begin(), at.end(), next);
        if (it != at.end()) {
            match[lo + i] = lo + *it;
            next = *it + 1;
        }
    }
    return match;
}

// Stores `typed` into `record`, keeping the paper size the record has (the editor shows none).
void assignShown(TemplateClass &record, const TemplateClass &typed) {
    const double paperWidth = record.paperWidth, paperHeight = record.paperHeight;
    record = typed;
    record.paperWidth = paperWidth;
    record.paperHeight = paperHeight;
}
}  // namespace

void TemplateList::mergeCustomLines(const QList<QByteArray> &theirs) {
    const QVector<FileLine> base = m_customFile;
    QList<QByteArray> baseLines;
    baseLines.reserve(base.size());
    for (const FileLine &b : base)
        baseLines.append(b.line);
    const QVector<qsizetype> match = alignLines(baseLines, theirs);

    QVector<TemplateRef> ours;
    QSet<const TemplateClass *> inList, inBase;
    for (qint64 i = m_maxStandardTemplate + 1; i <= m_maxCustomTemplate; ++i)
        if (const TemplateRef t = at(i)) {
            ours.append(t);
            inList.insert(t.data());
        }
    for (const FileLine &b : base)
        inBase.insert(b.record.data());

    QVector<TemplateRef> result;
    QVector<FileLine> now;  // the file as it is now, for the next save
    // This list's changes to templates the other copy changed or deleted: they go after what
    // the other copy has in their place.
    QVector<TemplateRef> pending;
    qsizetype j = 0;
    auto takeTheirsUpTo = [&](qsizetype end) {
        for (; j < end; ++j) {
            const QByteArray &line = theirs.at(j);
            // Both copies changed a template alike: one template.
            const auto alike = std::find_if(pending.begin(), pending.end(),
                                            [&line](const TemplateRef &t) { return customLine(*t) == line; });
            if (alike != pending.end()) {
                result.append(*alike);
                now.append({*alike, line});
                pending.erase(alike);
                continue;
            }
            const TemplateRef t = TemplateRef::create(fromCustomLine(decodeLine(line.chopped(1))));
            result.append(t);
            now.append({t, line});
        }
        result += pending;
        pending.clear();
    };

    for (qsizetype i = 0; i < base.size(); ++i) {
        const FileLine &b = base.at(i);
        const bool kept = inList.contains(b.record.data());
        const bool changed = kept && customLine(*b.record) != b.line;
        if (match.at(i) < 0) {
            // The other copy changed or deleted it.
            if (changed)
                pending.append(b.record);
            else if (kept)
                m_droppedByOther.insert(b.record.data(), b.record);
            continue;
        }
        takeTheirsUpTo(match.at(i));
        // Still in the file: this list's record stands for it, with its change if any, or,
        // when this list deleted it, is gone from the list and goes from the file at the write.
        if (kept)
            result.append(b.record);
        now.append({b.record, theirs.at(j)});
        ++j;
    }
    takeTheirsUpTo(theirs.size());

    // This list's own additions come last, as they were made.
    for (const TemplateRef &t : ours)
        if (!inBase.contains(t.data()))
            result.append(t);

    m_templates.resize(m_maxStandardTemplate + 1);
    for (const TemplateRef &t : result)
        m_templates.append(t);
    m_maxCustomTemplate = upperBound();
    m_customFile = now;
}

TemplateList::Fate TemplateList::fateOf(const TemplateRef &record) const {
    if (indexOf(record) >= 0)
        return Fate::InList;
    if (record && m_droppedByOther.contains(record.data()))
        return Fate::DroppedByOther;
    return Fate::DeletedHere;
}

bool TemplateList::storeEdit(const TemplateRef &record, const QByteArray &openedLine, const TemplateClass &typed) {
    switch (fateOf(record)) {
    case Fate::InList: assignShown(*record, typed); return true;
    case Fate::DroppedByOther: {
        // The other copy's change or deletion stands unless the editor changed the template;
        // an edit the other copy has already made alike is that one template, not a second.
        const QByteArray line = customLine(typed);
        if (line == openedLine)
            return false;
        for (const FileLine &f : m_customFile)
            if (f.line == line && indexOf(f.record) >= 0 && customLine(*f.record) == line)
                return false;
        assignShown(*record, typed);
        m_droppedByOther.remove(record.data());
        appendCustom(record);
        return true;
    }
    case Fate::DeletedHere: return false;
    }
    return false;
}

bool TemplateList::storeEditByLine(const QByteArray &fileLine, const QByteArray &openedLine,
                                   const TemplateClass &typed) {
    bool deletedHere = false;
    for (const FileLine &b : m_customFile) {
        if (b.line != fileLine)
            continue;
        if (indexOf(b.record) < 0) {
            deletedHere = true;
        } else if (customLine(*b.record) == b.line) {
            assignShown(*b.record, typed);
            return true;
        }
    }
    if (deletedHere || customLine(typed) == openedLine)
        return false;
    auto t = TemplateRef::create(typed);
    appendCustom(t);
    return true;
}

bool TemplateList::Delete(qint64 index) {
    if (index < 1 || index > upperBound())
        return false;
    m_templates.remove(index);
    if (m_maxStandardTemplate >= index)
        --m_maxStandardTemplate;
    if (m_maxCustomTemplate >= index)
        --m_maxCustomTemplate;
    return true;
}

qint64 TemplateList::appendCustom(const TemplateRef &record) {
    m_templates.append(record);
    m_maxCustomTemplate = upperBound();
    return m_maxCustomTemplate;
}
