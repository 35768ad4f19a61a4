#include "app/App.h"

#include "document/PreferencesFile.h"
#include "desktop/DesktopServices.h"

#include <QDir>
#include <QFileInfo>

// The preferences file: the printer offsets, read at start-up and written at quit.

namespace {

const char *const kFirstRunHint =
    "Please read the pdf help file that came with the download, to learn how to use the program "
    "(select Help from the Edit menu).";

QString prefsPath() {
    const QString folder = desktop().preferencesFolder();
    if (folder.isEmpty())
        return QString();
    return QDir(folder).filePath(QString::fromLatin1(PreferencesFile::FileName));
}

}  // namespace

void App::ReadPrefs() {
    const QString path = prefsPath();
    if (path.isEmpty())
        return;
    PreferencesFile::Offsets offsets;
    switch (PreferencesFile::read(path, offsets)) {
    case PreferencesFile::ReadStatus::Read:
        m_preferences.printerLeft = offsets.printerLeft;
        m_preferences.printerTop = offsets.printerTop;
        break;
    case PreferencesFile::ReadStatus::Missing:
        // The file is created at quit, so the hint shows until one run has ended normally.
        desktop().messageBox(nullptr, QString::fromLatin1(kFirstRunHint));
        break;
    case PreferencesFile::ReadStatus::Unreadable: break;
    }
}

void App::WritePrefs() {
    const QString path = prefsPath();
    if (path.isEmpty() || !QDir().mkpath(QFileInfo(path).absolutePath()))
        return;
    PreferencesFile::write(path, {m_preferences.printerLeft, m_preferences.printerTop});
}
