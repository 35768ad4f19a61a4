#pragma once
// PlatformServices and DesktopServices for tests of the windows. Every dialog is answered from a
// queue the test fills beforehand; a dialog with no answer queued is cancelled at once, so a test
// never blocks. Everything asked is kept, in order, in `asked`. Folders live inside a temporary
// directory that disappears with the object (the documents and program folders are those of
// ScriptedFolders, which the logic's tests use alone); the clock, the double-click interval, the
// modifier keys and the font list are plain settable members. HTTP requests are answered from
// a queue (asynchronously, as the real one) or held until the test releases them.
//
//   ScriptedPlatform sp;            // installs itself; the destructor puts the old ones back
//   sp.promptAnswers << DesktopServices::AlternateButton;
//   sp.saveAnswers << sp.documentsFolder() + "/a.set";
//   ... run the code ...
//   QCOMPARE(sp.count("prompt"), 1);

#include "desktop/DesktopServices.h"
#include "support/ScriptedFolders.h"

#include <QColor>
#include <QList>
#include <QStringList>
#include <QWidget>
#include <functional>

class ScriptedPlatform : public ScriptedFolders, public DesktopServices {
public:
    // One thing the program asked for. `kind` is the name of the call ("messageBox",
    // "prompt", "openFileDialog", "saveFileDialog", "chooseColour", "pageSetupDialog",
    // "printDialog", "openUrl", "openFile", "httpGet"); `texts` its text arguments in order.
    struct Asked {
        QString kind;
        QStringList texts;
        // The dialog's parent widget and the application's active window when it was asked.
        // For comparing only: either may have been deleted since.
        const QWidget *parent = nullptr;
        const QWidget *activeWindow = nullptr;
    };

    // With `install` the object installs itself as platform() and desktop() and restores the
    // previous services when destroyed.
    explicit ScriptedPlatform(bool install = true);
    ~ScriptedPlatform() override;
    ScriptedPlatform(const ScriptedPlatform &) = delete;
    ScriptedPlatform &operator=(const ScriptedPlatform &) = delete;

    // --- Answers, taken from the front of each queue. Empty queue: cancel. ---
    QList<PromptAnswer> promptAnswers;
    QStringList openAnswers;  // absolute paths; an empty string cancels
    QStringList saveAnswers;
    QList<QColor> colourAnswers;  // an invalid QColor cancels
    // Page setup and print dialogs: each answer may adjust the printer (say, to print to a
    // PDF file) and returns whether the dialog was accepted.
    using PrinterAnswer = std::function<bool(QPrinter &)>;
    QList<PrinterAnswer> pageSetupAnswers;
    QList<PrinterAnswer> printAnswers;
    // Convenience: an answer that only accepts or cancels.
    static PrinterAnswer accept(bool accepted = true);
    // With this set, every dialog first lets the events that are waiting arrive, as the event
    // loop of a real modal dialog does, so that a window the program brought to the front
    // before asking is the recorded `activeWindow`.
    bool runEventsBeforeAnswering = false;

    // --- What was asked. ---
    QList<Asked> asked;
    int count(const QString &kind) const;
    QList<Asked> askedOf(const QString &kind) const;
    // The text of the last message box or prompt message; empty when there was none.
    QString lastMessage() const;
    QList<QUrl> openedUrls;
    QStringList openedFiles;
    bool openResult = true;  // what openUrl and openFile return

    // --- Folders (created by the constructor inside the temporary directory; settable). The
    // documents and program folders, `documents` and `executable`, and `root()` come from
    // ScriptedFolders. ---
    QString preferences, temporary;

    // --- Clock, mouse and keys. ---
    qint64 tickCount = 1000;
    qint64 doubleClickInterval = 30;  // ticks (half a second)
    bool shift = false;
    bool control = false;
    void advanceTicks(qint64 ticks) { tickCount += ticks; }

    // --- Fonts and system. ---
    QStringList fonts{QStringLiteral("DejaVu Sans"), QStringLiteral("DejaVu Serif"),
                      QStringLiteral("DejaVu Sans Mono")};
    int osMajor = 12;
    int osMinor = 0;

    // --- HTTP. ---
    // While `holdHttp` is false a request takes the front of `httpAnswers` (its url is set to
    // the request's) and is answered on the next turn of the event loop; with no answer
    // queued, or while held, it waits in `pendingHttp` until released.
    QList<HttpReply> httpAnswers;
    bool holdHttp = false;
    struct PendingHttp {
        QUrl url;
        std::function<void(const HttpReply &)> done;
    };
    QList<PendingHttp> pendingHttp;
    // Answers the oldest waiting request now (synchronously); false when none waits.
    bool releaseHttp(HttpReply reply);
    // Answers the oldest waiting request as a failure (status 0, no body).
    bool failHttp();

    // DesktopServices
    void messageBox(QWidget *parent, const QString &text) override;
    PromptAnswer prompt(QWidget *parent, const QString &message, const QString &explanation,
                        const QString &actionCaption, const QString &cancelCaption,
                        const QString &alternateCaption) override;
    QString openFileDialog(QWidget *parent, const QString &caption, const QString &filter) override;
    QString saveFileDialog(QWidget *parent, const QString &caption, const QString &proposedName, const QString &filter,
                           const QString &defaultSuffix) override;
    bool chooseColour(QWidget *parent, const QString &prompt, QColor &colour) override;
    bool pageSetupDialog(QWidget *parent, QPrinter &printer) override;
    bool printDialog(QWidget *parent, QPrinter &printer) override;
    QString preferencesFolder() override { return preferences; }
    QString temporaryFolder() override { return temporary; }
    qint64 ticks() override { return tickCount; }
    qint64 doubleClickTicks() override { return doubleClickInterval; }
    bool shiftKeyDown() override { return shift; }
    bool controlKeyDown() override { return control; }
    QStringList fontFamilies() override { return fonts; }
    int osMajorVersion() override { return osMajor; }
    int osMinorVersion() override { return osMinor; }
    bool openUrl(const QUrl &url) override;
    bool openFile(const QString &path) override;
    void httpGet(const QUrl &url, std::function<void(const HttpReply &)> done) override;

private:
    void record(const QString &kind, const QStringList &texts, const QWidget *parent = nullptr);

    bool m_installed = false;
    DesktopServices *m_previousDesktop = nullptr;
};
