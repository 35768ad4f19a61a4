#include "mainwindow/MainWindow.h"

// Page setup, printing and the serial advance after a run.

void MainWindow::DoPageSetup() {}

void MainWindow::DoPrint(qint64) {}

void MainWindow::SetSerialToNewNumber(qint64) {}

bool MainWindow::_FilePrint_Action() {
    return false;
}

bool MainWindow::_FilePageSetup_Action() {
    return false;
}

void MainWindow::PrintButton_Action() {}

void MainWindow::PrintLabelsButton_Action() {}
