/*
 * Loads the installed template table once and keeps the bytes for the rest of the run. A missing
 * resource folder, a path that is not a regular file, or a read error all give empty bytes. That
 * empty result is cached as well, until resetTemplateResourceForTesting clears the flag.
 */
#include "templates/TemplateResource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/ResourceFolder.h"

namespace {
bool g_loaded = false;
QByteArray g_permaText;
}  // namespace

QByteArray templateResource() {
    if (g_loaded)
        return g_permaText;
    g_loaded = true;
    // The build's Resources beside the program's folder, or the installed ones.
    const QString folder = ResourceFolder::Path();
    if (folder.isEmpty())
        return g_permaText;
    const QString path = QDir(folder).filePath(QStringLiteral("template.txt"));
    if (!QFileInfo(path).isFile())
        return g_permaText;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        g_permaText = file.readAll();
        // A read that ends in error keeps nothing, so a partly read table is never returned.
        if (file.error() != QFileDevice::NoError)
            g_permaText.clear();
    }
    return g_permaText;
}

void resetTemplateResourceForTesting() {
    g_loaded = false;
    g_permaText.clear();
}
