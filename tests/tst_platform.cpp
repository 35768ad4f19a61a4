#include "app/QtPlatform.h"
#include "support/ScriptedPlatform.h"

#include <QFileInfo>
#include <QPrinter>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

// A one-shot HTTP server on 127.0.0.1 that answers every request with `response`.
class TinyServer : public QTcpServer {
public:
    explicit TinyServer(QByteArray response) : m_response(std::move(response)) {
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    requests.append(socket->readAll());
                    socket->write(m_response);
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QUrl url(const QString &path) const {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path));
    }
    QList<QByteArray> requests;

private:
    QByteArray m_response;
};

class TestPlatform : public QObject {
    Q_OBJECT
private slots:
    void scriptedInstallsAndRestores();
    void scriptedUnansweredDialogsCancel();
    void scriptedAnswersInOrderAndRecords();
    void scriptedFoldersAreInsideItsDirectory();
    void scriptedHttpQueuedIsAsynchronous();
    void scriptedHttpHeldUntilReleased();
    void qtTemporaryFolderIsPrivate();
    void qtClockAndSystem();
    void qtHttpGet();
    void qtHttpRefusesOversizedBody();
};

void TestPlatform::scriptedInstallsAndRestores() {
    ScriptedPlatform outer;
    QCOMPARE(&platform(), static_cast<PlatformServices *>(&outer));
    {
        ScriptedPlatform inner;
        QCOMPARE(&platform(), static_cast<PlatformServices *>(&inner));
    }
    QCOMPARE(&platform(), static_cast<PlatformServices *>(&outer));
}

void TestPlatform::scriptedUnansweredDialogsCancel() {
    ScriptedPlatform sp;
    QPrinter printer;
    QColor colour(Qt::red);
    QCOMPARE(sp.prompt(nullptr, "m", "e", "Save", "Cancel", "Don't Save"), PlatformServices::CancelButton);
    QVERIFY(sp.openFileDialog(nullptr, "Open", "").isEmpty());
    QVERIFY(sp.saveFileDialog(nullptr, "Save", "Untitled", "", "set").isEmpty());
    QVERIFY(!sp.chooseColour(nullptr, "Pick", colour));
    QCOMPARE(colour, QColor(Qt::red));
    QVERIFY(!sp.pageSetupDialog(nullptr, printer));
    QVERIFY(!sp.printDialog(nullptr, printer));
    QCOMPARE(sp.asked.size(), 6);
}

void TestPlatform::scriptedAnswersInOrderAndRecords() {
    ScriptedPlatform sp;
    sp.promptAnswers << PlatformServices::AlternateButton << PlatformServices::ActionButton;
    sp.saveAnswers << "/x/a.set";
    sp.colourAnswers << QColor(1, 2, 3) << QColor();
    sp.printAnswers << [](QPrinter &p) { p.setOutputFileName("/x/out.pdf"); return true; };
    sp.messageBox(nullptr, "Hello");
    QCOMPARE(sp.prompt(nullptr, "Save changes?", "", "Save", "Cancel", "Don't Save"),
             PlatformServices::AlternateButton);
    QCOMPARE(sp.lastMessage(), QStringLiteral("Save changes?"));
    QCOMPARE(sp.prompt(nullptr, "Again", "", "OK", "", ""), PlatformServices::ActionButton);
    QCOMPARE(sp.saveFileDialog(nullptr, "Save As", "Untitled.set", "Set (*.set)", "set"), QStringLiteral("/x/a.set"));
    QColor c;
    QVERIFY(sp.chooseColour(nullptr, "Colour", c));
    QCOMPARE(c, QColor(1, 2, 3));
    QVERIFY(!sp.chooseColour(nullptr, "Colour", c));  // an invalid answer cancels
    QPrinter printer;
    QVERIFY(sp.printDialog(nullptr, printer));
    QCOMPARE(printer.outputFileName(), QStringLiteral("/x/out.pdf"));
    QCOMPARE(sp.count("prompt"), 2);
    QCOMPARE(sp.askedOf("saveFileDialog").first().texts,
             QStringList({"Save As", "Untitled.set", "Set (*.set)", "set"}));
    QCOMPARE(sp.asked.first().kind, QStringLiteral("messageBox"));
    QVERIFY(sp.openUrl(QUrl("https://example.invalid/")));
    QCOMPARE(sp.openedUrls.size(), 1);
}

