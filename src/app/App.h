#pragma once
// The application object: lives for the whole run, reached through app() inside src/app. It
// holds the application-wide state (the preferences, the skipped update version), the version
// data, the application-level menu commands and the design windows it created, to which it
// hands its preferences.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "document/Preferences.h"

class QAction;
class MainWindow;
class SharedTemplatesWindow;
class VersionCheck;

class App : public QObject {
    Q_OBJECT
public:
    explicit App(QObject *parent = nullptr);
    ~App() override;

    // ---- Application-wide state ----
    // The preferences (printer offsets, wheel direction), read from the preferences file at
    // start-up and written at quit; every design window is handed them.
    Preferences &preferences() { return m_preferences; }
    const Preferences &preferences() const { return m_preferences; }
    qint64 lastUpdateCheckVersion = 0;

    // ---- Version data ----
    int majorVersion = 0;
    int minorVersion = 0;
    int bugVersion = 0;
    QString shortVersion;  // "1.5.0"
    void SetVersionData();

    // ---- Start-up ----
    // Installs the shared menu description and binds the application-level items.
    void InstallMenuBar();
    void AddMenuHandlers();
    // The FileOpen item of the application's menu description.
    QAction *FileOpen() const;

    // The event loop has started: the Open event, then the documents the program was started
    // with (absolute or relative paths), or one new document when there are none.
    void Launched(const QStringList &files);

    // ---- Events ----
    void Event_EnableMenuItems();
    void Event_Open();   // once, when the event loop starts, before any design window
    void Event_Close();  // the program quits, after the windows' close requests
    void Event_NewDocument();
    void Event_OpenDocument(const QString &path);

    // ---- Menu handlers ----
    bool _FileOpen_Action();
    bool _FileNew_Action();
    bool _EditAboutBrindle_Action();
    bool _EditCheckForLatestVersion_Action();
    bool _EditVisitWebsite_Action();
    bool _EditHelp_Action();

    // ---- Shared routines ----
    static QString mystring(double value);
    void ReadPrefs();
    void WritePrefs();
    void CheckForTheLatestVersion();
    // An update check that asks with this program's version and the version skipped this run,
    // and remembers a version the user skips; it deletes itself once its answer is handled.
    VersionCheck *makeVersionCheck();

    // ---- Design windows ----
    // Creates a design window (form built, Open event run), shows it and returns it.
    MainWindow *NewDocument();
    // Opens a stored design in a new design window; null when nothing was opened.
    MainWindow *OpenDocument(const QString &path);
    // The open design windows, oldest first.
    QList<MainWindow *> windows() const;
    // The open design windows from the front backwards: the active or most recently active
    // one first; a new window starts in front.
    QList<MainWindow *> windowsFrontToBack() const;
    // The active design window, or the one most recently in front; null when none is open.
    MainWindow *frontWindow() const;

    // ---- The templates window ----
    // The program's one templates window, shared by the design windows.
    SharedTemplatesWindow &templatesWindow() const { return *m_templatesWindow; }
    // A design window's "Templates...": the templates window (the open one, or a new one) is
    // bound to `window`, so a chosen template goes there, and comes to the front.
    void showTemplatesWindow(MainWindow *window);

    // Quit: the templates window, when open, closes (saving the user's templates, or asking
    // when they cannot be saved), then every design window gets its close request, from the
    // front window backwards (a refusal stops the quit), then Event_Close, then the event loop
    // ends. Returns false when a window refused.
    bool Quit();
    // When the last design window has closed the program quits the same way (on by default;
    // tests switch it off); when the templates window held that quit back, its own close quits.
    bool quitWhenLastWindowCloses = true;

signals:
    // Event_Close has run: the program is quitting.
    void closed();

private:
    // A design window's close was granted: the window leaves the lists, and the program quits
    // when it was the last one (see quitWhenLastWindowCloses).
    void forgetWindow(MainWindow *window);

    Preferences m_preferences;
    QList<QPointer<MainWindow>> m_windows;
    QList<QPointer<MainWindow>> m_frontToBack;  // the same windows, the front one first
    SharedTemplatesWindow *m_templatesWindow = nullptr;
    bool m_quitting = false;
    bool m_closed = false;
};

// The one application object; null before start-up created it.
App *app();
