/*
 * Opens stored designs, from start-up or the Open dialog, each in a new design window that then
 * loads the file.
 */
#include "app/App.h"

#include "mainwindow/MainWindow.h"
#include "desktop/DesktopServices.h"

#include <QFileInfo>

// Opening stored designs.

void App::Event_OpenDocument(const QString &path) { OpenDocument(path); }

MainWindow *App::OpenDocument(const QString &path) {
    if (path.isEmpty())
        return nullptr;
    MainWindow *window = NewDocument();
    // A relative start-up path is resolved against the current working folder here, before the
    // window loads it.
    window->openDocument(QFileInfo(path).absoluteFilePath());
    return window;
}

bool App::_FileOpen_Action() {
    // Every file is offered, set documents or not.
    const QString path = desktop().openFileDialog(frontWindow(), QStringLiteral("Open"), QString());
    if (!path.isEmpty())
        OpenDocument(path);
    return false;
}
