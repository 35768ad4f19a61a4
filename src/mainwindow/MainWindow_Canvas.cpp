#include "mainwindow/MainWindow.h"

#include <QPainter>

// The label preview: painting, view scale, double-click hit test, DrawLabel and item bounds.

void MainWindow::PaintTheCanvas(Graphics &) {}

void MainWindow::Canvas1_Paint(QPainter &) {}

void MainWindow::Canvas1_MouseUp(int, int) {}

bool MainWindow::Canvas1_MouseDown(int, int) {
    return false;
}

void MainWindow::EditViewScale_TextChange() {}

void MainWindow::EditViewScale_KeyUp(const QString &) {}

void MainWindow::Slider1_ValueChanged() {}

void MainWindow::DrawLabel(Graphics &, double, double, double, double, double, double, qint64) {}

void MainWindow::SetItemBounds(qint64, qint64, qint64, qint64, qint64) {}
