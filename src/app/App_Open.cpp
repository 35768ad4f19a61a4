#include "app/App.h"

#include "mainwindow/MainWindow.h"
#include "platform/PlatformServices.h"

#include <QFileInfo>

// Opening stored designs.

void App::Event_OpenDocument(const QString &path) {
    OpenDocument(path);
}

MainWindow *App::OpenDocument(const QString &path) {
    if (path.isEmpty())
        return nullptr;
    MainWindow *window = NewDocument();
    const QString file = QFileInfo(path).absoluteFilePath();
    window->thisFile = file;
    // A file that does not read whole as a design still shows what could be read, but the
    // window is not bound to it: a later Save asks for a name, so a partial read never
    // overwrites the original. A name where no file stands yet (named on the command line)
    // has nothing to lose and stays bound: Save creates it.
    if (!window->LoadSettings(file) && QFileInfo::exists(file))
        window->thisFile.clear();
    window->PopulateListBox();
    window->setWindowTitle(QStringLiteral("Quillet - ") + QFileInfo(file).fileName());
    return window;
}

bool App::_FileOpen_Action() {
    // Every file is offered, set documents or not.
    const QString path = platform().openFileDialog(frontWindow(), QStringLiteral("Open"), QString());
    if (!path.isEmpty())
        OpenDocument(path);
    return false;
}
