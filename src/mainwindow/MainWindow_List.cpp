#include "mainwindow/MainWindow.h"

#include <QPainter>

// The item list: add-item buttons, list rebuild, swatches, editor dispatch and Cut.

void MainWindow::PopulateListBox() {}

void MainWindow::DisplayEditWindow(qint64) {}

bool MainWindow::_EditCut_Action() {
    return false;
}

void MainWindow::BevelButton1_Action() {}
void MainWindow::BevelButton2_Action() {}
void MainWindow::BevelButton3_Action() {}
void MainWindow::BevelButton4_Action() {}
void MainWindow::BevelButton5_Action() {}
void MainWindow::BevelButton6_Action() {}

bool MainWindow::ListBox1_CellBackgroundPaint(QPainter &, int, int, const QRect &) {
    return false;
}

bool MainWindow::ListBox1_CellTextPaint(QPainter &, int, int, int, int) {
    return false;
}

void MainWindow::ListBox1_Open() {
    PopulateListBox();
}

void MainWindow::ListBox1_DoubleClick() {}

void MainWindow::ListBox1_EnableMenuItems() {}
