#pragma once
// Everything the windows ask of the desktop goes through DesktopServices: modal dialogs, the
// folders the logic never needs, the clock, the mouse and keys, the font list, opening URLs
// and files, HTTP. The program installs the Qt implementation at start; tests install a
// scripted one that answers from queues and records what was asked, so no test ever blocks
// on a dialog. The folders the logic itself needs are PlatformServices'.

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

class QWidget;
class QPrinter;

struct HttpReply {
    QUrl url;
    int status = 0;  // HTTP status; 0 when the request failed before any answer
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // Why a request failed (status 0) when the client could not even send it; empty otherwise.
    QString error;
};

class DesktopServices {
public:
    virtual ~DesktopServices() = default;

    // A message box with one "OK" button.
    virtual void messageBox(QWidget *parent, const QString &text) = 0;

    // A modal message dialog with up to three buttons. Empty captions leave a button out.
    // Returns 0 for the action (default) button, 1 for the cancel button, 2 for the
    // alternate button; a dialog closed otherwise counts as cancel.
    enum PromptAnswer { ActionButton = 0, CancelButton = 1, AlternateButton = 2 };
    virtual PromptAnswer prompt(QWidget *parent, const QString &message, const QString &explanation,
                                const QString &actionCaption, const QString &cancelCaption,
                                const QString &alternateCaption) = 0;

    // File dialogs. Return the chosen absolute path, or an empty string when cancelled.
    // `filter` is a Qt name filter ("Set documents (*.set)"); empty means all files.
    virtual QString openFileDialog(QWidget *parent, const QString &caption, const QString &filter) = 0;
    // `proposedName` is a file name, shown in the documents folder, or an absolute path,
    // shown in its own folder. `defaultSuffix` (without the dot) is added by the dialog, which
    // then asks before replacing an existing file of that name.
    virtual QString saveFileDialog(QWidget *parent, const QString &caption, const QString &proposedName,
                                   const QString &filter, const QString &defaultSuffix) = 0;

    // Colour picker with a prompt. Returns true and sets `colour` when the user chose one.
    virtual bool chooseColour(QWidget *parent, const QString &prompt, QColor &colour) = 0;

    // Page setup and print dialogs on a printer object. Return false when cancelled.
    virtual bool pageSetupDialog(QWidget *parent, QPrinter &printer) = 0;
    virtual bool printDialog(QWidget *parent, QPrinter &printer) = 0;

    // Folders (absolute paths, existing or creatable).
    virtual QString preferencesFolder() = 0;
    virtual QString temporaryFolder() = 0;  // private to this user

    // Clock in ticks of 1/60 second, and the system's double-click interval in ticks.
    virtual qint64 ticks() = 0;
    virtual qint64 doubleClickTicks() = 0;

    // Modifier keys held now.
    virtual bool shiftKeyDown() = 0;
    virtual bool controlKeyDown() = 0;

    // Installed font family names.
    virtual QStringList fontFamilies() = 0;

    // Operating system version, major and minor.
    virtual int osMajorVersion() = 0;
    virtual int osMinorVersion() = 0;

    // Opening things with the desktop's default application. Return false on failure.
    virtual bool openUrl(const QUrl &url) = 0;
    virtual bool openFile(const QString &path) = 0;

    // Asynchronous HTTP GET; `done` runs later on the user-interface thread.
    virtual void httpGet(const QUrl &url, std::function<void(const HttpReply &)> done) = 0;
};

// The one instance the windows use. Never null once the program or a test has installed one.
DesktopServices &desktop();
// Installs `services` (not owned) and returns the previous one.
DesktopServices *setDesktop(DesktopServices *services);
