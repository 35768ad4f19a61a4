#include "mainwindow/MainWindow.h"

#include "templates/TemplatesListWindow.h"

// "Templates...": binds the shared templates window (the open one, or a new one read from the
// template files) to this design window, so a chosen template comes here.
// An open templates window may sit behind this one: it comes to the front.
void MainWindow::PushButton1_Action() {
    TemplatesListWindow *templates = TemplatesListWindow::shared();
    templates->init(this);
    templates->raise();
    templates->activateWindow();
}
