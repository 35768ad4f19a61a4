/*
 * Tests the platform layer in two halves. The first half covers ScriptedPlatform, a test double
 * that makes itself the current platform() and desktop() while it lives, answers dialogs and HTTP
 * requests from queues it is given, and records every request. The second half covers the real
 * QtPlatform, exercised against a local HTTP server, a cache folder redirected through
 * XDG_CACHE_HOME, its tick clock and a live save dialog. The last tests cover RegularFile, which
 * reads within a byte limit and refuses anything but a regular file, and SafeSave, which replaces
 * a file whole, checked under a lowered file size limit and through symbolic links. Each test
 * builds its own temporary folders, and the `_data` methods feed their rows to the test of the
 * same name through QFETCH.
 */
#include "app/QtPlatform.h"
#include "platform/RegularFile.h"
#include "platform/SafeSave.h"
#include "support/LocalHttpServer.h"
#include "support/ScriptedPlatform.h"

#include "FifoTrap.h"
#include "FileSizeLimit.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QPrinter>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

// Qt Test runs each private slot as one test, and for a slot with a matching `_data` slot it runs
// the test once per row of that slot's table.
class TestPlatform : public QObject {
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
    void qtHttpReadsTheAnswer_data();
    void qtHttpReadsTheAnswer();
    void qtHttpFollowsRedirects();
    void qtHttpRefusesOversizedBody();
    void qtSaveDialogOpensInTheProposedFolder();
    void regularFileReading_data();
    void regularFileReading();
    void regularFileNeverWaitsOnAPipe();
    void safeSaveWhenTheDiskFills_data();
    void safeSaveWhenTheDiskFills();
    void safeSaveThroughLinks_data();
    void safeSaveThroughLinks();
};

// Construction installs the new ScriptedPlatform as both services at once, and destruction hands
// them back to the one that was current before, so nested instances behave like a stack.
void TestPlatform::scriptedInstallsAndRestores() {
    ScriptedPlatform outer;
    QCOMPARE(&platform(), static_cast<PlatformServices *>(&outer));
    QCOMPARE(&desktop(), static_cast<DesktopServices *>(&outer));
    {
        ScriptedPlatform inner;
        QCOMPARE(&platform(), static_cast<PlatformServices *>(&inner));
        QCOMPARE(&desktop(), static_cast<DesktopServices *>(&inner));
        // The false argument builds a ScriptedPlatform that never installs itself, so inner stays
        // current while it lives and after it goes.
        ScriptedPlatform notInstalled(false);
        QCOMPARE(&platform(), static_cast<PlatformServices *>(&inner));
        QCOMPARE(&desktop(), static_cast<DesktopServices *>(&inner));
    }
    // Leaving the block restores outer, not some default, which shows that each instance remembers
    // what it displaced.
    QCOMPARE(&platform(), static_cast<PlatformServices *>(&outer));
    QCOMPARE(&desktop(), static_cast<DesktopServices *>(&outer));
}

void TestPlatform::scriptedUnansweredDialogsCancel() {
    ScriptedPlatform sp;
    QPrinter printer;
    QColor colour(Qt::red);
    // With no answers queued, each kind of dialog falls back to its cancel result: CancelButton,
    // an empty path, or false.
    QCOMPARE(sp.prompt(nullptr, "m", "e", "Save", "Cancel", "Don't Save"), DesktopServices::CancelButton);
    QVERIFY(sp.openFileDialog(nullptr, "Open", "").isEmpty());
    QVERIFY(sp.saveFileDialog(nullptr, "Save", "Untitled", "", "set").isEmpty());
    QVERIFY(!sp.chooseColour(nullptr, "Pick", colour));
    // A cancelled colour choice leaves the colour passed in unchanged.
    QCOMPARE(colour, QColor(Qt::red));
    QVERIFY(!sp.pageSetupDialog(nullptr, printer));
    QVERIFY(!sp.printDialog(nullptr, printer));
    // Each of the six calls above is recorded even though none had an answer.
    QCOMPARE(sp.asked.size(), 6);
}