void TestPlatform::scriptedFoldersAreInsideItsDirectory() {
    QString root;
    {
        ScriptedPlatform sp;
        root = sp.root();
        for (const QString &f : {sp.documentsFolder(), sp.preferencesFolder(), sp.temporaryFolder(),
                                 sp.executableFolder()}) {
            QVERIFY(f.startsWith(root + "/"));
            QVERIFY(QFileInfo(f).isDir());
        }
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
    sp.httpGet(QUrl("http://127.0.0.1/check"), [&](const HttpReply &r) { got.append(r); });
    QVERIFY(got.isEmpty());  // not before the event loop turns
    QTRY_COMPARE(got.size(), 1);
    QCOMPARE(got.first().body, QByteArray("LATEST"));
    QCOMPARE(got.first().url, QUrl("http://127.0.0.1/check"));
}

void TestPlatform::scriptedHttpHeldUntilReleased() {
    ScriptedPlatform sp;
    int calls = 0;
    HttpReply answer;
    sp.httpGet(QUrl("http://127.0.0.1/a"), [&](const HttpReply &r) { ++calls; answer = r; });
    QCoreApplication::processEvents();
    QCOMPARE(calls, 0);
    QCOMPARE(sp.pendingHttp.size(), 1);
    HttpReply r;
    r.status = 404;
    QVERIFY(sp.releaseHttp(r));
    QCOMPARE(calls, 1);
    QCOMPARE(answer.status, 404);
    QCOMPARE(answer.url, QUrl("http://127.0.0.1/a"));
    QVERIFY(!sp.failHttp());
}

void TestPlatform::qtTemporaryFolderIsPrivate() {
    QtPlatform qt;
    const QString folder = qt.temporaryFolder();
    QVERIFY(!folder.isEmpty());
    QCOMPARE(qt.temporaryFolder(), folder);  // the same folder for the whole run
    const QFileInfo info(folder);
    QVERIFY(info.isDir());
    QCOMPARE(info.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                   QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
             QFile::Permissions());
    QtPlatform other;
    QVERIFY(other.temporaryFolder() != folder);  // not a fixed, guessable name
}

void TestPlatform::qtClockAndSystem() {
    QtPlatform qt;
    const qint64 t0 = qt.ticks();
    QTest::qWait(120);
    const qint64 t1 = qt.ticks();
    QVERIFY(t1 >= t0 + 6);
    QVERIFY(qt.doubleClickTicks() > 0);
    QVERIFY(qt.osMajorVersion() >= 0);
    QVERIFY(qt.osMinorVersion() >= 0);
    QVERIFY(QFileInfo(qt.executableFolder()).isDir());
}

void TestPlatform::qtHttpGet() {
    TinyServer server("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 6\r\n"
                      "Connection: close\r\n\r\nLATEST");
    QVERIFY(server.isListening());
    QtPlatform qt;
    bool done = false;
    HttpReply got;
    qt.httpGet(server.url("/check?q=1"), [&](const HttpReply &r) { got = r; done = true; });
    QVERIFY(!done);
    QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
    QCOMPARE(got.status, 200);
    QCOMPARE(got.body, QByteArray("LATEST"));
    QVERIFY(server.requests.value(0).startsWith("GET /check?q=1 "));
}

void TestPlatform::qtHttpRefusesOversizedBody() {
    const QByteArray body(QtPlatform::MaxHttpBody + 1024, 'x');
    TinyServer server("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) +
                      "\r\nConnection: close\r\n\r\n" + body);
    QtPlatform qt;
    bool done = false;
    HttpReply got;
    qt.httpGet(server.url("/big"), [&](const HttpReply &r) { got = r; done = true; });
    QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
    QCOMPARE(got.status, 0);
    QVERIFY(got.body.isEmpty());
}

QTEST_MAIN(TestPlatform)
#include "tst_platform.moc"
