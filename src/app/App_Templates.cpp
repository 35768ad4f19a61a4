#include "app/App.h"
#include "mainwindow/MainWindow.h"
#include "templates/SharedTemplatesWindow.h"
#include "templates/TemplatesListWindow.h"

// An open templates window may sit behind the design window: it comes to the front.
void App::showTemplatesWindow(MainWindow *window) {
    TemplatesListWindow *templates = m_templatesWindow->bind(
        window, [window](const TemplateClass &chosen, bool standard) { window->applyTemplate(chosen, standard); });
    templates->raise();
    templates->activateWindow();
}
