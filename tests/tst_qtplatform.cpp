/*
 * Checks two implementations of the platform and desktop services. ScriptedPlatform installs
 * itself as the current services, answers dialogs and HTTP requests from queues the test fills,
 * and records every request. QtPlatform uses the real file system, clock, network and dialogs. Its
 * HTTP tests run against LocalHttpServer, which sends its fixed response on each connection and
 * keeps the requests it received, so a test can check both what was parsed and what was sent.
 * Replies arrive through a callback after the event loop turns, so each network test sets a flag
 * in the callback and waits on it with QTRY_VERIFY_WITH_TIMEOUT.
 */
#include "app/QtPlatform.h"
#include "support/LocalHttpServer.h"
#include "support/ScriptedPlatform.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QPrinter>
#include <QtTest>

#include <unistd.h>

// QTest runs each private slot below as one test, in declaration order; a slot whose name ends in
// _data supplies the rows for the slot of the same name without that ending.
class TestQtPlatform : public QObject {
    Q_OBJECT
private slots:
    void scriptedInstallsAndRestores();
    void scriptedUnansweredDialogsCancel();
    void scriptedAnswersInOrderAndRecords();
    void scriptedFoldersAreInsideItsDirectory();
    void scriptedHttpQueuedIsAsynchronous();
    void scriptedHttpHeldUntilReleased();
    void qtTemporaryFolderIsPrivateAndOutlivesTheRun();
    void qtClockAndSystem();
    void qtHttpGet();
    // Supplies rows of raw response, expected status and expected body; qtHttpReadsTheAnswer runs
    // once for each row.
    void qtHttpReadsTheAnswer_data();
    void qtHttpReadsTheAnswer();
    void qtHttpFollowsRedirects();
    void qtHttpRefusesOversizedBody();
    void qtSaveDialogOpensInTheProposedFolder();
};

// Installation nests like a stack: each ScriptedPlatform built with the default argument becomes
// what platform() and desktop() return until it is destroyed, and then the one before it is
// current again.
void TestQtPlatform::scriptedInstallsAndRestores() {
    ScriptedPlatform outer;
    // The casts turn the object's address into the base pointer each accessor returns, so QCOMPARE
    // compares pointers of the same type.
    QCOMPARE(&platform(), static_cast<PlatformServices *>(&outer));
    QCOMPARE(&desktop(), static_cast<DesktopServices *>(&outer));
    {
        ScriptedPlatform inner;
        QCOMPARE(&platform(), static_cast<PlatformServices *>(&inner));
        QCOMPARE(&desktop(), static_cast<DesktopServices *>(&inner));
        // Passing false builds one that does not install itself, so inner stays current.
        ScriptedPlatform notInstalled(false);
        QCOMPARE(&platform(), static_cast<PlatformServices *>(&inner));
        QCOMPARE(&desktop(), static_cast<DesktopServices *>(&inner));
    }
    // Leaving the block destroyed notInstalled and inner; outer is current again, so destruction
    // puts back the previous services instead of clearing them.
    QCOMPARE(&platform(), static_cast<PlatformServices *>(&outer));
    QCOMPARE(&desktop(), static_cast<DesktopServices *>(&outer));
}

// With no answers queued, every dialog reports a cancel: CancelButton from the prompt, an empty
// path from each file dialog, and false from the colour, page setup and print dialogs.
void TestQtPlatform::scriptedUnansweredDialogsCancel() {
    ScriptedPlatform sp;
    QPrinter printer;
    QColor colour(Qt::red);
    QCOMPARE(sp.prompt(nullptr, "m", "e", "Save", "Cancel", "Don't Save"), DesktopServices::CancelButton);
    QVERIFY(sp.openFileDialog(nullptr, "Open", "").isEmpty());
    QVERIFY(sp.saveFileDialog(nullptr, "Save", "Untitled", "", "set").isEmpty());
    QVERIFY(!sp.chooseColour(nullptr, "Pick", colour));
    // A cancelled colour choice leaves the colour passed in as it was.
    QCOMPARE(colour, QColor(Qt::red));
    QVERIFY(!sp.pageSetupDialog(nullptr, printer));
    QVERIFY(!sp.printDialog(nullptr, printer));
    // Cancelled or not, each of the six calls is still recorded in asked.
    QCOMPARE(sp.asked.size(), 6);
}

