#include "templates/TemplateList.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include "platform/NumberText.h"
#include "platform/PlatformServices.h"
#include "platform/RegularFile.h"
#include "templates/TemplateResource.h"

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
    case RegularFile::Status::Opened:
        return TemplateList::ReadStatus::Read;
    case RegularFile::Status::Missing:
        return !path.isEmpty() && QFileInfo(path).isSymLink() ? TemplateList::ReadStatus::Unreadable
                                                               : TemplateList::ReadStatus::Missing;
    default:
        return TemplateList::ReadStatus::Unreadable;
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

bool TemplateList::SaveTemplates(const QString &folder) const {
    if (folder.isEmpty() || customFileUnreadable)
        return false;
    return SaveTemplatesFile(QDir(folder).filePath(CustomFileName), maxStandardTemplate + 1,
                             maxCustomTemplate);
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
