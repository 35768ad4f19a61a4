/*
 * Fakes the desktop's dialogs, opened files and HTTP for tests of the windows. Each dialog call
 * goes through record, which logs its kind, texts, parent and active window in `asked`, and then
 * takes its answer from the front of that dialog's queue, cancelling when the queue is empty.
 * openUrl, openFile and httpGet append to `asked` directly, so they neither run waiting events nor
 * note any window. An HTTP request is answered from httpAnswers on a queued call, or parked in
 * pendingHttp until releaseHttp or failHttp answers the oldest one.
 */
#include "support/ScriptedPlatform.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QMetaObject>

// Runs after the ScriptedFolders constructor, so root() already names the temporary directory and,
// with install set, the platform is already swapped in before the desktop is.
ScriptedPlatform::ScriptedPlatform(bool install) : ScriptedFolders(install) {
    preferences = root() + QStringLiteral("/Preferences");
    temporary = root() + QStringLiteral("/Temporary");
    for (const QString &folder : {preferences, temporary})
        QDir().mkpath(folder);
    if (install) {
        m_previousDesktop = setDesktop(this);
        m_installed = true;
    }
}

// The desktop goes back first; the folders' destructor then puts the old platform back.
ScriptedPlatform::~ScriptedPlatform() {
    if (m_installed)
        setDesktop(m_previousDesktop);
}

ScriptedPlatform::PrinterAnswer ScriptedPlatform::accept(bool accepted) {
    return [accepted](QPrinter &) { return accepted; };
}

int ScriptedPlatform::count(const QString &kind) const {
    int n = 0;
    for (const Asked &a : asked)
        n += a.kind == kind ? 1 : 0;
    return n;
}

QList<ScriptedPlatform::Asked> ScriptedPlatform::askedOf(const QString &kind) const {
    QList<Asked> result;
    for (const Asked &a : asked)
        if (a.kind == kind)
            result.append(a);
    return result;
}

// Walks from the newest entry back, so a later prompt hides an earlier message box; for both kinds
// the message is the first text.
QString ScriptedPlatform::lastMessage() const {
    for (auto it = asked.crbegin(); it != asked.crend(); ++it)
        if ((it->kind == QLatin1String("messageBox") || it->kind == QLatin1String("prompt")) && !it->texts.isEmpty())
            return it->texts.first();
    return QString();
}

void ScriptedPlatform::record(const QString &kind, const QStringList &texts, const QWidget *parent) {
    // Events run before activeWindow is read, so a window raised by an event still waiting counts
    // as the active one.
    if (runEventsBeforeAnswering)
        QCoreApplication::processEvents();
    Asked a{kind, texts};
    a.parent = parent;
    a.activeWindow = QApplication::activeWindow();
    asked.append(a);
}

void ScriptedPlatform::messageBox(QWidget *parent, const QString &text) {
    record(QStringLiteral("messageBox"), {text}, parent);
}

DesktopServices::PromptAnswer ScriptedPlatform::prompt(QWidget *parent, const QString &message,
                                                       const QString &explanation, const QString &actionCaption,
                                                       const QString &cancelCaption, const QString &alternateCaption) {
    record(QStringLiteral("prompt"), {message, explanation, actionCaption, cancelCaption, alternateCaption}, parent);
    // Each queued answer is used by exactly one prompt, in order; any left over were never asked
    // for.
    return promptAnswers.isEmpty() ? CancelButton : promptAnswers.takeFirst();
}

QString ScriptedPlatform::openFileDialog(QWidget *parent, const QString &caption, const QString &filter) {
    record(QStringLiteral("openFileDialog"), {caption, filter}, parent);
    return openAnswers.isEmpty() ? QString() : openAnswers.takeFirst();
}

QString ScriptedPlatform::saveFileDialog(QWidget *parent, const QString &caption, const QString &proposedName,
                                         const QString &filter, const QString &defaultSuffix) {
    record(QStringLiteral("saveFileDialog"), {caption, proposedName, filter, defaultSuffix}, parent);
    return saveAnswers.isEmpty() ? QString() : saveAnswers.takeFirst();
}

bool ScriptedPlatform::chooseColour(QWidget *parent, const QString &prompt, QColor &colour) {
    // The colour's name before the dialog, e.g. "#ff0000" for red, is logged as the second text.
    record(QStringLiteral("chooseColour"), {prompt, colour.name()}, parent);
    if (colourAnswers.isEmpty())
        return false;
    const QColor answer = colourAnswers.takeFirst();
    // An invalid colour in the queue cancels just as an empty queue does, and `colour` keeps its
    // old value.
    if (!answer.isValid())
        return false;
    colour = answer;
    return true;
}

bool ScriptedPlatform::pageSetupDialog(QWidget *parent, QPrinter &printer) {
    record(QStringLiteral("pageSetupDialog"), {}, parent);
    if (pageSetupAnswers.isEmpty())
        return false;
    const PrinterAnswer answer = pageSetupAnswers.takeFirst();
    // A null function in the queue counts as a cancel rather than being called.
    return answer ? answer(printer) : false;
}

bool ScriptedPlatform::printDialog(QWidget *parent, QPrinter &printer) {
    record(QStringLiteral("printDialog"), {}, parent);
    if (printAnswers.isEmpty())
        return false;
    const PrinterAnswer answer = printAnswers.takeFirst();
    return answer ? answer(printer) : false;
}

bool ScriptedPlatform::openUrl(const QUrl &url) {
    // Parent and active window stay null here, and no waiting events are run first.
    asked.append({QStringLiteral("openUrl"), {url.toString()}});
    openedUrls.append(url);
    return openResult;
}

bool ScriptedPlatform::openFile(const QString &path) {
    asked.append({QStringLiteral("openFile"), {path}});
    openedFiles.append(path);
    return openResult;
}

void ScriptedPlatform::httpGet(const QUrl &url, std::function<void(const HttpReply &)> done) {
    asked.append({QStringLiteral("httpGet"), {url.toString()}});
    // While held, or with no reply queued, the request and its callback wait in arrival order;
    // releaseHttp answers them first in, first out.
    if (holdHttp || httpAnswers.isEmpty()) {
        pendingHttp.append({url, std::move(done)});
        return;
    }
    HttpReply reply = httpAnswers.takeFirst();
    // The queued reply's url is overwritten with the request's, so a test need not set it.
    reply.url = url;
    // With no callback the queued reply is still used up.
    if (!done)
        return;
    // With an application object the callback runs on a later turn of its event loop; without one
    // it runs before httpGet returns.
    if (QCoreApplication *appInstance = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(
            appInstance, [done = std::move(done), reply]() { done(reply); }, Qt::QueuedConnection);
    } else {
        done(reply);
    }
}

bool ScriptedPlatform::releaseHttp(HttpReply reply) {
    if (pendingHttp.isEmpty())
        return false;
    const PendingHttp request = pendingHttp.takeFirst();
    reply.url = request.url;
    // Unlike a reply taken from httpAnswers, this callback runs inside releaseHttp itself.
    if (request.done)
        request.done(reply);
    return true;
}

// Goes through releaseHttp, so it also returns false when nothing waits and fills in the waiting
// request's url.
bool ScriptedPlatform::failHttp() { return releaseHttp(HttpReply{}); }
