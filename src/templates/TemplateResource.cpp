#include "templates/TemplateResource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/PlatformServices.h"

namespace {
bool g_loaded = false;
QByteArray g_permaText;
}  // namespace

QByteArray templateResource() {
    if (g_loaded)
        return g_permaText;
    g_loaded = true;
    const QString executableFolder = platform().executableFolder();
    if (executableFolder.isEmpty())
        return g_permaText;
    QDir resources(executableFolder);
    if (!resources.cdUp() || !resources.cd(QStringLiteral("Resources")))
        return g_permaText;
    const QString path = resources.filePath(QStringLiteral("template.txt"));
    if (!QFileInfo(path).isFile())
        return g_permaText;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        g_permaText = file.readAll();
        if (file.error() != QFileDevice::NoError)
            g_permaText.clear();
    }
    return g_permaText;
}

void resetTemplateResourceForTesting() {
    g_loaded = false;
    g_permaText.clear();
}
