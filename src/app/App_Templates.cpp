#include "app/App.h"
#include "mainwindow/MainWindow.h"
#include "templates/SharedTemplatesWindow.h"
#include "templates/TemplatesListWindow.h"

// An open templates window may sit behind the design window: it comes to the front.
void App::showTemplatesWindow(MainWindow *window) {
    TemplatesListWindow *templates = m_templatesWindow->window();
    templates->init(window);
    connect(templates, &TemplatesListWindow::templateChosen, window, &MainWindow::applyTemplate, Qt::UniqueConnection);
    templates->raise();
    templates->activateWindow();
}