// Each answer queue is consumed from the front, one answer per call of its kind; every call,
// including messageBox, which takes no answer, is appended to asked with its kind and texts.
void TestQtPlatform::scriptedAnswersInOrderAndRecords() {
    ScriptedPlatform sp;
    sp.promptAnswers << DesktopServices::AlternateButton << DesktopServices::ActionButton;
    sp.saveAnswers << "/x/a.set";
    sp.colourAnswers << QColor(1, 2, 3) << QColor();
    // A print answer is a function given the printer, so it can change settings as a user would
    // and returns whether the dialog was accepted.
    sp.printAnswers << [](QPrinter &p) {
        p.setOutputFileName("/x/out.pdf");
        return true;
    };
    sp.messageBox(nullptr, "Hello");
    QCOMPARE(sp.prompt(nullptr, "Save changes?", "", "Save", "Cancel", "Don't Save"), DesktopServices::AlternateButton);
    // lastMessage follows the latest call, here the prompt rather than the earlier messageBox.
    QCOMPARE(sp.lastMessage(), QStringLiteral("Save changes?"));
    QCOMPARE(sp.prompt(nullptr, "Again", "", "OK", "", ""), DesktopServices::ActionButton);
    QCOMPARE(sp.saveFileDialog(nullptr, "Save As", "Untitled.set", "Set (*.set)", "set"), QStringLiteral("/x/a.set"));
    QColor c;
    QVERIFY(sp.chooseColour(nullptr, "Colour", c));
    QCOMPARE(c, QColor(1, 2, 3));
    QVERIFY(!sp.chooseColour(nullptr, "Colour", c));  // an invalid answer cancels
    QPrinter printer;
    QVERIFY(sp.printDialog(nullptr, printer));
    QCOMPARE(printer.outputFileName(), QStringLiteral("/x/out.pdf"));
    QCOMPARE(sp.count("prompt"), 2);
    // A save dialog records its texts as title, proposed name, filter and default suffix, in that
    // order.
    QCOMPARE(sp.askedOf("saveFileDialog").first().texts,
             QStringList({"Save As", "Untitled.set", "Set (*.set)", "set"}));
    QCOMPARE(sp.asked.first().kind, QStringLiteral("messageBox"));
    // openUrl reports success and records the address in openedUrls.
    QVERIFY(sp.openUrl(QUrl("https://example.invalid/")));
    QCOMPARE(sp.openedUrls.size(), 1);
}

// Each folder handed out is an existing directory under the object's own root, and the root is
// gone once the object is destroyed, which is checked after the block.
void TestQtPlatform::scriptedFoldersAreInsideItsDirectory() {
    QString root;
    {
        ScriptedPlatform sp;
        root = sp.root();
        for (const QString &f :
             {sp.documentsFolder(), sp.preferencesFolder(), sp.temporaryFolder(), sp.executableFolder()}) {
            QVERIFY(f.startsWith(root + "/"));
            QVERIFY(QFileInfo(f).isDir());
        }
        // From a new object's 1000 ticks, advancing by 5 gives 1005.
        sp.advanceTicks(5);
        QCOMPARE(sp.ticks(), qint64(1005));
    }
    QVERIFY(!QFileInfo::exists(root));
}

