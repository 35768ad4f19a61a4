/*
 * Finds the resource folder beside the running program and reads each resource file from it once.
 * Candidates builds the two paths from the executable folder, and Path returns the first that is a
 * folder. ResourceItem::content reads its file from there, capped at MaxSize, and keeps the result
 * for the run, even when it is empty.
 */
#include "platform/ResourceFolder.h"

#include <QDir>
#include <QFileInfo>

#include "platform/PlatformServices.h"
#include "platform/RegularFile.h"

namespace ResourceFolder {

QStringList Candidates(const QString &executableFolder) {
    // Without a folder there are no candidates, so Path returns an empty string.
    if (executableFolder.isEmpty())
        return {};
    const QDir bin(executableFolder);
    return {QDir::cleanPath(bin.filePath(QStringLiteral("../Resources"))),
            QDir::cleanPath(bin.filePath(QStringLiteral("../share/quillet/Resources")))};
}

QString Path() {
    for (const QString &candidate : Candidates(platform().executableFolder()))
        if (QFileInfo(candidate).isDir())
            return candidate;
    return QString();
}

}  // namespace ResourceFolder

ResourceItem::ResourceItem(const QString &fileName) : m_fileName(fileName) {}

QByteArray ResourceItem::content() {
    if (m_loaded)
        return m_content;
    // Set first, so that a reading that fails is not repeated during the run.
    m_loaded = true;
    const QString folder = ResourceFolder::Path();
    if (folder.isEmpty())
        return m_content;
    QByteArray bytes;
    // A file that is too large, not regular or missing leaves the content empty.
    if (RegularFile::readAll(QDir(folder).filePath(m_fileName), MaxSize, bytes) == RegularFile::Status::Opened)
        m_content = bytes;
    return m_content;
}
