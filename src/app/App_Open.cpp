#include "app/App.h"

#include "mainwindow/MainWindow.h"
#include "platform/BinaryStream.h"
#include "platform/FileReference.h"
#include "platform/PlatformServices.h"

#include <QFileInfo>

// Opening stored designs, and the shared stream routines of the set document.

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

void App::WriteAlias(const QString &file, BinaryStream &stream) {
    FileReference::write(stream, file);
}

QString App::ReadAlias(BinaryStream &stream) {
    return FileReference::read(stream);
}

QString App::ReadPString(BinaryStream &stream) {
    return CountedString::read(stream);
}

void App::WritePString(BinaryStream &stream, const QString &text) {
    CountedString::write(stream, text);
}
