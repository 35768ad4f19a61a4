/*
 * Keeps at most one templates window open, builds it on demand, and routes its chosen templates to
 * the design window bound last. It also stores editor results whose templates window has gone.
 */
#include "templates/SharedTemplatesWindow.h"

#include "desktop/DesktopServices.h"
#include "templatefiles/TemplateEdit.h"
#include "templatefiles/TemplateList.h"
#include "templates/TemplateEditWindow.h"
#include "templates/TemplatesListWindow.h"

SharedTemplatesWindow::SharedTemplatesWindow(QObject *parent) : QObject(parent) {}

SharedTemplatesWindow::~SharedTemplatesWindow() = default;

TemplatesListWindow *SharedTemplatesWindow::window() {
    if (TemplatesListWindow *open = openWindow())
        return open;
    auto *w = new TemplatesListWindow();
    m_window = w;
    // Each editor left open gets its own connection, so its later "OK" still reaches
    // storeLeftOver.
    connect(w, &TemplatesListWindow::editorLeftOpen, this, [this](TemplateEditWindow *editor) {
        connect(editor, &TemplateEditWindow::templateEdited, this,
                [this, editor](const TemplateEdit &edit) { storeLeftOver(edit, editor); });
    });
    connect(w, &TemplatesListWindow::closed, this, &SharedTemplatesWindow::templatesWindowClosed);
    w->open();
    return w;
}

TemplatesListWindow *SharedTemplatesWindow::bind(QWidget *designWindow, ApplyTemplate apply) {
    TemplatesListWindow *w = window();
    // The earlier binding goes first, so each choice reaches only this design window.
    disconnect(m_chosen);
    w->init(designWindow);
    m_chosen = connect(w, &TemplatesListWindow::templateChosen, designWindow, std::move(apply));
    return w;
}

bool SharedTemplatesWindow::closeForQuit() {
    TemplatesListWindow *open = openWindow();
    return !open || open->closeForQuit();
}

TemplatesListWindow *SharedTemplatesWindow::openWindow() const {
    // A window that is closed but not yet deleted counts as not open, so window() builds a new
    // one.
    return m_window && !m_window->isClosed() ? m_window.data() : nullptr;
}

void SharedTemplatesWindow::storeLeftOver(const TemplateEdit &edit, QWidget *editor) {
    if (TemplatesListWindow *now = openWindow()) {
        now->storeEdit(edit, false);
        return;
    }
    const QString folder = TemplateFiles::templatesFolder();
    QString failure;
    // With no window open, the edit goes into "custom.txt" itself; `failure` carries the reason
    // shown.
    if (edit.storeIntoFile(folder, &failure) != TemplateList::SaveStatus::Saved)
        desktop().messageBox(editor, failure + QStringLiteral(" The template you have just edited is not saved."));
}
