#include "mainwindow/MainWindow.h"

#include "platform/BinaryStream.h"
#include <QLineEdit>

#include "app/App.h"
#include "platform/NumberText.h"

// The set document (save and load) and the close request.

void MainWindow::SaveSettings(const QString &) {}

void MainWindow::LoadSettings(const QString &) {}

void MainWindow::WriteAlias(const QString &, BinaryStream &) {}

QString MainWindow::ReadAlias(BinaryStream &) {
    return QString();
}

void MainWindow::WritePString(BinaryStream &, const QString &) {}

QString MainWindow::ReadPString(BinaryStream &) {
    return QString();
}

bool MainWindow::Event_CancelClose(bool) {
    // Every close request hands the printer offsets to the application object.
    if (App *application = app()) {
        application->printerLeft = NumberText::Val(EditPrinterLeft()->text());
        application->printerTop = NumberText::Val(EditPrinterTop()->text());
    }
    return false;
}

bool MainWindow::_FileSave_Action() {
    return false;
}

bool MainWindow::_FileSaveAs_Action() {
    return false;
}
