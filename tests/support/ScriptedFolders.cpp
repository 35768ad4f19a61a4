/*
 * Creates the documents and program folders inside the temporary directory and, when asked,
 * installs itself as the platform, keeping the previous one to restore.
 */
#include "support/ScriptedFolders.h"

#include <QDir>

ScriptedFolders::ScriptedFolders(bool install) {
    const QString base = m_dir.path();
    documents = base + QStringLiteral("/Documents");
    executable = base + QStringLiteral("/App/bin");
    for (const QString &folder : {documents, executable})
        QDir().mkpath(folder);
    if (install) {
        m_previous = setPlatform(this);
        m_installed = true;
    }
}

ScriptedFolders::~ScriptedFolders() {
    if (m_installed)
        setPlatform(m_previous);
}