void TestPlatform::scriptedAnswersInOrderAndRecords() {
    ScriptedPlatform sp;
    // The queues are consumed front first, so the first prompt gets AlternateButton and the second
    // gets ActionButton.
    sp.promptAnswers << DesktopServices::AlternateButton << DesktopServices::ActionButton;
    sp.saveAnswers << "/x/a.set";
    sp.colourAnswers << QColor(1, 2, 3) << QColor();
    // A print answer is a callable that may change the printer it receives; its return value
    // becomes the dialog's result.
    sp.printAnswers << [](QPrinter &p) {
        p.setOutputFileName("/x/out.pdf");
        return true;
    };
    // messageBox has no answer queue, but it is still recorded, as the first entry of asked, which
    // is checked below.
    sp.messageBox(nullptr, "Hello");
    QCOMPARE(sp.prompt(nullptr, "Save changes?", "", "Save", "Cancel", "Don't Save"), DesktopServices::AlternateButton);
    // lastMessage follows the most recent request, so after this prompt it reports "Save
    // changes?", not the earlier "Hello".
    QCOMPARE(sp.lastMessage(), QStringLiteral("Save changes?"));
    QCOMPARE(sp.prompt(nullptr, "Again", "", "OK", "", ""), DesktopServices::ActionButton);
    QCOMPARE(sp.saveFileDialog(nullptr, "Save As", "Untitled.set", "Set (*.set)", "set"), QStringLiteral("/x/a.set"));
    QColor c;
    QVERIFY(sp.chooseColour(nullptr, "Colour", c));
    QCOMPARE(c, QColor(1, 2, 3));
    // The second colour answer is an invalid QColor, so this choice reports false.
    QVERIFY(!sp.chooseColour(nullptr, "Colour", c));  // an invalid answer cancels
    QPrinter printer;
    QVERIFY(sp.printDialog(nullptr, printer));
    QCOMPARE(printer.outputFileName(), QStringLiteral("/x/out.pdf"));
    QCOMPARE(sp.count("prompt"), 2);
    // Entries returned by askedOf keep the string arguments in call order, with the parent left
    // out.
    QCOMPARE(sp.askedOf("saveFileDialog").first().texts,
             QStringList({"Save As", "Untitled.set", "Set (*.set)", "set"}));
    QCOMPARE(sp.asked.first().kind, QStringLiteral("messageBox"));
    // openUrl is recorded in openedUrls and reports success.
    QVERIFY(sp.openUrl(QUrl("https://example.invalid/")));
    QCOMPARE(sp.openedUrls.size(), 1);
}

// All four folders must lie under root and exist as directories, and root must be gone once the
// instance is destroyed.
void TestPlatform::scriptedFoldersAreInsideItsDirectory() {
    QString root;
    {
        ScriptedPlatform sp;
        root = sp.root();
        for (const QString &f :
             {sp.documentsFolder(), sp.preferencesFolder(), sp.temporaryFolder(), sp.executableFolder()}) {
            QVERIFY(f.startsWith(root + "/"));
            QVERIFY(QFileInfo(f).isDir());
        }
        // The tick clock moves only when told. Reading 1005 after advancing by 5 shows that it
        // starts at 1000.
        sp.advanceTicks(5);
        QCOMPARE(sp.ticks(), qint64(1005));
    }
    QVERIFY(!QFileInfo::exists(root));
}

void TestPlatform::scriptedHttpQueuedIsAsynchronous() {
    ScriptedPlatform sp;
    HttpReply queued;
    queued.status = 200;
    queued.body = "LATEST";
    sp.httpAnswers << queued;
    QList<HttpReply> got;
    // The queued reply carries no url, so the url checked below is filled in from the request.
    sp.httpGet(QUrl("http://127.0.0.1/check"), [&](const HttpReply &r) { got.append(r); });
    // Answers are posted, not delivered inside httpGet. QTRY_COMPARE then spins the event loop
    // until the callback has run.
    QVERIFY(got.isEmpty());  // not before the event loop turns
    QTRY_COMPARE(got.size(), 1);
    QCOMPARE(got.first().body, QByteArray("LATEST"));
    QCOMPARE(got.first().url, QUrl("http://127.0.0.1/check"));
}

