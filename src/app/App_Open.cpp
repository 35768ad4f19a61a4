#include "app/App.h"

#include "platform/BinaryStream.h"
#include <QFileInfo>

#include "mainwindow/MainWindow.h"

// Opening stored designs, and the shared stream routines of the set document.

void App::Event_OpenDocument(const QString &path) {
    OpenDocument(path);
}

MainWindow *App::OpenDocument(const QString &path) {
    if (path.isEmpty())
        return nullptr;
    MainWindow *window = NewDocument();
    window->thisFile = QFileInfo(path).absoluteFilePath();
    window->LoadSettings(window->thisFile);
    window->PopulateListBox();
    window->setWindowTitle("Quillet - " + QFileInfo(path).fileName());
    return window;
}

bool App::_FileOpen_Action() {
    return false;
}

void App::WriteAlias(const QString &, BinaryStream &) {}

QString App::ReadAlias(BinaryStream &) {
    return QString();
}

QString App::ReadPString(BinaryStream &) {
    return QString();
}

void App::WritePString(BinaryStream &, const QString &) {}