// A queued answer is delivered through the event loop, not inside httpGet, so callers see the same
// order of events as with a real request.
void TestQtPlatform::scriptedHttpQueuedIsAsynchronous() {
    ScriptedPlatform sp;
    HttpReply queued;
    queued.status = 200;
    queued.body = "LATEST";
    sp.httpAnswers << queued;
    QList<HttpReply> got;
    sp.httpGet(QUrl("http://127.0.0.1/check"), [&](const HttpReply &r) { got.append(r); });
    QVERIFY(got.isEmpty());  // not before the event loop turns
    // QTRY_COMPARE keeps turning the event loop until the callback has run once or the default
    // timeout passes.
    QTRY_COMPARE(got.size(), 1);
    QCOMPARE(got.first().body, QByteArray("LATEST"));
    // The reply carries the requested URL even though the queued reply set none.
    QCOMPARE(got.first().url, QUrl("http://127.0.0.1/check"));
}

// With httpAnswers empty, the request waits in pendingHttp; releaseHttp delivers the given reply
// at once, with the URL filled in, and returns whether a request was waiting.
void TestQtPlatform::scriptedHttpHeldUntilReleased() {
    ScriptedPlatform sp;
    int calls = 0;
    HttpReply answer;
    sp.httpGet(QUrl("http://127.0.0.1/a"), [&](const HttpReply &r) {
        ++calls;
        answer = r;
    });
    // One turn of the event loop shows that nothing is delivered on its own.
    QCoreApplication::processEvents();
    QCOMPARE(calls, 0);
    QCOMPARE(sp.pendingHttp.size(), 1);
    HttpReply r;
    r.status = 404;
    QVERIFY(sp.releaseHttp(r));
    QCOMPARE(calls, 1);
    QCOMPARE(answer.status, 404);
    QCOMPARE(answer.url, QUrl("http://127.0.0.1/a"));
    // No request is left waiting, so failHttp has nothing to fail and returns false.
    QVERIFY(!sp.failHttp());
}

// The folder of the program's temporary copies (the help document): in the user's own cache,
// entered by nobody else, and left as it is when the program ends, so a viewer still showing
// the help keeps its file.
void TestQtPlatform::qtTemporaryFolderIsPrivateAndOutlivesTheRun() {
    QTemporaryDir home;
    const QString cache = home.filePath(QStringLiteral("cache"));
    // A null result means the variable was not set; the end of the test then unsets it instead of
    // restoring it.
    const QByteArray previousCache = qgetenv("XDG_CACHE_HOME");
    // Pointing the cache into the temporary dir lets the test inspect and change the folder
    // without touching the user's real cache.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));
    // Every group and other bit; the folder must hold none of them.
    const QFile::Permissions othersBits =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    QString folder, copy;
    {
        QtPlatform qt;
        folder = qt.temporaryFolder();
        QVERIFY(!folder.isEmpty());
        QVERIFY2(folder.startsWith(cache + QLatin1Char('/')), qPrintable(folder));
        QCOMPARE(qt.temporaryFolder(), folder);  // the same folder for the whole run
        const QFileInfo info(folder);
        // It must be a real directory, not a link, owned by the user running the test.
        QVERIFY(info.isDir() && !info.isSymLink());
        QCOMPARE(info.ownerId(), uint(::getuid()));
        QCOMPARE(info.permissions() & othersBits, QFile::Permissions());
        copy = QDir(folder).filePath(QStringLiteral("docs.pdf"));
        QFile f(copy);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Eight bytes, the whole text written.
        QCOMPARE(f.write("%PDF-1.4"), qint64(8));
    }
    QVERIFY(QFile::exists(copy));  // the end of the run deleted nothing

    // The next run uses the same folder; looser permissions than its own are taken back.
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                              QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    {
        // A new QtPlatform reuses the same path and strips the group and other bits again.
        QtPlatform next;
        QCOMPARE(next.temporaryFolder(), folder);
        QCOMPARE(QFileInfo(folder).permissions() & othersBits, QFile::Permissions());
        QVERIFY(QFile::exists(copy));
    }

    // A link where the folder belongs is refused, not followed.
    const QString elsewhere = home.filePath(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkpath(elsewhere));
    const QFile::Permissions elsewhereBefore = QFileInfo(elsewhere).permissions();
    // The folder is replaced by a link to another directory.
    QVERIFY(QDir(folder).removeRecursively());
    QVERIFY(QFile::link(elsewhere, folder));
    {
        QtPlatform linked;
        // An empty path means the run has no temporary folder.
        QCOMPARE(linked.temporaryFolder(), QString());
    }
    QVERIFY(QFileInfo(folder).isSymLink());
    // The target's permissions are unchanged, so nothing was changed through the link.
    QCOMPARE(QFileInfo(elsewhere).permissions(), elsewhereBefore);  // its target untouched

    // Restores the environment the test found, so later tests see the real cache location.
    if (previousCache.isNull())
        qunsetenv("XDG_CACHE_HOME");
    else
        qputenv("XDG_CACHE_HOME", previousCache);
}