// With no answer queued, a request waits in pendingHttp until the test answers it by hand.
void TestPlatform::scriptedHttpHeldUntilReleased() {
    ScriptedPlatform sp;
    int calls = 0;
    HttpReply answer;
    sp.httpGet(QUrl("http://127.0.0.1/a"), [&](const HttpReply &r) {
        ++calls;
        answer = r;
    });
    QCoreApplication::processEvents();
    QCOMPARE(calls, 0);
    QCOMPARE(sp.pendingHttp.size(), 1);
    HttpReply r;
    r.status = 404;
    // releaseHttp answers the waiting request at once, so calls is 1 without another turn of the
    // event loop.
    QVERIFY(sp.releaseHttp(r));
    QCOMPARE(calls, 1);
    QCOMPARE(answer.status, 404);
    QCOMPARE(answer.url, QUrl("http://127.0.0.1/a"));
    // The released request has left pendingHttp, so there is nothing left for failHttp to fail.
    QVERIFY(!sp.failHttp());
}

// The folder of the program's temporary copies (the help document): in the user's own cache,
// entered by nobody else, and left as it is when the program ends, so a viewer still showing
// the help keeps its file.
void TestPlatform::qtTemporaryFolderIsPrivateAndOutlivesTheRun() {
    QTemporaryDir home;
    const QString cache = home.filePath(QStringLiteral("cache"));
    // The old value is saved so it can be restored at the end, and QtPlatform then builds its
    // folder under this temporary cache instead of the user's real one.
    const QByteArray previousCache = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));
    // These are the group and other bits; the folder must have none of them, which leaves access
    // to its owner only.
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
        QVERIFY(info.isDir() && !info.isSymLink());
        QCOMPARE(info.ownerId(), uint(::getuid()));
        QCOMPARE(info.permissions() & othersBits, QFile::Permissions());
        copy = QDir(folder).filePath(QStringLiteral("docs.pdf"));
        QFile f(copy);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write("%PDF-1.4"), qint64(8));
    }
    // Only the QtPlatform was destroyed; the file written inside its folder remains.
    QVERIFY(QFile::exists(copy));  // the end of the run deleted nothing

    // The next run uses the same folder; looser permissions than its own are taken back.
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                              QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    {
        QtPlatform next;
        QCOMPARE(next.temporaryFolder(), folder);
        QCOMPARE(QFileInfo(folder).permissions() & othersBits, QFile::Permissions());
        QVERIFY(QFile::exists(copy));
    }

    // A link where the folder belongs is refused, not followed.
    const QString elsewhere = home.filePath(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkpath(elsewhere));
    const QFile::Permissions elsewhereBefore = QFileInfo(elsewhere).permissions();
    // The real folder is replaced by a symbolic link to elsewhere, which temporaryFolder must
    // answer with an empty string.
    QVERIFY(QDir(folder).removeRecursively());
    QVERIFY(QFile::link(elsewhere, folder));
    {
        QtPlatform linked;
        QCOMPARE(linked.temporaryFolder(), QString());
    }
    QVERIFY(QFileInfo(folder).isSymLink());
    // Unchanged permissions on the target show that no permission change was made through the
    // link.
    QCOMPARE(QFileInfo(elsewhere).permissions(), elsewhereBefore);  // its target untouched

    if (previousCache.isNull())
        qunsetenv("XDG_CACHE_HOME");
    else
        qputenv("XDG_CACHE_HOME", previousCache);
}

void TestPlatform::qtClockAndSystem() {
    QtPlatform qt;
    // The tick clock counts sixtieths of a second: wait until it has moved on by six ticks,
    // which no clock can do in less than a tenth of a second.
    QElapsedTimer elapsed;
    elapsed.start();
    const qint64 t0 = qt.ticks();
    // The wait allows up to 5000 ms for the clock to advance by six ticks.
    QTRY_VERIFY_WITH_TIMEOUT(qt.ticks() >= t0 + 6, 5000);
    // Six ticks at 60 per second take 100 ms. The 17 ms of slack covers about one tick, since t0
    // may have been read just before a tick boundary, so at least 83 ms must pass.
    QVERIFY(elapsed.elapsed() >= 6 * 1000 / 60 - 17);
    QVERIFY(qt.doubleClickTicks() > 0);
    QVERIFY(QFileInfo(qt.executableFolder()).isDir());
}

