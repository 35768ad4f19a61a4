#pragma once
// PlatformServices for tests of the logic: the documents folder and the program's folder live
// inside a temporary directory that disappears with the object. No dialog, clock or network:
// the windows' tests use ScriptedPlatform, which adds the desktop's side to these folders.
//
//   ScriptedFolders sp;  // installs itself; the destructor puts the old one back
//   writeBytes(QDir(sp.executable).filePath("../Resources/template.txt"), ...);
//   ... run the code, which finds its files in sp.documents ...

#include "platform/PlatformServices.h"

#include <QString>
#include <QTemporaryDir>

class ScriptedFolders : public PlatformServices {
public:
    // With `install` the object installs itself as platform() and restores the previous
    // services when destroyed.
    explicit ScriptedFolders(bool install = true);
    ~ScriptedFolders() override;
    ScriptedFolders(const ScriptedFolders &) = delete;
    ScriptedFolders &operator=(const ScriptedFolders &) = delete;

    // --- Folders (created by the constructor inside the temporary directory; settable). ---
    QString documents, executable;
    QString root() const { return m_dir.path(); }

    // PlatformServices
    QString documentsFolder() override { return documents; }
    QString executableFolder() override { return executable; }

private:
    QTemporaryDir m_dir;
    bool m_installed = false;
    PlatformServices *m_previous = nullptr;
};