// ticks() counts sixtieths of a second, so six ticks need at least 100 ms; the elapsed check
// allows 17 ms, about one tick, for where in a tick the start fell: 6 * 1000 / 60 - 17 = 83 ms.
void TestQtPlatform::qtClockAndSystem() {
    QtPlatform qt;
    // The tick clock counts sixtieths of a second: wait until it has moved on by six ticks,
    // which no clock can do in less than a tenth of a second.
    QElapsedTimer elapsed;
    elapsed.start();
    const qint64 t0 = qt.ticks();
    // Waits up to 5 seconds for the clock to move on by six ticks.
    QTRY_VERIFY_WITH_TIMEOUT(qt.ticks() >= t0 + 6, 5000);
    QVERIFY(elapsed.elapsed() >= 6 * 1000 / 60 - 17);
    // Only the sign of the double-click interval is checked.
    QVERIFY(qt.doubleClickTicks() > 0);
    QVERIFY(QFileInfo(qt.executableFolder()).isDir());
}

// A plain 200 answer arrives through the callback, the request line carries path and query
// unchanged, and no client name is sent.
void TestQtPlatform::qtHttpGet() {
    LocalHttpServer server(
        "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 6\r\n"
        "Connection: close\r\n\r\nLATEST");
    QVERIFY(server.isListening());
    QtPlatform qt;
    bool done = false;
    HttpReply got;
    qt.httpGet(server.url("/check?q=1"), [&](const HttpReply &r) {
        got = r;
        done = true;
    });
    // The callback has not run yet when httpGet returns.
    QVERIFY(!done);
    QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
    QCOMPARE(got.status, 200);
    QCOMPARE(got.body, QByteArray("LATEST"));
    // value(0) gives an empty array if no request arrived, so the check fails instead of crashing.
    QVERIFY(server.requests().value(0).startsWith("GET /check?q=1 "));
    // The program does not pass itself off as a browser: it names no client at all.
    QVERIFY(!server.requests().value(0).toLower().contains("user-agent"));
}

