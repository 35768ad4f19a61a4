#include "mainwindow/MainWindow.h"

#include "templates/TemplatesListWindow.h"

// "Templates...": binds the shared templates window (the open one, or a new one read from the
// template files) to this design window, so a chosen template comes here.
void MainWindow::PushButton1_Action() {
    TemplatesListWindow::shared()->init(this);
}
