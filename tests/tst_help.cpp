/*
 * Tests Help, About and the maker's web pages against a scripted platform that records message
 * boxes, opened addresses and opened files instead of showing or starting anything. Each test gets
 * a fresh ScriptedPlatform and App from init, with the maker site reset to empty, and cleanup
 * deletes both. Help documents are written into a Resources folder beside the scripted executable
 * folder, and the checks then read the platform's records and the temporary copy docs.pdf.
 */
#include <QtTest>

#include "app/App.h"
#include "app/Help.h"
#include "app/WebAddresses.h"
#include "platform/ResourceFolder.h"
#include "support/ScriptedPlatform.h"
#include "support/TestSettings.h"

#include <QTemporaryDir>

#include "FifoTrap.h"
#include "FileSizeLimit.h"

// Help, About and the maker's web pages, with the scripted platform: nothing is shown and no
// browser or viewer starts; the settings live in a folder of the test.
class TestHelp : public QObject {
    Q_OBJECT

    TestSettings m_settings;
    ScriptedPlatform *m_platform = nullptr;
    App *m_app = nullptr;

    // Parent folders are made first, so a document can be written under a Resources folder that
    // does not exist yet; Truncate makes a shorter rewrite leave no tail of the older bytes.
    static void writeFile(const QString &path, const QByteArray &bytes) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(bytes), bytes.size());
    }
    static QByteArray readFile(const QString &path) {
        QFile f(path);
        // A marker text stands for a missing file, so it never compares equal to empty or real
        // contents.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }
    static void setMakerSite(const QString &address) {
        // An empty address selects the default site, as the first row of webPagesOnTheMakersSite
        // shows.
        TestSettings::set(QLatin1String(WebAddresses::MakerSiteKey), address);
    }
    // The resources of a program in the scripted executable folder (<root>/App/bin).
    QString buildResources() const { return QDir(m_platform->executable).filePath(QStringLiteral("../Resources")); }

private slots:
    void init() {
        m_platform = new ScriptedPlatform;
        m_app = new App;
        m_app->SetVersionData();
        // Reset each time so an address from an earlier data row cannot carry over into the next
        // test.
        setMakerSite(QString());
    }

    void cleanup() {
        // Deleted in the reverse order of init, the App before the platform it was created after.
        delete m_app;
        delete m_platform;
    }

    void aboutShowsTheVersionWithOneOkButton() {
        // About returns false and must ask exactly one message box; SetVersionData in init is what
        // gives 1.5.0.
        QCOMPARE(m_app->_EditAboutBrindle_Action(), false);
        QCOMPARE(m_platform->asked.size(), 1);
        QCOMPARE(m_platform->asked[0].kind, QStringLiteral("messageBox"));
        QCOMPARE(m_platform->asked[0].texts, QStringList{QStringLiteral("Quillet  Version: 1.5.0")});
        // Whole numbers come out as their digits alone.
        QCOMPARE(Help::AboutText(2, 10, 0), QStringLiteral("Quillet  Version: 2.10.0"));
    }

    void webPagesOnTheMakersSite_data() {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("software");
        QTest::addColumn<QString>("version");
        QTest::newRow("default, nobody configured it")
            << QString() << QStringLiteral("https://www.quillet.invalid/software/label_software.html")
            << QStringLiteral("https://www.quillet.invalid/version.html?prog=quillet&version=1.5.0");
        QTest::newRow("host only") << QStringLiteral("https://labels.example.org")
                                   << QStringLiteral("https://labels.example.org/software/label_software.html")
                                   << QStringLiteral(
                                          "https://labels.example.org/version.html?prog=quillet&version=1.5.0");
        QTest::newRow("with a folder and a trailing slash")
            << QStringLiteral("http://127.0.0.1:8080/maker/")
            << QStringLiteral("http://127.0.0.1:8080/maker/software/label_software.html")
            << QStringLiteral("http://127.0.0.1:8080/maker/version.html?prog=quillet&version=1.5.0");
    }
    void webPagesOnTheMakersSite() {
        QFETCH(QString, site);
        QFETCH(QString, software);
        QFETCH(QString, version);
        setMakerSite(site);
        // Both actions return false; their addresses are checked in call order, website first.
        QCOMPARE(m_app->_EditVisitWebsite_Action(), false);
        QCOMPARE(m_app->_EditCheckForLatestVersion_Action(), false);
        QCOMPARE(m_platform->openedUrls.size(), 2);
        QCOMPARE(m_platform->openedUrls[0].toString(), software);
        QCOMPARE(m_platform->openedUrls[1].toString(), version);
        // The query is also parsed into items, so prog and version must be real parameters, not
        // only matching text.
        const QUrlQuery query(m_platform->openedUrls[1]);
        QCOMPARE(query.queryItemValue(QStringLiteral("prog")), QStringLiteral("quillet"));
        QCOMPARE(query.queryItemValue(QStringLiteral("version")), QStringLiteral("1.5.0"));
        QCOMPARE(m_platform->count(QStringLiteral("messageBox")), 0);
    }

    void aSiteThatIsNoWebAddressOpensNothing_data() {
        QTest::addColumn<QString>("site");
        QTest::newRow("file") << QStringLiteral("file:///etc/passwd");
        QTest::newRow("no scheme") << QStringLiteral("www.example.org");
        QTest::newRow("javascript") << QStringLiteral("javascript:alert(1)");
    }
    // Return values are ignored here; only that nothing was opened counts.
    void aSiteThatIsNoWebAddressOpensNothing() {
        QFETCH(QString, site);
        setMakerSite(site);
        m_app->_EditVisitWebsite_Action();
        m_app->_EditCheckForLatestVersion_Action();
        QVERIFY(m_platform->openedUrls.isEmpty());
    }

    // The document is read from the resources once per run: the second Help writes the same
    // bytes again although the installed file has changed meanwhile.
    void helpReadsTheDocumentOncePerRunAndRewritesTheCopy() {
        const QByteArray first("%PDF-1.4 first help document\n");
        writeFile(QDir(buildResources()).filePath(QStringLiteral("QuilletDocs.pdf")), first);

        // Help copies the document into the temporary folder as docs.pdf and opens that copy,
        // returning true.
        QCOMPARE(m_app->_EditHelp_Action(), true);
        const QString copy = QDir(m_platform->temporary).filePath(QStringLiteral("docs.pdf"));
        QCOMPARE(readFile(copy), first);
        QCOMPARE(m_platform->openedFiles, QStringList{copy});
        QCOMPARE(m_platform->count(QStringLiteral("messageBox")), 0);

        // Both the installed file and the copy are changed, so finding the first bytes again
        // proves the document was not read again and the copy was rewritten rather than reused.
        writeFile(QDir(buildResources()).filePath(QStringLiteral("QuilletDocs.pdf")), "changed");
        writeFile(copy, "scribbled over by someone");
        QCOMPARE(m_app->_EditHelp_Action(), true);
        QCOMPARE(readFile(copy), first);
        QCOMPARE(m_platform->openedFiles, (QStringList{copy, copy}));
        QCOMPARE(Help::QuilletDocs(), first);
    }

    void helpWithTheDocumentMissingSaysSo() {
        // A missing resource gives empty content yet counts as loaded, so the miss itself is kept
        // for the rest of the run.
        ResourceItem missing(QStringLiteral("NoSuchDocument.pdf"));
        const QByteArray content = missing.content();
        QVERIFY(content.isEmpty());
        QVERIFY(missing.loaded());
        // Not looked for again until the next run, even once it exists.
        writeFile(QDir(buildResources()).filePath(QStringLiteral("NoSuchDocument.pdf")), "late");
        QVERIFY(missing.content().isEmpty());

        // Empty content must give the message and neither write nor open a copy.
        Help::ShowDocument(nullptr, content);
        QCOMPARE(m_platform->lastMessage(), QStringLiteral("Could not display help"));
        QVERIFY(m_platform->openedFiles.isEmpty());
        QVERIFY(!QFile::exists(QDir(m_platform->temporary).filePath(QStringLiteral("docs.pdf"))));
    }

    // A pipe under the document's name (which would wait for a writer) or a folder is a
    // document that cannot be read, found out at once.
    void helpWithSomethingElseUnderTheNameSaysSo() {
        QDir().mkpath(buildResources());
        const QString pipe = QDir(buildResources()).filePath(QStringLiteral("Piped.pdf"));
        QVERIFY(FifoTrap::make(pipe));
        ResourceItem piped(QStringLiteral("Piped.pdf"));
        // Starts non-empty so the check below proves the read replaced it with nothing.
        QByteArray content("stale");
        // The read runs inside FifoTrap::returnsOnItsOwn, which must hold, so a read that waited
        // on the pipe fails the test.
        QVERIFY(FifoTrap::returnsOnItsOwn(pipe, [&] { content = piped.content(); }));
        QVERIFY(content.isEmpty());
        QVERIFY(QDir().mkpath(QDir(buildResources()).filePath(QStringLiteral("Folder.pdf"))));
        QVERIFY(ResourceItem(QStringLiteral("Folder.pdf")).content().isEmpty());

        Help::ShowDocument(nullptr, content);
        QCOMPARE(m_platform->lastMessage(), QStringLiteral("Could not display help"));
        QVERIFY(m_platform->openedFiles.isEmpty());
    }

    void helpReportsAViewerThatCannotStart() {
        // The viewer is still asked once; only its failure leads to the message.
        m_platform->openResult = false;
        Help::ShowDocument(nullptr, "%PDF-1.4");
        QCOMPARE(m_platform->openedFiles.size(), 1);
        QCOMPARE(m_platform->lastMessage(), QStringLiteral("Could not display help"));
    }

    // A copy the disk has no room for (a file size limit plays the full disk) is no help: the
    // viewer is not started on a short file, the user is told, and the last copy stays whole.
    void helpCopyThatDoesNotFitSaysSo() {
        const QString copy = QDir(m_platform->temporary).filePath(QStringLiteral("docs.pdf"));
        writeFile(copy, "%PDF-1.4 the last copy");
        bool limited = false;
        {
            // The limit is held only inside this block, so later checks and reads run without it.
            FileSizeLimit full(100);
            limited = full.isSet();
            // 9 + 1000 bytes against a 100-byte limit, so the write cannot complete.
            Help::ShowDocument(nullptr, "%PDF-1.4 " + QByteArray(1000, 'h'));
        }
        // Checked after the block so a platform that could not set the limit fails here rather
        // than passing for the wrong reason.
        QVERIFY(limited);
        QCOMPARE(m_platform->lastMessage(), QStringLiteral("Could not display help"));
        QVERIFY(m_platform->openedFiles.isEmpty());
        QCOMPARE(readFile(copy), QByteArray("%PDF-1.4 the last copy"));
    }

    // A folder others may write to is where a link or a file could have been planted.
    void helpRefusesAFolderOthersMayWriteTo() {
        // Owner and others get full access, the group none.
        QFile::setPermissions(m_platform->temporary, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                         QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
        Help::ShowDocument(nullptr, "%PDF-1.4");
        QCOMPARE(m_platform->lastMessage(), QStringLiteral("Could not display help"));
        QVERIFY(m_platform->openedFiles.isEmpty());
        QVERIFY(!QFile::exists(QDir(m_platform->temporary).filePath(QStringLiteral("docs.pdf"))));
    }

    void helpReplacesALinkInsteadOfWritingThroughIt() {
        const QString target = QDir(m_platform->root()).filePath(QStringLiteral("victim.txt"));
        writeFile(target, "keep me");
        const QString copy = QDir(m_platform->temporary).filePath(QStringLiteral("docs.pdf"));
        // docs.pdf is made a symbolic link to a file outside the temporary folder before Help
        // writes.
        QVERIFY(QFile::link(target, copy));
        Help::ShowDocument(nullptr, "%PDF-1.4 help");
        // The link's target must keep its bytes, and docs.pdf must end as a plain file with the
        // new document.
        QCOMPARE(readFile(target), QByteArray("keep me"));
        QVERIFY(!QFileInfo(copy).isSymLink());
        QCOMPARE(readFile(copy), QByteArray("%PDF-1.4 help"));
        QCOMPARE(m_platform->count(QStringLiteral("messageBox")), 0);
    }

    // Beside the build's program (build/bin, build/Resources) and in an installed prefix
    // (prefix/bin, prefix/share/quillet/Resources); the build's folder wins when both exist.
    void resourcesAreFoundBesideTheProgramOrInItsPrefix() {
        QTemporaryDir root;
        const QString bin = root.filePath(QStringLiteral("bin"));
        QDir().mkpath(bin);
        // Only bin exists under the root, so neither the build's nor the installed Resources
        // folder is found and the path is empty.
        m_platform->executable = bin;
        QCOMPARE(ResourceFolder::Path(), QString());

        const QString installed = root.filePath(QStringLiteral("share/quillet/Resources"));
        QDir().mkpath(installed);
        // cleanPath because the folder is reached from bin through "..", so only the cleaned form
        // compares equal.
        QCOMPARE(ResourceFolder::Path(), QDir::cleanPath(installed));
        writeFile(QDir(installed).filePath(QStringLiteral("QuilletDocs.pdf")), "installed");
        ResourceItem docs(QStringLiteral("QuilletDocs.pdf"));
        QCOMPARE(docs.content(), QByteArray("installed"));

        const QString built = root.filePath(QStringLiteral("Resources"));
        QDir().mkpath(built);
        // With both folders present the build's root/Resources is chosen over the installed one.
        QCOMPARE(ResourceFolder::Path(), QDir::cleanPath(built));
    }

    // The help document the build made from the manual.
    void theBuildMadeTheHelpDocument() {
        // Uses the real program folder, not the scripted one, so this checks the document the
        // build produced.
        const QString pdf =
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../Resources/QuilletDocs.pdf"));
        const QByteArray bytes = readFile(pdf);
        QVERIFY2(bytes.startsWith("%PDF-"), qPrintable(pdf));
        QVERIFY(bytes.size() > 20000);
        // A PDF ends with %%EOF, possibly followed by a line break, hence trimmed.
        QVERIFY(bytes.trimmed().endsWith("%%EOF"));
    }
};

// QTEST_MAIN makes an application object, which the App and its dialogs need.
QTEST_MAIN(TestHelp)
#include "tst_help.moc"
