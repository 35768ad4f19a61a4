#include "mainwindow/MainWindow.h"

#include <QDataStream>
#include <QLineEdit>

#include "app/App.h"
#include "platform/NumberText.h"

// The set document (save and load) and the close request.

void MainWindow::SaveSettings(const QString &) {}

void MainWindow::LoadSettings(const QString &) {}

void MainWindow::WriteAlias(const QString &, QDataStream &) {}

QString MainWindow::ReadAlias(QDataStream &) {
    return QString();
}

void MainWindow::WritePString(QDataStream &, const QString &) {}

QString MainWindow::ReadPString(QDataStream &) {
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