void TestPlatform::qtHttpGet() {
    LocalHttpServer server(
        "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 6\r\n"
        "Connection: close\r\n\r\nLATEST");
    // The server answers every request with this single fixed response and keeps what it received
    // in requests().
    QVERIFY(server.isListening());
    QtPlatform qt;
    bool done = false;
    HttpReply got;
    qt.httpGet(server.url("/check?q=1"), [&](const HttpReply &r) {
        got = r;
        done = true;
    });
    // The callback never runs inside httpGet itself.
    QVERIFY(!done);
    QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
    QCOMPARE(got.status, 200);
    QCOMPARE(got.body, QByteArray("LATEST"));
    // The path and query reach the server as given.
    QVERIFY(server.requests().value(0).startsWith("GET /check?q=1 "));
    // The program does not pass itself off as a browser: it names no client at all.
    QVERIFY(!server.requests().value(0).toLower().contains("user-agent"));
}

// How answers are framed and what counts as a failure (status 0, nothing else).
void TestPlatform::qtHttpReadsTheAnswer_data() {
    // Each row gives the raw bytes the server sends back, the status expected, and the body
    // expected. Status 0 with an empty body marks a failed request.
    QTest::addColumn<QByteArray>("response");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    // The chunk sizes 4 and 2 give "LATE" and "ST", and the ";name=value" extension after the
    // second size is skipped.
    QTest::newRow("chunked") << QByteArray(
                                    "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                    "4\r\nLATE\r\n2;name=value\r\nST\r\n0\r\n\r\n")
                             << 200 << QByteArray("LATEST");
    // With neither a length nor chunking, the body runs until the server closes the connection.
    QTest::newRow("body up to the close") << QByteArray("HTTP/1.0 200 OK\r\n\r\nLATEST") << 200 << QByteArray("LATEST");
    QTest::newRow("lines ending in LF") << QByteArray("HTTP/1.1 200 OK\nContent-Length: 6\n\nLATEST") << 200
                                        << QByteArray("LATEST");
    // The 100 answer is passed over and the final 200 is the one reported.
    QTest::newRow("interim answer first") << QByteArray(
                                                 "HTTP/1.1 100 Continue\r\n\r\n"
                                                 "HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nLATEST")
                                          << 200 << QByteArray("LATEST");
    // A 404 is reported with its status and body; only status 0 means failure.
    QTest::newRow("error page") << QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nNot Found") << 404
                                << QByteArray("Not Found");
    QTest::newRow("no content") << QByteArray("HTTP/1.1 204 No Content\r\n\r\n") << 204 << QByteArray();
    // The header promises 10 bytes but only 6 arrive before the close, so the whole reply fails.
    QTest::newRow("cut short") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nLATEST") << 0
                               << QByteArray();
    QTest::newRow("chunks cut short") << QByteArray(
                                             "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                             "6\r\nLATEST\r\n")
                                      << 0 << QByteArray();
    // "zz" is not a hex number.
    QTest::newRow("bad chunk size") << QByteArray(
                                           "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                                           "zz\r\nLATEST\r\n0\r\n\r\n")
                                    << 0 << QByteArray();
    // A chunk size this large is refused before any chunk data is read.
    QTest::newRow("chunk beyond the largest answer")
        << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nffffffffffffffff\r\nLATEST") << 0
        << QByteArray();
    // A non-numeric length, a negative one, or two lengths that differ, whether on separate lines
    // or in one line, all fail.
    QTest::newRow("bad length") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: six\r\n\r\nLATEST") << 0
                                << QByteArray();
    QTest::newRow("negative length") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: -6\r\n\r\nLATEST") << 0
                                     << QByteArray();
    QTest::newRow("lengths that disagree")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 6\r\nContent-Length: 7\r\n\r\nLATEST") << 0 << QByteArray();
    // libcurl would take the last length and read "1.6".
    QTest::newRow("lengths that disagree, the last shorter")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 3\r\n\r\n1.6.0") << 0 << QByteArray();
    QTest::newRow("lengths that disagree in one line")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 5, 3\r\n\r\n1.6.0") << 0 << QByteArray();
    // Header names match whatever their case, and a length repeated with the same value is
    // accepted.
    QTest::newRow("one length given twice")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 6\r\ncontent-length: 6\r\n\r\nLATEST") << 200
        << QByteArray("LATEST");
    // A declared length above what the reader will accept fails even though only six bytes follow.
    QTest::newRow("length beyond the largest answer")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 99999999999\r\n\r\nLATEST") << 0 << QByteArray();
    QTest::newRow("not HTTP") << QByteArray("SSH-2.0-OpenSSH_9.2\r\n\r\n") << 0 << QByteArray();
    // An empty row means the server closes without sending a byte.
    QTest::newRow("nothing") << QByteArray() << 0 << QByteArray();
}

void TestPlatform::qtHttpReadsTheAnswer() {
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
    // A failed request carries no headers either.
    if (status == 0)
        QVERIFY(got.headers.isEmpty());
}

// Redirects are followed (the reply names the address asked for), a loop only so far.
void TestPlatform::qtHttpFollowsRedirects() {
    LocalHttpServer target("HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nLATEST");
    // The Location header holds the target server's full URL.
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
    // The reply names the address asked for, not the one it was finally fetched from.
    QCOMPARE(got.url, redirect.url("/here"));
    // The followed request is a plain GET carrying the target's own host and port.
    QVERIFY(target.requests().value(0).startsWith(
        "GET /there HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(target.port()) + "\r\n"));

    // A relative Location that points back to the same server makes an endless redirect loop.
    LocalHttpServer loop("HTTP/1.1 301 Moved\r\nLocation: /again\r\nContent-Length: 0\r\n\r\n");
    done = false;
    qt.httpGet(loop.url("/"), [&](const HttpReply &r) {
        got = r;
        done = true;
    });
    QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
    QCOMPARE(got.status, 0);
    // Eleven requests means the first one plus ten followed redirects before the reader gives up
    // with status 0.
    QCOMPARE(loop.requests().size(), 11);
}

void TestPlatform::qtHttpRefusesOversizedBody() {
    // The body is 1024 bytes over the limit, and its length is declared honestly, so the size
    // check alone must refuse it.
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
void TestPlatform::qtSaveDialogOpensInTheProposedFolder() {
    QTemporaryDir dir;
    const QString folder = QDir(dir.path()).filePath("designs");
    QVERIFY(QDir().mkpath(folder));
    QtPlatform qt;
    QString shownFolder, shownName;
    bool dialogShown = false;
    // saveFileDialog blocks in the dialog's own event loop, so a zero-delay timer set beforehand
    // runs inside it. The timer reads what the dialog shows and then rejects it. The timer fires
    // only once, so look is called before every dialog.
    auto look = [&] {
        dialogShown = false;
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;  // the check below fails the test
            dialogShown = true;
            shownFolder = dialog->directory().absolutePath();
            shownName = QFileInfo(dialog->selectedFiles().value(0)).fileName();
            dialog->reject();
        });
    };
    look();
    QVERIFY(qt.saveFileDialog(nullptr, "Save", folder + "/Labels.set", "Quillet designs (*.set)", QString()).isEmpty());
    QVERIFY(dialogShown);
    QCOMPARE(shownFolder, folder);
    QCOMPARE(shownName, QString("Labels.set"));

    // The folder from the first dialog is cleared so a stale value cannot satisfy the second
    // dialog's checks.
    shownFolder.clear();
    look();
    qt.saveFileDialog(nullptr, "Save", dir.path() + "/gone/Old.set", QString(), QString());
    QVERIFY(dialogShown);
    QVERIFY(!shownFolder.isEmpty());
    // The missing folder is not used, but some folder is still shown and the proposed name is
    // kept.
    QVERIFY(shownFolder != dir.path() + "/gone");
    QCOMPARE(shownName, QString("Old.set"));
}

// The enum needs this declaration before it can be a column type in a data table.
Q_DECLARE_METATYPE(RegularFile::Status)

void TestPlatform::regularFileReading_data() {
    using S = RegularFile::Status;
    QTest::addColumn<QString>("what");  // what stands under the name (made in the test)
    QTest::addColumn<qint64>("maxBytes");
    QTest::addColumn<RegularFile::Status>("status");
    QTest::addColumn<QByteArray>("bytes");
    // The limit is inclusive: the 10-byte file reads with a limit of 10 and is TooLarge with a
    // limit of 9.
    QTest::newRow("file") << "file" << qint64(100) << S::Opened << QByteArray("0123456789");
    QTest::newRow("exactly the limit") << "file" << qint64(10) << S::Opened << QByteArray("0123456789");
    QTest::newRow("a byte over the limit") << "file" << qint64(9) << S::TooLarge << QByteArray();
    // An empty file is Opened even with a zero limit.
    QTest::newRow("empty file") << "empty" << qint64(0) << S::Opened << QByteArray();
    QTest::newRow("link to a file") << "link" << qint64(100) << S::Opened << QByteArray("0123456789");
    QTest::newRow("nothing") << "missing" << qint64(100) << S::Missing << QByteArray();
    QTest::newRow("link to nothing") << "dangling" << qint64(100) << S::Missing << QByteArray();
    // A path that passes through a regular file as if it were a folder counts as Missing, as does
    // an empty name.
    QTest::newRow("below a file") << "below a file" << qint64(100) << S::Missing << QByteArray();
    QTest::newRow("no name") << "" << qint64(100) << S::Missing << QByteArray();
    QTest::newRow("folder") << "folder" << qint64(100) << S::NotRegular << QByteArray();
    // A pipe and character devices are NotRegular, whatever they would yield when read.
    QTest::newRow("pipe") << "pipe" << qint64(100) << S::NotRegular << QByteArray();
    QTest::newRow("/dev/null") << "/dev/null" << qint64(100) << S::NotRegular << QByteArray();
    QTest::newRow("/dev/zero, endless") << "/dev/zero" << qint64(100) << S::NotRegular << QByteArray();
    // A system file that claims no size but has content: the limit holds all the same.
    QTest::newRow("claims nothing, holds more") << "/proc/self/status" << qint64(10) << S::TooLarge << QByteArray();
}

void TestPlatform::regularFileReading() {
    QFETCH(QString, what);
    QFETCH(qint64, maxBytes);
    QFETCH(RegularFile::Status, status);
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    // Every row gets the same 10-byte file, which the rows that name it or link to it then use.
    const QString file = dir.filePath("file");
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("0123456789");
    }
    QString path;
    // Absolute rows use system paths as they are and are skipped where the path does not exist.
    if (what.startsWith('/')) {
        if (!QFileInfo::exists(what))
            QSKIP("not on this system");
        path = what;
    } else if (what == "file") {
        path = file;
    } else if (what == "empty") {
        path = dir.filePath("empty");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    } else if (what == "link") {
        path = dir.filePath("link");
        QVERIFY(QFile::link(file, path));
    } else if (what == "missing") {
        path = dir.filePath("missing");
    } else if (what == "dangling") {
        path = dir.filePath("dangling");
        QVERIFY(QFile::link(dir.filePath("missing"), path));
    } else if (what == "below a file") {
        path = file + "/inside";
    } else if (what == "folder") {
        path = dir.filePath("folder");
        QVERIFY(QDir().mkpath(path));
    } else if (what == "pipe") {
        path = dir.filePath("pipe");
        QVERIFY(FifoTrap::make(path));
    }

    // Starting from "stale" shows that readAll sets the output on every outcome, including the
    // empty result expected for failures.
    QByteArray got("stale");
    QCOMPARE(RegularFile::readAll(path, maxBytes, got), status);
    QCOMPARE(got, bytes);

    QFile opened;
    const RegularFile::Status openStatus = RegularFile::open(path, opened);
    // open takes no byte limit, so the rows that are TooLarge for readAll still open.
    QCOMPARE(openStatus, status == RegularFile::Status::TooLarge ? RegularFile::Status::Opened : status);
    QCOMPARE(opened.isOpen(), openStatus == RegularFile::Status::Opened);
    // The proc file is excluded because the size it reports does not match what it holds.
    if (opened.isOpen() && what != "/proc/self/status")
        QCOMPARE(opened.readAll(), QByteArray("0123456789").left(int(QFileInfo(path).size())));
}

// Opening a pipe for reading waits for a writer; neither the open nor the whole read may.
void TestPlatform::regularFileNeverWaitsOnAPipe() {
    QTemporaryDir dir;
    const QString pipe = dir.filePath("pipe");
    QVERIFY(FifoTrap::make(pipe));
    RegularFile::Status read = RegularFile::Status::Opened;
    RegularFile::Status opened = RegularFile::Status::Opened;
    // returnsOnItsOwn is true only when the code returned without the trap having to release it,
    // as the plain open below shows.
    QVERIFY(FifoTrap::returnsOnItsOwn(pipe, [&] {
        QByteArray bytes;
        read = RegularFile::readAll(pipe, 100, bytes);
        QFile file;
        opened = RegularFile::open(pipe, file);
    }));
    QCOMPARE(read, RegularFile::Status::NotRegular);
    QCOMPARE(opened, RegularFile::Status::NotRegular);

    // The trap itself: a plain open waits, and the watchdog is what lets it go; an open that
    // does not wait is left alone however long the reader keeps the pipe.
    QVERIFY(!FifoTrap::returnsOnItsOwn(pipe, [&] {
        QFile file(pipe);
        if (file.open(QIODevice::ReadOnly))
            file.readAll();
    }));
    // The watchdog counts its looks in this counter, which is passed as the third argument.
    std::atomic<int> looks{0};
    QVERIFY(FifoTrap::returnsOnItsOwn(
        pipe,
        [&] {
            // O_NONBLOCK lets a read-only open of a pipe return at once even with no writer.
            const int fd = ::open(QFile::encodeName(pipe).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            QVERIFY(fd >= 0);
            // Kept while the watchdog looks twice, so one look began with the pipe open.
            for (const int seen = looks; looks < seen + 2;)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ::close(fd);
        },
        &looks));
}

// An unreadable file yields a marker instead of an empty array, so it cannot pass for a file that
// is really empty.
static QByteArray fileBytes(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// A save replaces the file whole or not at all. A file system that takes only part of the
// bytes (full, over a quota or a size limit) leaves the old file as it was, no temporary file
// behind, and says why. The size limit plays the full disk: a small save that fits Qt's write
// buffer was once reported saved over an emptied file.
void TestPlatform::safeSaveWhenTheDiskFills_data() {
    // Each row gives the size limit, the number of bytes saved, and whether the save should
    // succeed.
    QTest::addColumn<int>("room");  // bytes a file may hold
    QTest::addColumn<int>("size");  // bytes saved
    QTest::addColumn<bool>("saved");
    QTest::newRow("room for nothing") << 0 << 87 << false;
    QTest::newRow("room for part of a small file") << 10 << 87 << false;
    QTest::newRow("room for all but the last byte") << 86 << 87 << false;
    // 4418 is the size of a preferences file.
    QTest::newRow("room for part of the preferences") << 100 << 4418 << false;
    // This row writes one million bytes against a limit of 4096.
    QTest::newRow("room for part of a file larger than any buffer") << 4096 << 1000000 << false;
    // Exactly as many bytes as the limit allows is a success, and so is saving nothing with no
    // room at all.
    QTest::newRow("room for the whole file") << 87 << 87 << true;
    QTest::newRow("room enough, nothing to save") << 0 << 0 << true;
}

void TestPlatform::safeSaveWhenTheDiskFills() {
    QFETCH(int, room);
    QFETCH(int, size);
    QFETCH(bool, saved);
    QTemporaryDir dir;
    const QString file = dir.filePath("kept.set");
    const QByteArray old("the design as it was stored");
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(old), old.size());
    }
    // Cycling letters means any partial or shifted write would compare unequal.
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char('a' + i % 26);

    // The result starts out as the opposite of the expected value, so if the limit could not be
    // set and the save never ran, the comparison fails.
    bool result = !saved;
    bool limited = false;
    QString error;
    {
        // The limit is lifted at the end of this block, before the file is read back and checked.
        FileSizeLimit full{rlim_t(room)};
        limited = full.isSet();
        if (limited)
            result = SafeSave::write(file, bytes, &error);
    }
    QVERIFY(limited);
    QCOMPARE(result, saved);
    QCOMPARE(fileBytes(file), saved ? bytes : old);
    // The expected message is the system text for EFBIG, the error a write past the file size
    // limit yields.
    QCOMPARE(error, saved ? QString() : QString::fromLocal8Bit(std::strerror(EFBIG)));
    // Only kept.set remains, with no temporary file beside it, whether the save succeeded or not.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"kept.set"});
}

// A link under the name is saved through to the file it leads to and stays a link. A link that
// leads to no file is refused with the reason and nothing is created where it points: in a
// shared folder someone else may have planted it, aiming at a name in the saver's home.
void TestPlatform::safeSaveThroughLinks_data() {
    QTest::addColumn<QString>("what");  // what stands under the name (made in the test)
    QTest::addColumn<bool>("saved");
    QTest::newRow("a new name") << "new" << true;
    QTest::newRow("link to a file") << "link" << true;
    QTest::newRow("relative link to a file") << "relative link" << true;
    QTest::newRow("link to a link to a file") << "chain" << true;
    QTest::newRow("link to nothing") << "dangling" << false;
    QTest::newRow("relative link to nothing") << "relative dangling" << false;
    QTest::newRow("link to a link to nothing") << "dangling chain" << false;
    QTest::newRow("link to itself") << "loop" << false;
}

void TestPlatform::safeSaveThroughLinks() {
    QFETCH(QString, what);
    QFETCH(bool, saved);
    // The link sits in shared and its absolute targets sit in home, so the test can check that
    // nothing appears in home.
    QTemporaryDir shared;
    QTemporaryDir home;
    const QString name = shared.filePath("labels.set");
    const QString target = home.filePath("theirs.set");
    const QString hop = shared.filePath("hop");
    const bool relative = what.startsWith("relative");
    // The file the save writes, or would write.
    const QString written = what == "new" || what == "loop" ? name
                            : relative                      ? shared.filePath("sub/theirs.set")
                                                            : target;
    QVERIFY(QDir().mkpath(shared.filePath("sub")));
    // An old file exists only where a link leads to a real file. The rows marked dangling must
    // leave written absent.
    if (what != "new" && what != "loop" && !what.contains("dangling")) {
        QFile f(written);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    // ::symlink stores the link text exactly as given, which keeps the relative targets relative.
    auto symlink = [](const char *to, const QString &at) {
        return ::symlink(to, QFile::encodeName(at).constData()) == 0;
    };
    if (what == "link" || what == "dangling") {
        QVERIFY(QFile::link(target, name));
    } else if (relative) {
        QVERIFY(symlink("sub/theirs.set", name));
    } else if (what == "chain" || what == "dangling chain") {
        QVERIFY(QFile::link(target, hop));
        QVERIFY(QFile::link(hop, name));
    } else if (what == "loop") {
        // A link named after itself cannot be resolved.
        QVERIFY(symlink("labels.set", name));
    }

    QString error;
    QCOMPARE(SafeSave::write(name, "new design", &error), saved);
    // target is empty exactly when the save is refused, and otherwise names the file that was
    // written.
    QCOMPARE(SafeSave::target(name).isEmpty(), !saved);
    if (saved) {
        QCOMPARE(error, QString());
        QCOMPARE(fileBytes(written), QByteArray("new design"));
        // A save through a link keeps the link in place and writes the file it leads to.
        QCOMPARE(QFileInfo(name).isSymLink(), what != "new");
        QCOMPARE(SafeSave::target(name), written);
    } else {
        QVERIFY2(error.contains("link"), qPrintable(error));
        QVERIFY(!QFileInfo::exists(written));
        QVERIFY(QFileInfo(name).isSymLink());
        // home stays empty: nothing is created at the spot a dangling link points to.
        QCOMPARE(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
        // Every refusal except the loop names the path the link leads to.
        if (what != "loop")
            QVERIFY2(error.contains(QDir::toNativeSeparators(written)), qPrintable(error));
    }
}

// QTEST_MAIN provides the application object that the save dialog test needs for its widgets.
QTEST_MAIN(TestPlatform)
#include "tst_platform.moc"
