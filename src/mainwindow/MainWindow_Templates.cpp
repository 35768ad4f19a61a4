#include "mainwindow/MainWindow.h"

// "Templates...": binds the shared templates window to this design window.

void MainWindow::PushButton1_Action() {}
