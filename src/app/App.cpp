#include "app/App.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>

#include "QuilletVersion.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/MenuBar1.h"
#include "platform/NumberText.h"
#include "templates/SharedTemplatesWindow.h"

// ---- The application object ----

namespace {
App *g_app = nullptr;
}

App *app() { return g_app; }

App::App(QObject *parent) : QObject(parent), m_templatesWindow(new SharedTemplatesWindow(this)) {
    g_app = this;
    // A quit that the templates window held back (its list could not be saved) happens once
    // that window closes, when it was the last window.
    connect(m_templatesWindow, &SharedTemplatesWindow::templatesWindowClosed, this, [this] {
        if (!m_quitting && quitWhenLastWindowCloses && windows().isEmpty())
            Quit();
    });
}

App::~App() {
    if (g_app == this)
        g_app = nullptr;
}

void App::SetVersionData() {
    majorVersion = QUILLET_VERSION_MAJOR;
    minorVersion = QUILLET_VERSION_MINOR;
    bugVersion = QUILLET_VERSION_PATCH;
    shortVersion = QStringLiteral(QUILLET_VERSION_TEXT);
}

void App::InstallMenuBar() {
    // Linux has no application-wide menu bar: the shared description is built here once and
    // every design window shows it in its own bar.
    MenuBar1::instance();
}

void App::AddMenuHandlers() {
    MenuBar1 *bar = MenuBar1::instance();
    bar->bind("FileOpen", [this] { return _FileOpen_Action(); });
    bar->bind("FileNew", [this] { return _FileNew_Action(); });
    bar->bind("EditAboutBrindle", [this] { return _EditAboutBrindle_Action(); });
    bar->bind("EditCheckForLatestVersion", [this] { return _EditCheckForLatestVersion_Action(); });
    bar->bind("EditVisitWebsite", [this] { return _EditVisitWebsite_Action(); });
    bar->bind("EditHelp", [this] { return _EditHelp_Action(); });
    if (QAction *quit = bar->sharedAction("FileQuit"))
        connect(quit, &QAction::triggered, this, [this] { Quit(); });
}

QAction *App::FileOpen() const { return MenuBar1::instance()->sharedAction("FileOpen"); }

void App::Launched(const QStringList &files) {
    Event_Open();
    if (files.isEmpty()) {
        Event_NewDocument();
        return;
    }
    for (const QString &file : files)
        Event_OpenDocument(file);
}

void App::Event_EnableMenuItems() {
    if (QAction *open = FileOpen())
        open->setEnabled(true);
}

void App::Event_Open() {
    ReadPrefs();
    CheckForTheLatestVersion();
}

void App::Event_Close() {
    if (m_closed)
        return;
    m_closed = true;
    WritePrefs();
    emit closed();
}

void App::Event_NewDocument() { NewDocument(); }

bool App::_FileNew_Action() {
    NewDocument();
    return false;
}

QString App::mystring(double value) { return NumberText::mystring(value); }

// ---- Design windows ----

MainWindow *App::NewDocument() {
    // The window reads the printer offsets from the preferences and hands its own back at
    // every close request.
    auto *window = new MainWindow(&m_preferences);
    window->setAttribute(Qt::WA_DeleteOnClose);
    m_windows.append(window);
    m_frontToBack.prepend(window);
    connect(window, &MainWindow::closeGranted, this, &App::forgetWindow);
    connect(window, &MainWindow::menuItemsEnabling, this, &App::Event_EnableMenuItems);
    connect(window, &MainWindow::templatesWindowRequested, this, &App::showTemplatesWindow);
    connect(window, &MainWindow::windowActivated, this, [this](MainWindow *activated) {
        m_frontToBack.removeAll(activated);
        m_frontToBack.prepend(activated);
    });
    window->show();
    return window;
}

QList<MainWindow *> App::windows() const {
    QList<MainWindow *> list;
    for (const QPointer<MainWindow> &w : m_windows)
        if (w)
            list.append(w.data());
    return list;
}

QList<MainWindow *> App::windowsFrontToBack() const {
    QList<MainWindow *> list;
    for (const QPointer<MainWindow> &w : m_frontToBack)
        if (w)
            list.append(w.data());
    return list;
}

MainWindow *App::frontWindow() const {
    if (auto *active = qobject_cast<MainWindow *>(QApplication::activeWindow()))
        if (windows().contains(active))
            return active;
    const QList<MainWindow *> list = windowsFrontToBack();
    return list.isEmpty() ? nullptr : list.first();
}

void App::forgetWindow(MainWindow *window) {
    m_windows.removeAll(window);
    m_frontToBack.removeAll(window);
    if (m_quitting || !quitWhenLastWindowCloses || !windows().isEmpty())
        return;
    Quit();
}

bool App::Quit() {
    if (m_quitting)
        return false;
    m_quitting = true;
    // The templates window first: one whose list cannot be saved asks the user, and one kept
    // open keeps every window open.
    if (!m_templatesWindow->closeForQuit()) {
        m_quitting = false;
        return false;
    }
    // Front to back: the first question is about the design the user is looking at. Each
    // window with a question comes to the front for it (MainWindow::Event_CancelClose).
    QList<QPointer<MainWindow>> open;
    for (MainWindow *window : windowsFrontToBack())
        open.append(window);
    for (const QPointer<MainWindow> &window : open) {
        if (window && !window->closeForQuit()) {
            m_quitting = false;
            return false;
        }
    }
    Event_Close();
    // The windows are closed already: only the event loop is left to end.
    QCoreApplication::exit(0);
    m_quitting = false;
    return true;
}
