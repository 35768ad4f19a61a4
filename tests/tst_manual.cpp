#include <QtTest>

#include "platform/NumberText.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>

// The manual promises what a format mask prints; the program's formatter must keep the promise.
class TestManual : public QObject {
    Q_OBJECT

private slots:
    void maskExamplesPrintAsTheManualSays() {
        QFile file(QStringLiteral(QUILLET_SOURCE_DIR "/docs/manual.md"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        const qsizetype start = text.indexOf(QStringLiteral("<!-- mask examples"));
        const qsizetype end = text.indexOf(QStringLiteral("<!-- end of mask examples -->"));
        QVERIFY(start >= 0 && end > start);

        int checked = 0;
        const QStringList lines = text.mid(start, end - start).split(QLatin1Char('\n'));
        for (const QString &line : lines) {
            if (!line.startsWith(QLatin1Char('|')) || line.startsWith(QStringLiteral("|---")) ||
                line.contains(QStringLiteral("Format mask")))
                continue;
            const QStringList cells = line.split(QLatin1Char('|'));
            QCOMPARE(cells.size(), 5);  // empty, mask, number, printed, empty
            QString mask = cells[1].trimmed();
            if (mask == QStringLiteral("(empty)"))
                mask.clear();
            mask.remove(QLatin1Char('`'));
            const double number = cells[2].trimmed().toDouble();
            const QString printed = cells[3].trimmed();
            // Printing reads the mask in capitals.
            QCOMPARE(NumberText::Format(number, mask.toUpper()), printed);
            ++checked;
        }
        QVERIFY(checked >= 6);
    }

    // The help document is made at build time. Made on a disk that fills up (a file size limit
    // on the tool's process plays it), the build step fails and the document made before stays
    // whole, where it once ended in success over a cut-off document.
    void helpDocumentThatDoesNotFitFailsTheBuild() {
        QTemporaryDir dir;
        const QString output = dir.filePath(QStringLiteral("QuilletDocs.pdf"));
        {
            QFile old(output);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("%PDF the document made before");
        }
        QProcess tool;
        tool.setChildProcessModifier([] {
            ::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{};
            if (::getrlimit(RLIMIT_FSIZE, &limit) == 0) {
                limit.rlim_cur = 4096;
                ::setrlimit(RLIMIT_FSIZE, &limit);
            }
        });
        tool.start(QStringLiteral(MANUALPDF), {QStringLiteral(QUILLET_SOURCE_DIR "/docs/manual.md"), output});
        QVERIFY(tool.waitForFinished(-1));
        const QByteArray said = tool.readAllStandardError();
        QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
        QVERIFY2(tool.exitCode() != 0, said.constData());
        QVERIFY2(said.contains(std::strerror(EFBIG)), said.constData());
        QFile kept(output);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("%PDF the document made before"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{QStringLiteral("QuilletDocs.pdf")});
    }
};

QTEST_MAIN(TestManual)
#include "tst_manual.moc"