// How answers are framed and what counts as a failure (status 0, nothing else).
void TestQtPlatform::qtHttpReadsTheAnswer_data() {
    QTest::addColumn<QByteArray>("response");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    // Two chunks of 4 and 2 bytes, the second with an extension after the semicolon that must be
    // ignored, then the last chunk of size zero.
    QTest::newRow("chunked") << QByteArray(
                                    "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                    "4\r\nLATE\r\n2;name=value\r\nST\r\n0\r\n\r\n")
                             << 200 << QByteArray("LATEST");
    // With HTTP/1.0 and no length, the body runs until the server closes.
    QTest::newRow("body up to the close") << QByteArray("HTTP/1.0 200 OK\r\n\r\nLATEST") << 200 << QByteArray("LATEST");
    QTest::newRow("lines ending in LF") << QByteArray("HTTP/1.1 200 OK\nContent-Length: 6\n\nLATEST") << 200
                                        << QByteArray("LATEST");
    // A 1xx interim answer is skipped, and the response after it is the one reported.
    QTest::newRow("interim answer first") << QByteArray(
                                                 "HTTP/1.1 100 Continue\r\n\r\n"
                                                 "HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nLATEST")
                                          << 200 << QByteArray("LATEST");
    // An error status is not a failure: the page's status and body come through.
    QTest::newRow("error page") << QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nNot Found") << 404
                                << QByteArray("Not Found");
    QTest::newRow("no content") << QByteArray("HTTP/1.1 204 No Content\r\n\r\n") << 204 << QByteArray();
    // Ten bytes promised and six sent before the close: a failure with status 0 and no body.
    QTest::newRow("cut short") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nLATEST") << 0
                               << QByteArray();
    // The last chunk never arrives.
    QTest::newRow("chunks cut short") << QByteArray(
                                             "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                             "6\r\nLATEST\r\n")
                                      << 0 << QByteArray();
    // The chunk size is not hexadecimal.
    QTest::newRow("bad chunk size") << QByteArray(
                                           "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                           "zz\r\nLATEST\r\n0\r\n\r\n")
                                    << 0 << QByteArray();
    // Sixteen hex digits, far past any answer accepted; the size must be refused, not allocated or
    // wrapped.
    QTest::newRow("chunk beyond the largest answer")
        << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nffffffffffffffff\r\nLATEST") << 0
        << QByteArray();
    QTest::newRow("bad length") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: six\r\n\r\nLATEST") << 0
                                << QByteArray();
    QTest::newRow("negative length") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: -6\r\n\r\nLATEST") << 0
                                     << QByteArray();
    // Two lengths that differ make the framing ambiguous, so the answer is refused.
    QTest::newRow("lengths that disagree")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 6\r\nContent-Length: 7\r\n\r\nLATEST") << 0 << QByteArray();
    // libcurl would take the last length and read "1.6".
    QTest::newRow("lengths that disagree, the last shorter")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 3\r\n\r\n1.6.0") << 0 << QByteArray();
    // A list of differing lengths in one header is refused the same way.
    QTest::newRow("lengths that disagree in one line")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 5, 3\r\n\r\n1.6.0") << 0 << QByteArray();
    // Header names match without regard to case, and a length repeated with the same value is
    // accepted.
    QTest::newRow("one length given twice")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 6\r\ncontent-length: 6\r\n\r\nLATEST") << 200
        << QByteArray("LATEST");
    // Eleven digits, more than the largest body accepted.
    QTest::newRow("length beyond the largest answer")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 99999999999\r\n\r\nLATEST") << 0 << QByteArray();
    // A reply that does not begin with an HTTP status line fails.
    QTest::newRow("not HTTP") << QByteArray("SSH-2.0-OpenSSH_9.2\r\n\r\n") << 0 << QByteArray();
    // A connection closed with nothing sent fails.
    QTest::newRow("nothing") << QByteArray() << 0 << QByteArray();
}

// Each row gets its own server; every reply names the URL asked for, and a failed one also carries
// no headers.
void TestQtPlatform::qtHttpReadsTheAnswer() {
    QFETCH(QByteArray, response);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    LocalHttpServer server(response);
    QtPlatform qt;
    bool done = false;
    HttpReply got;
    qt.httpGet(server.url("/v"), [&](const HttpReply &r) {
        got = r;
        done = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
    QCOMPARE(got.status, status);
    QCOMPARE(got.body, body);
    QCOMPARE(got.url, server.url("/v"));
    if (status == 0)
        QVERIFY(got.headers.isEmpty());
}

// Redirects are followed (the reply names the address asked for), a loop only so far.
void TestQtPlatform::qtHttpFollowsRedirects() {
    LocalHttpServer target("HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nLATEST");
    // The Location header holds the target's absolute URL, so the redirect goes to a different
    // port.
    LocalHttpServer redirect("HTTP/1.1 302 Found\r\nLocation: " + target.url("/there").toEncoded() +
                             "\r\nContent-Length: 0\r\n\r\n");
    QtPlatform qt;
    bool done = false;
    HttpReply got;
    qt.httpGet(redirect.url("/here"), [&](const HttpReply &r) {
        got = r;
        done = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
    QCOMPARE(got.status, 200);
    QCOMPARE(got.body, QByteArray("LATEST"));
    // The reply names the first URL, not the one it was redirected to.
    QCOMPARE(got.url, redirect.url("/here"));
    // The follow-up is a new GET whose Host header names the target's port.
    QVERIFY(target.requests().value(0).startsWith(
        "GET /there HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(target.port()) + "\r\n"));

    // A relative Location pointing back to the same server redirects forever.
    LocalHttpServer loop("HTTP/1.1 301 Moved\r\nLocation: /again\r\nContent-Length: 0\r\n\r\n");
    done = false;
    qt.httpGet(loop.url("/"), [&](const HttpReply &r) {
        got = r;
        done = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
    QCOMPARE(got.status, 0);
    // Eleven requests: the first plus ten redirects followed before giving up with status 0.
    QCOMPARE(loop.requests().size(), 11);
}

void TestQtPlatform::qtHttpRefusesOversizedBody() {
    // The body is 1024 bytes over QtPlatform::MaxHttpBody, and its Content-Length states the full
    // size.
    const QByteArray body(QtPlatform::MaxHttpBody + 1024, 'x');
    LocalHttpServer server("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) +
                           "\r\nConnection: close\r\n\r\n" + body);
    QtPlatform qt;
    bool done = false;
    HttpReply got;
    qt.httpGet(server.url("/big"), [&](const HttpReply &r) {
        got = r;
        done = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
    QCOMPARE(got.status, 0);
    QVERIFY(got.body.isEmpty());
}

// A proposed absolute path opens the save dialog in that file's folder with its name filled
// in; a folder that is gone leaves the name alone.
void TestQtPlatform::qtSaveDialogOpensInTheProposedFolder() {
    QTemporaryDir dir;
    const QString folder = QDir(dir.path()).filePath("designs");
    QVERIFY(QDir().mkpath(folder));
    QtPlatform qt;
    QString shownFolder, shownName;
    bool dialogShown = false;
    // look arms a zero-delay timer before each dialog call; it fires inside the dialog's modal
    // event loop, reads the folder and name shown, and rejects the dialog so saveFileDialog
    // returns.
    auto look = [&] {
        dialogShown = false;
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            // If the active modal widget is not a QFileDialog, dialogShown stays false.
            if (!dialog)
                return;  // the check below fails the test
            dialogShown = true;
            shownFolder = dialog->directory().absolutePath();
            shownName = QFileInfo(dialog->selectedFiles().value(0)).fileName();
            dialog->reject();
        });
    };
    look();
    // The rejected dialog returns an empty path.
    QVERIFY(qt.saveFileDialog(nullptr, "Save", folder + "/Labels.set", "Quillet designs (*.set)", QString()).isEmpty());
    QVERIFY(dialogShown);
    QCOMPARE(shownFolder, folder);
    QCOMPARE(shownName, QString("Labels.set"));

    // Cleared so the second check sees only what the second dialog shows.
    shownFolder.clear();
    look();
    // The folder gone does not exist; the dialog must open somewhere else but still fill in
    // Old.set.
    qt.saveFileDialog(nullptr, "Save", dir.path() + "/gone/Old.set", QString(), QString());
    QVERIFY(dialogShown);
    QVERIFY(!shownFolder.isEmpty());
    QVERIFY(shownFolder != dir.path() + "/gone");
    QCOMPARE(shownName, QString("Old.set"));
}

// QTEST_MAIN builds the application object that the dialog test's modal widgets need.
QTEST_MAIN(TestQtPlatform)
#include "tst_qtplatform.moc"
