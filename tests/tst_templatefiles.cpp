#include <QtTest>
#include <QRandomGenerator>

#include <algorithm>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

#include "platform/NumberText.h"
#include "support/ScriptedFolders.h"
#include "templatefiles/TemplateList.h"
#include "templatefiles/TemplateResource.h"

#include "FifoTrap.h"
#include "FileSizeLimit.h"

#include <QLockFile>
#include <QSysInfo>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

// The template list and its two files, without any window.

namespace {
constexpr auto Saved = TemplateList::SaveStatus::Saved;
// Sets or clears the immutable flag of a file or folder (only root may): an immutable file
// cannot be removed, and nothing can be created in an immutable folder. False when the file
// system has no such flag.
bool setImmutable(const QString &path, bool on) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}
QByteArray readBytes(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
void writeBytes(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
// A standard line with the read fields filled and the others holding noise.
QByteArray standardLine(const QByteArray &key, const QByteArray &desc, const QByteArray &paperW,
                        const QByteArray &paperH, const QByteArray &w, const QByteArray &h, const QByteArray &cols,
                        const QByteArray &rows, const QByteArray &left, const QByteArray &top, const QByteArray &hPitch,
                        const QByteArray &vPitch) {
    QList<QByteArray> f(27, QByteArray("99"));
    f[0] = key;
    f[2] = desc;
    f[8] = paperW;
    f[9] = paperH;
    f[16] = w;
    f[17] = h;
    f[20] = cols;
    f[21] = rows;
    f[22] = left;
    f[23] = top;
    f[24] = hPitch;
    f[25] = vPitch;
    return f.join('\t');
}
QStringList names(const TemplateList &list) {
    QStringList n;
    for (qint64 i = 1; i <= list.upperBound(); ++i)
        n << list.at(i)->name;
    return n;
}
// The custom line of a template named `name` (its numbers follow from the name's length, so
// an edit of the name is an edit of the line).
QByteArray customNamed(const QString &name) {
    TemplateClass t;
    t.name = name;
    t.columns = name.size();
    t.rows = 2;
    t.width = 1.5;
    return TemplateFiles::customLine(t);
}
// Changes to a list's custom block as the windows make them: "+N" adds N, "-N" deletes N,
// "N=M" edits N into M; "N#2" names the second template named N.
void apply(TemplateList &list, const QStringList &changes) {
    for (const QString &change : changes) {
        // "X#2" is the second template named X.
        auto find = [&list](const QString &spec) {
            const QStringList parts = spec.split('#');
            int n = parts.size() > 1 ? parts[1].toInt() : 1;
            for (qint64 i = list.maxStandardTemplate() + 1; i <= list.maxCustomTemplate(); ++i)
                if (list.at(i)->name == parts[0] && --n == 0)
                    return i;
            return qint64(-1);
        };
        if (change.startsWith('+')) {
            auto t = TemplateRef::create(
                TemplateFiles::fromCustomLine(QString::fromUtf8(customNamed(change.mid(1))).chopped(1)));
            t->paperWidth = t->paperHeight = 0;
            list.appendCustom(t);
        } else if (change.startsWith('-')) {
            QVERIFY(list.Delete(find(change.mid(1))));
        } else {
            const QStringList parts = change.split('=');
            const TemplateRef t = list.at(find(parts[0]));
            QVERIFY(t);
            t->name = parts[1];
            t->columns = parts[1].size();
        }
    }
}
}  // namespace

class TestTemplateFiles : public QObject {
    Q_OBJECT
private slots:
    void lineEnds_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("LF") << QByteArray("a\nb\n") << QStringList{"a", "b"};
        QTest::newRow("CRLF") << QByteArray("a\r\nb\r\n") << QStringList{"a", "b"};
        QTest::newRow("CR") << QByteArray("a\rb\r") << QStringList{"a", "b"};
        QTest::newRow("mixed") << QByteArray("a\rb\r\nc\nd") << QStringList{"a", "b", "c", "d"};
        QTest::newRow("last line without end") << QByteArray("a\nb") << QStringList{"a", "b"};
        QTest::newRow("empty lines count") << QByteArray("\n\r\n\r") << QStringList{"", "", ""};
        QTest::newRow("LF CR is two ends") << QByteArray("a\n\rb") << QStringList{"a", "", "b"};
        QTest::newRow("empty file") << QByteArray() << QStringList{};
    }
    void lineEnds() {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, lines);
        QStringList got;
        for (const QByteArray &l : TemplateFiles::splitLines(text))
            got << QString::fromLatin1(l);
        QCOMPARE(got, lines);
    }

    void standardFieldsLandInTheirPlaces() {
        TemplateList list;
        list.addStandardLines(standardLine("5160", "Address Labels", "8.5", "11", "2.625", "1", "3.9", "10", "0.1875",
                                           "0.5", "2.75", "1.25"));
        QCOMPARE(list.upperBound(), 1);
        const TemplateClass &t = *list.at(1);
        QCOMPARE(t.name, QString("5160 Address Labels"));
        QCOMPARE(t.paperWidth, 8.5);
        QCOMPARE(t.paperHeight, 11.0);
        QCOMPARE(t.width, 2.625);
        QCOMPARE(t.height, 1.0);
        QCOMPARE(t.columns, qint64(3));
        QCOMPARE(t.rows, qint64(10));
        QCOMPARE(t.leftMargin, 0.1875);
        QCOMPARE(t.topMargin, 0.5);
        QCOMPARE(t.columnSpacing, 2.75);
        QCOMPARE(t.rowSpacing, 1.25);
    }

    void shortStandardLineGivesZeros() {
        TemplateList list;
        list.addStandardLines("K\tx\tShort\t\t\t\t\t\t\t\t\t\t\t\t\t\t4\t2");
        const TemplateClass &t = *list.at(1);
        QCOMPARE(t.name, QString("K Short"));
        QCOMPARE(t.width, 4.0);
        QCOMPARE(t.height, 2.0);
        QCOMPARE(t.columns, qint64(0));
        QCOMPARE(t.paperWidth, 0.0);
        QCOMPARE(t.rowSpacing, 0.0);
    }

    void repeatRule_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("A A B A") << QByteArray("A\t\t1\nA\t\t2\nB\t\t3\nA\t\t4\n") << QStringList{"A 1", "B 3", "A 4"};
        QTest::newRow("blank lines before the first are skipped") << QByteArray("\n\nA\t\t1\n") << QStringList{"A 1"};
        QTest::newRow("one blank line after a template, then no more")
            << QByteArray("A\t\t1\n\n\n\nB\t\t2") << QStringList{"A 1", " ", "B 2"};
        QTest::newRow("keys compared without regard to case")
            << QByteArray("l7160\t\t1\nL7160\t\t2\n") << QStringList{"l7160 1"};
        QTest::newRow("CRLF and CR tables")
            << QByteArray("A\t\t1\r\nB\t\t2\rC\t\t3") << QStringList{"A 1", "B 2", "C 3"};
    }
    void repeatRule() {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, expected);
        TemplateList list;
        list.addStandardLines(text);
        QCOMPARE(names(list), expected);
    }

    void customLineExactBytes() {
        TemplateClass t;
        t.name = "Shipping";
        t.columns = 2;
        t.rows = 5;
        t.width = 4;
        t.height = 2;
        t.leftMargin = 0.15625;
        t.topMargin = 0.5;
        t.rowSpacing = 2;
        t.columnSpacing = 4.1875;
        t.paperWidth = 8.5;  // never stored
        QCOMPARE(TemplateFiles::customLine(t), QByteArray("Shipping\t2\t5\t4\t2\t0.15625\t0.5\t2\t4.1875\t\n"));

        // Read back: the vertical pitch is field 8, the horizontal field 9; no paper size.
        const TemplateClass back = TemplateFiles::fromCustomLine("Shipping\t2\t5\t4\t2\t0.15625\t0.5\t2\t4.1875\t");
        TemplateClass expected = t;
        expected.paperWidth = expected.paperHeight = -1;
        QVERIFY(back == expected);
    }

    // The same sheet written by hand in both files, as another program would write them, reads
    // into the same record (bar the paper size, which only the standard table carries); the
    // user's file then comes back byte for byte in our own line ends.
    void handWrittenFilesAgree() {
        ScriptedFolders sp;
        resetTemplateResourceForTesting();
        const QString folder = TemplateFiles::templatesFolder();
        // Standard: 27 fields, the unread ones holding numbers that must not leak in; the second
        // line repeats the key and is skipped; CRLF line ends.
        writeBytes(QDir(folder).filePath("templates.txt"),
                   "5163\tAvery\tShipping Labels\tshipping\tLetter\trectangle\t10\tin\t8.5\t11\t"
                   "91\t92\t93\t94\t95\t96\t4\t2\t97\t98\t2\t5\t0.15625\t0.5\t4.1875\t2\t99\r\n"
                   "5163\tAvery\tRepeat\t\t\t\t\t\t1\t1\t\t\t\t\t\t\t1\t1\t\t\t1\t1\t1\t1\t1\t1\r\n");
        // Custom: vertical pitch (2) before horizontal (4.1875), a TAB after every field; the
        // last line has no line end.
        const QByteArray custom =
            "5163 Shipping Labels\t2\t5\t4\t2\t0.15625\t0.5\t2\t4.1875\t\r\n"
            "Thirds\t2\t7\t4\t1.3333333333333333\t0.15625\t0.8333333333333334\t1.3333333333333333\t4.1875\t\r\n"
            "\t\t\t\t\t\t\t\t\t";
        writeBytes(QDir(folder).filePath("custom.txt"), custom);

        TemplateList list;
        QVERIFY(list.ReadTemplates(folder));
        QCOMPARE(list.maxStandardTemplate(), qint64(1));
        QCOMPARE(list.maxCustomTemplate(), qint64(4));
        TemplateClass sheet;
        sheet.name = "5163 Shipping Labels";
        sheet.columns = 2;
        sheet.rows = 5;
        sheet.columnSpacing = 4.1875;
        sheet.rowSpacing = 2;
        sheet.width = 4;
        sheet.height = 2;
        sheet.leftMargin = 0.15625;
        sheet.topMargin = 0.5;
        sheet.paperWidth = 8.5;
        sheet.paperHeight = 11;
        QVERIFY(*list.at(1) == sheet);
        sheet.paperWidth = sheet.paperHeight = -1;
        QVERIFY(*list.at(2) == sheet);
        QCOMPARE(list.at(3)->rowSpacing, 4.0 / 3);
        QCOMPARE(list.at(3)->topMargin, 5.0 / 6);
        QVERIFY(*list.at(4) == (TemplateClass{QString(), 0, 0, 0, 0, 0, 0, 0, 0, -1, -1}));

        QCOMPARE(list.SaveTemplates(folder), Saved);
        QCOMPARE(readBytes(QDir(folder).filePath("custom.txt")),
                 QByteArray(
                     "5163 Shipping Labels\t2\t5\t4\t2\t0.15625\t0.5\t2\t4.1875\t\n"
                     "Thirds\t2\t7\t4\t1.3333333333333333\t0.15625\t0.8333333333333334\t1.3333333333333333\t4.1875\t\n"
                     "\t0\t0\t0\t0\t0\t0\t0\t0\t\n"));
    }

    void customReading_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("columns");
        QTest::addColumn<qint64>("rows");
        QTest::addColumn<double>("width");
        QTest::newRow("fractions truncate toward zero")
            << QByteArray("X\t3.9\t-2.5\t2.625\t") << "X" << qint64(3) << qint64(-2) << 2.625;
        QTest::newRow("empty line") << QByteArray("") << "" << qint64(0) << qint64(0) << 0.0;
        QTest::newRow("non-numbers are 0") << QByteArray("Y\tabc\t\t.5e1x\t") << "Y" << qint64(0) << qint64(0) << 5.0;
        QTest::newRow("UTF-8 name") << QByteArray("\xC3\x89tiquettes\t1\t1\t1\t")
                                    << QString::fromUtf8("\xC3\x89tiquettes") << qint64(1) << qint64(1) << 1.0;
    }
    void customReading() {
        QFETCH(QByteArray, line);
        QFETCH(QString, name);
        QFETCH(qint64, columns);
        QFETCH(qint64, rows);
        QFETCH(double, width);
        const TemplateClass t = TemplateFiles::fromCustomLine(TemplateFiles::decodeLine(line));
        QCOMPARE(t.name, name);
        QCOMPARE(t.columns, columns);
        QCOMPARE(t.rows, rows);
        QCOMPARE(t.width, width);
        QCOMPARE(t.paperWidth, -1.0);
        QCOMPARE(t.paperHeight, -1.0);
    }

    void nameWithTabOrLineBreakStaysOneLine() {
        TemplateClass t;
        t.name = "a\tb\nc\rd";
        const QByteArray line = TemplateFiles::customLine(t);
        QCOMPARE(TemplateFiles::splitLines(line).size(), 1);
        QCOMPARE(TemplateFiles::fromCustomLine(QString::fromUtf8(line.chopped(1))).name, QString("a b c d"));
    }

    void latin1TableStillReads() {
        // Bytes that are not UTF-8 are taken as Latin-1, never dropped.
        QCOMPARE(TemplateFiles::decodeLine("Etiqu\xE9tte"), QString::fromLatin1("Etiqu\xE9tte"));
    }

    // The first opening copies the installed table byte for byte into the program's folder;
    // later openings only read it, even when it is empty or the installed table changes.
    void firstRunCopiesInstalledTableOnce() {
        ScriptedFolders sp;
        resetTemplateResourceForTesting();
        const QByteArray installed =
            standardLine("5160", "Address", "8.5", "11", "2.625", "1", "3", "10", "0.1875", "0.5", "2.75", "1") +
            "\r\n" +
            standardLine("L7160", "Caf\xE9", "8.2677", "11.6929", "2.5", "1.5", "3", "7", "0.285", "0.596", "2.6",
                         "1.5");
        writeBytes(QDir(sp.executable).filePath("../Resources/template.txt"), installed);

        const QString folder = TemplateFiles::templatesFolder();
        QCOMPARE(folder, QDir(sp.documents).filePath("Quillet"));
        TemplateList list;
        QVERIFY(list.ReadTemplates(folder));
        const QString copy = QDir(folder).filePath("templates.txt");
        QCOMPARE(readBytes(copy), installed);
        QCOMPARE(list.maxStandardTemplate(), qint64(2));
        QCOMPARE(list.maxCustomTemplate(), qint64(2));
        QVERIFY(!QFile::exists(QDir(folder).filePath("custom.txt")));

        // Never written again: an emptied copy stays empty and gives no standard templates.
        writeBytes(copy, QByteArray());
        writeBytes(QDir(sp.executable).filePath("../Resources/template.txt"), "changed\t\tx\n");
        QVERIFY(list.ReadTemplates(folder));
        QCOMPARE(list.maxStandardTemplate(), qint64(0));
        QCOMPARE(list.SaveTemplates(folder), Saved);
        QCOMPARE(readBytes(copy), QByteArray());

        // A deleted copy comes back with the text read at the first use in this run.
        QVERIFY(QFile::remove(copy));
        QVERIFY(list.ReadTemplates(folder));
        QCOMPARE(readBytes(copy), installed);
    }

    void missingInstalledTableGivesEmptyCopy() {
        ScriptedFolders sp;
        resetTemplateResourceForTesting();
        TemplateList list;
        QVERIFY(list.ReadTemplates(TemplateFiles::templatesFolder()));
        QCOMPARE(list.maxStandardTemplate(), qint64(0));
        const QString copy = QDir(TemplateFiles::templatesFolder()).filePath("templates.txt");
        QVERIFY(QFile::exists(copy));
        QCOMPARE(readBytes(copy), QByteArray());
        // The resource is read once per run: a table installed later is not seen.
        writeBytes(QDir(sp.executable).filePath("../Resources/template.txt"), "A\t\tx\n");
        QCOMPARE(templateResource(), QByteArray());
    }

    void copyThatCannotBeMadeIsReported() {
        ScriptedFolders sp;
        resetTemplateResourceForTesting();
        // The program's folder is taken by a file: nothing can be created inside it.
        writeBytes(QDir(sp.documents).filePath("Quillet"), "not a folder");
        TemplateList list;
        QVERIFY(!list.ReadTemplates(TemplateFiles::templatesFolder()));
        QCOMPARE(list.upperBound(), 0);
        QCOMPARE(readBytes(QDir(sp.documents).filePath("Quillet")), QByteArray("not a folder"));
    }

    // Only the program's own folder is used: a "custom.txt" loose in the documents folder is
    // neither read nor overwritten.
    void looseCustomFileIsLeftAlone() {
        ScriptedFolders sp;
        resetTemplateResourceForTesting();
        const QString loose = QDir(sp.documents).filePath("custom.txt");
        writeBytes(loose, "my shopping list\n");
        TemplateList list;
        const QString folder = TemplateFiles::templatesFolder();
        QVERIFY(list.ReadTemplates(folder));
        QCOMPARE(list.upperBound(), 0);
        QCOMPARE(list.SaveTemplates(folder), Saved);
        QCOMPARE(readBytes(loose), QByteArray("my shopping list\n"));
        QVERIFY(QFile::exists(QDir(folder).filePath("custom.txt")));
    }

    void blocksBoundsAndDelete() {
        ScriptedFolders sp;
        resetTemplateResourceForTesting();
        const QString folder = TemplateFiles::templatesFolder();
        writeBytes(QDir(folder).filePath("templates.txt"), "S1\t\ta\nS2\t\tb\nS3\t\tc\n");
        writeBytes(QDir(folder).filePath("custom.txt"), "C1\t1\t1\t1\t1\t0\t0\t1\t1\t\nC2\t2\t2\t2\t2\t0\t0\t2\t2\t\n");
        TemplateList list;
        QVERIFY(list.ReadTemplates(folder));
        QCOMPARE(list.maxStandardTemplate(), qint64(3));
        QCOMPARE(list.maxCustomTemplate(), qint64(5));
        QCOMPARE(list.at(4)->paperWidth, -1.0);
        QVERIFY(!list.at(0));
        QVERIFY(!list.at(6));

        // A standard row: both bounds drop; the table itself is untouched.
        QVERIFY(list.Delete(2));
        QCOMPARE(list.maxStandardTemplate(), qint64(2));
        QCOMPARE(list.maxCustomTemplate(), qint64(4));
        QCOMPARE(names(list), (QStringList{"S1 a", "S3 c", "C1", "C2"}));
        QCOMPARE(list.SaveTemplates(folder), Saved);
        QCOMPARE(readBytes(QDir(folder).filePath("templates.txt")), QByteArray("S1\t\ta\nS2\t\tb\nS3\t\tc\n"));

        // Custom rows: the file follows; the last one gone leaves an empty file.
        QVERIFY(list.Delete(3));
        QCOMPARE(list.SaveTemplates(folder), Saved);
        QCOMPARE(readBytes(QDir(folder).filePath("custom.txt")), QByteArray("C2\t2\t2\t2\t2\t0\t0\t2\t2\t\n"));
        QVERIFY(list.Delete(3));
        QCOMPARE(list.maxCustomTemplate(), list.maxStandardTemplate());
        QCOMPARE(list.SaveTemplates(folder), Saved);
        QVERIFY(QFile::exists(QDir(folder).filePath("custom.txt")));
        QCOMPARE(readBytes(QDir(folder).filePath("custom.txt")), QByteArray());

        QVERIFY(!list.Delete(0));
        QVERIFY(!list.Delete(3));

        // The deleted standard row is back at the next reading.
        QVERIFY(list.ReadTemplates(folder));
        QCOMPARE(list.maxStandardTemplate(), qint64(3));
        QCOMPARE(list.maxCustomTemplate(), qint64(3));
    }

    void saveRangeAndRoundTrip() {
        ScriptedFolders sp;
        TemplateList list;
        for (int i = 0; i < 3; ++i) {
            auto t = TemplateRef::create();
            t->name = QString("T%1").arg(i);
            t->columns = i;
            t->width = 0.1 * i;
            list.appendCustom(t);
        }
        const QString file = QDir(sp.documents).filePath("Quillet/x.txt");
        QVERIFY(list.SaveTemplatesFile(file, 2, 3));
        TemplateList back;
        back.AddTemplates(file);
        QCOMPARE(names(back), (QStringList{"T1", "T2"}));
        QCOMPARE(back.at(2)->width, 0.2);
        QVERIFY(list.SaveTemplatesFile(file, 3, 2));
        QCOMPARE(readBytes(file), QByteArray());
        QVERIFY(list.SaveTemplatesFile(file, -5, 99));  // out of range indexes are ignored
        back.reset();
        back.AddTemplates(file);
        QCOMPARE(back.upperBound(), 3);
    }

    // Two copies of the program, each with its templates window open on the same files: what
    // the other copy wrote since this one read "custom.txt" is kept when this one writes, and
    // this one's own changes land on the templates they were made to.
    void twoCopiesKeepEachOthersWork_data() {
        QTest::addColumn<QStringList>("file");    // "custom.txt" when both copies read it
        QTest::addColumn<QStringList>("theirs");  // the other copy's changes, written first
        QTest::addColumn<QStringList>("ours");    // this copy's changes, written last
        // An editor this copy opened on a template before anything changed, and what its OK
        // stores after this copy's write: "N=M" (none when empty).
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QStringList>("result");  // "custom.txt" and this copy's custom block
        const QStringList none, c{"C1", "C2", "C3"};
        QTest::newRow("both add") << c << QStringList{"+X"} << QStringList{"+Y"} << QString()
                                  << QStringList{"C1", "C2", "C3", "X", "Y"};
        QTest::newRow("they delete, we add")
            << c << QStringList{"-C2"} << QStringList{"+Y"} << QString() << QStringList{"C1", "C3", "Y"};
        QTest::newRow("they edit, we delete another")
            << c << QStringList{"C2=T2"} << QStringList{"-C3"} << QString() << QStringList{"C1", "T2"};
        QTest::newRow("we edit, they add")
            << c << QStringList{"+X"} << QStringList{"C2=O2"} << QString() << QStringList{"C1", "O2", "C3", "X"};
        QTest::newRow("both edit one template apart")
            << c << QStringList{"C2=T2"} << QStringList{"C2=O2"} << QString() << QStringList{"C1", "T2", "O2", "C3"};
        QTest::newRow("both edit one template alike")
            << c << QStringList{"C2=E2"} << QStringList{"C2=E2"} << QString() << QStringList{"C1", "E2", "C3"};
        QTest::newRow("we delete what they edited")
            << c << QStringList{"C2=T2"} << QStringList{"-C2"} << QString() << QStringList{"C1", "T2", "C3"};
        QTest::newRow("they delete what we edited")
            << c << QStringList{"-C2"} << QStringList{"C2=O2"} << QString() << QStringList{"C1", "O2", "C3"};
        QTest::newRow("both delete") << c << QStringList{"-C2"} << QStringList{"-C2"} << QString()
                                     << QStringList{"C1", "C3"};
        QTest::newRow("they delete one and edit the next")
            << c << QStringList{"-C2", "C3=T3"} << QStringList{"C3=O3"} << QString() << QStringList{"C1", "T3", "O3"};
        QTest::newRow("they delete one, we edit the next")
            << c << QStringList{"-C2"} << QStringList{"C3=O3"} << QString() << QStringList{"C1", "O3"};
        QTest::newRow("they only read") << c << none << QStringList{"-C1", "+Y"} << QString()
                                        << QStringList{"C2", "C3", "Y"};
        // Duplicate lines are told apart by their places.
        QTest::newRow("duplicates: they edit the first, we delete the second")
            << QStringList{"X", "X"} << QStringList{"X#1=X2"} << QStringList{"-X#2"} << QString() << QStringList{"X2"};
        QTest::newRow("duplicates: they edit the second, we delete the first")
            << QStringList{"X", "X"} << QStringList{"X#2=X2"} << QStringList{"-X#1"} << QString() << QStringList{"X2"};
        QTest::newRow("duplicates: both edit the first")
            << QStringList{"X", "X"} << QStringList{"X#1=T"} << QStringList{"X#1=O"} << QString()
            << QStringList{"T", "O", "X"};
        // Which X they deleted cannot be told from the file: the first two are taken to be the
        // ones left, so the edit is kept and nothing is lost.
        QTest::newRow("duplicates: they delete one of three, we edit the last")
            << QStringList{"X", "X", "X"} << QStringList{"-X#1"} << QStringList{"X#3=O"} << QString()
            << QStringList{"X", "X", "O"};
        // An editor left open while the other copy deleted or changed its template: its OK is
        // this copy's edit of the template it was opened on.
        QTest::newRow("editor over a template they deleted, while they renamed the next")
            << c << QStringList{"-C2", "C3=T3"} << QStringList{"+N"} << QString("C2=C2 edited")
            << QStringList{"C1", "T3", "N", "C2 edited"};
        QTest::newRow("editor over a template they deleted, OK without a change")
            << c << QStringList{"-C2", "C3=T3"} << QStringList{"+N"} << QString("C2=C2")
            << QStringList{"C1", "T3", "N"};
        QTest::newRow("editor over a template they renamed")
            << c << QStringList{"C2=T2"} << none << QString("C2=O2") << QStringList{"C1", "T2", "C3", "O2"};
        QTest::newRow("editor over a template they changed alike")
            << c << QStringList{"C2=E2"} << none << QString("C2=E2") << QStringList{"C1", "E2", "C3"};
        QTest::newRow("editor over a template nobody else changed")
            << c << QStringList{"C3=T3"} << none << QString("C2=O2") << QStringList{"C1", "O2", "T3"};
        QTest::newRow("editor over a template we deleted")
            << c << QStringList{"+X"} << QStringList{"-C2"} << QString("C2=O2") << QStringList{"C1", "C3", "X"};
    }
    void twoCopiesKeepEachOthersWork() {
        QFETCH(QStringList, file);
        QFETCH(QStringList, theirs);
        QFETCH(QStringList, ours);
        QFETCH(QString, editor);
        QFETCH(QStringList, result);
        ScriptedFolders sp;
        resetTemplateResourceForTesting();
        const QString folder = TemplateFiles::templatesFolder();
        const QString custom = QDir(folder).filePath("custom.txt");
        writeBytes(QDir(folder).filePath("templates.txt"), "S1\t\ta\n");
        QByteArray bytes;
        for (const QString &name : file)
            bytes += customNamed(name);
        writeBytes(custom, bytes);

        TemplateList one, other;
        QVERIFY(one.ReadTemplates(folder));
        QVERIFY(other.ReadTemplates(folder));
        const QStringList edit = editor.split('=');
        TemplateRef opened;
        QByteArray openedLine;
        if (!editor.isEmpty()) {
            opened = one.at(1 + file.indexOf(edit[0]) + 1);
            openedLine = TemplateFiles::customLine(*opened);
        }
        apply(other, theirs);
        QCOMPARE(other.SaveTemplates(folder), Saved);
        apply(one, ours);
        QCOMPARE(one.SaveTemplates(folder), Saved);
        if (opened) {
            const TemplateClass typed =
                TemplateFiles::fromCustomLine(QString::fromUtf8(customNamed(edit[1])).chopped(1));
            one.storeEdit(opened, openedLine, typed);
            QCOMPARE(one.SaveTemplates(folder), Saved);
            // Whatever became of it, the editor's record holds no other template's values.
            QVERIFY(opened->name == edit[0] || opened->name == edit[1]);
        }

        QByteArray expected;
        for (const QString &name : result)
            expected += customNamed(name);
        QCOMPARE(readBytes(custom), expected);
        QCOMPARE(names(one), QStringList{"S1 a"} + result);
        QCOMPARE(one.maxStandardTemplate(), qint64(1));
        QCOMPARE(one.maxCustomTemplate(), one.upperBound());

        // Once merged, a further save of either copy changes nothing more.
        QCOMPARE(one.SaveTemplates(folder), Saved);
        QCOMPARE(readBytes(custom), expected);
        QCOMPARE(other.SaveTemplates(folder), Saved);
        QCOMPARE(readBytes(custom), expected);
        QCOMPARE(names(other), QStringList{"S1 a"} + result);
    }

    // Thousands of generated cases of two copies changing one file: copy A through its list,
    // copy B as the lines it wrote (its edits in place, its additions anywhere). With distinct
    // names the outcome is stated template by template and compared whole; with duplicate lines,
    // where the file cannot tell which duplicate B changed, only what holds for any of them.
    void generatedChangesMergeAsStated() {
        ScriptedFolders sp;
        resetTemplateResourceForTesting();
        const QString folder = TemplateFiles::templatesFolder();
        const QString custom = QDir(folder).filePath("custom.txt");
        writeBytes(QDir(folder).filePath("templates.txt"), "");
        auto lineOf = [](const QString &name, int columns) {
            TemplateClass t;
            t.name = name;
            t.columns = columns;
            t.rows = 2;
            return TemplateFiles::customLine(t);
        };
        auto count = [](const QList<QByteArray> &lines, const QByteArray &line) { return lines.count(line); };
        auto sorted = [](QList<QByteArray> lines) {
            std::sort(lines.begin(), lines.end());
            return lines;
        };
        QRandomGenerator random(20261217);
        for (int round = 0; round < 4000; ++round) {
            const bool duplicates = round % 4 == 3;
            // Duplicates come from a pool of few lines, which edits and additions also draw on.
            auto poolLine = [&] { return lineOf(QString("T%1").arg(random.bounded(2)), random.bounded(3)); };
            const int n = random.bounded(9);
            QList<QByteArray> base;
            for (int i = 0; i < n; ++i)
                base << (duplicates ? poolLine() : lineOf(QString("T%1").arg(i), 0));
            // A few cases go through the files and the lock; the rest merge in memory, which
            // is what a save does between reading and writing.
            const bool throughFiles = round % 13 == 0;
            TemplateList a;
            if (throughFiles) {
                writeBytes(custom, base.join());
                QVERIFY(a.ReadTemplates(folder));
            } else {
                a.readCustomBytes(base.join());
            }
            QCOMPARE(a.upperBound(), qint64(n));

            // Each side's fate of each base template: its line, or empty when deleted.
            QList<QByteArray> ourLines(n), theirLines(n), ourAdded, theirAdded;
            auto fate = [&](int i, int side) -> QByteArray {
                switch (random.bounded(4)) {
                case 0: return QByteArray();
                case 1: return duplicates ? poolLine() : lineOf(QString("T%1").arg(i), 1 + side + random.bounded(2));
                default: return base.at(i);
                }
            };
            QVector<TemplateRef> records;
            for (int i = 0; i < n; ++i)
                records << a.at(i + 1);
            for (int i = 0; i < n; ++i) {
                ourLines[i] = fate(i, 0);
                theirLines[i] = fate(i, 1);
                if (ourLines[i].isEmpty())
                    QVERIFY(a.Delete(a.indexOf(records[i])));
                else if (ourLines[i] != base[i])
                    QVERIFY(a.storeEdit(records[i], base[i],
                                        TemplateFiles::fromCustomLine(QString::fromUtf8(ourLines[i].chopped(1)))));
            }
            QList<QByteArray> theirFile;
            for (const QByteArray &line : theirLines)
                if (!line.isEmpty())
                    theirFile << line;
            for (int k = random.bounded(3); k > 0; --k) {
                const QByteArray line = duplicates ? poolLine() : lineOf(QString("B%1").arg(k), 0);
                theirAdded << line;
                theirFile.insert(random.bounded(theirFile.size() + 1), line);
            }
            for (int k = random.bounded(3); k > 0; --k) {
                ourAdded.append(duplicates ? poolLine() : lineOf(QString("A%1").arg(k), 0));
                a.appendCustom(
                    TemplateRef::create(TemplateFiles::fromCustomLine(QString::fromUtf8(ourAdded.last().chopped(1)))));
            }
            const QList<QByteArray> ourList = a.customLines();
            if (throughFiles) {
                writeBytes(custom, theirFile.join());
                QCOMPARE(a.SaveTemplates(folder), Saved);
            } else {
                a.mergeCustomLines(theirFile);
            }
            // Editors opened before the merge on templates this copy left alone, confirmed
            // after it: this copy's edits as if made before. One on a template the other copy
            // changed or deleted comes back last.
            QList<QByteArray> lateEdits, cameBack;
            for (int i = 0; i < n && !duplicates; ++i) {
                if (ourLines[i] != base[i] || random.bounded(4) != 0)
                    continue;
                ourLines[i] = lineOf(QString("T%1").arg(i), 1 + random.bounded(2));
                lateEdits << ourLines[i];
                const bool stored = a.storeEdit(
                    records[i], base[i], TemplateFiles::fromCustomLine(QString::fromUtf8(ourLines[i].chopped(1))));
                // Not stored only when the other copy made the same edit: the record keeps its values.
                QVERIFY(stored || (ourLines[i] == theirLines[i] && TemplateFiles::customLine(*records[i]) == base[i]));
                if (!stored)
                    records[i].reset();
                if (stored && theirLines[i] != base[i])
                    cameBack << ourLines[i];
            }
            if (throughFiles && !lateEdits.isEmpty())
                QCOMPARE(a.SaveTemplates(folder), Saved);
            const QList<QByteArray> got = a.customLines();
            const QString story = QString("case %1\nbase:\n%2ours:\n%3theirs:\n%4editors after the merge:\n%5got:\n%6")
                                      .arg(round)
                                      .arg(QString::fromUtf8(base.join()), QString::fromUtf8(ourList.join()),
                                           QString::fromUtf8(theirFile.join()), QString::fromUtf8(lateEdits.join()),
                                           QString::fromUtf8(got.join()));
            if (throughFiles) {
                QVERIFY2(readBytes(custom) == got.join(), qPrintable(story));
                QVERIFY2(!a.hasOwnChanges(), qPrintable(story));
            }
            // No record takes another template's values.
            for (int i = 0; i < n; ++i)
                QVERIFY2(ourLines[i].isEmpty() || !records[i] || TemplateFiles::customLine(*records[i]) == ourLines[i],
                         qPrintable(story));
            // This copy's additions come last, as they were made, then templates brought back.
            QVERIFY2(got.mid(got.size() - ourAdded.size() - cameBack.size()) == ourAdded + cameBack, qPrintable(story));

            if (!duplicates) {
                QList<QByteArray> expected = theirAdded + ourAdded;
                for (int i = 0; i < n; ++i) {
                    const QByteArray &was = base[i], &ours = ourLines[i], &theirs = theirLines[i];
                    const bool theyChanged = !theirs.isEmpty() && theirs != was;
                    if (ours == was) {
                        if (!theirs.isEmpty())
                            expected << theirs;
                    } else if (ours.isEmpty()) {
                        if (theyChanged)
                            expected << theirs;
                    } else {
                        expected << ours;
                        if (theyChanged && theirs != ours)
                            expected << theirs;
                    }
                }
                QVERIFY2(sorted(got) == sorted(expected), qPrintable(story));
                // The other copy's lines keep their order.
                QList<QByteArray> theirsKept, theirsGot;
                for (const QByteArray &line : theirFile)
                    if (got.contains(line))
                        theirsKept << line;
                for (const QByteArray &line : got)
                    if (theirFile.contains(line))
                        theirsGot << line;
                QVERIFY2(theirsKept == theirsGot, qPrintable(story));
                continue;
            }
            for (const QByteArray &line : got + ourList + theirFile + base) {
                // Nothing appears that neither copy has, nor more often than the templates
                // that hold it on either side, those both left alone counting once.
                int oursKept = 0, theirsKept = 0, ourChanges = 0;
                for (int i = 0; i < n; ++i) {
                    oursKept += base[i] == line && ourLines[i] == line;
                    theirsKept += base[i] == line && theirLines[i] == line;
                    ourChanges += ourLines[i] == line && base[i] != line;
                }
                const int overlap = qMax(0, oursKept + theirsKept - int(count(base, line)));
                QVERIFY2(count(got, line) <= count(ourList, line) + count(theirFile, line) - overlap,
                         qPrintable(story));
                // This copy's edits and additions are all there.
                QVERIFY2(count(got, line) >= ourChanges + count(ourAdded, line), qPrintable(story));
            }
        }
    }

    // A copy that keeps editing after merging: its records stay its own, so later edits and
    // deletions land on the right templates; a file removed since reading is written anew.
    void mergedListStaysEditable() {
        ScriptedFolders sp;
        resetTemplateResourceForTesting();
        const QString folder = TemplateFiles::templatesFolder();
        const QString custom = QDir(folder).filePath("custom.txt");
        writeBytes(custom, customNamed("C1") + customNamed("C2"));
        TemplateList one, other;
        QVERIFY(one.ReadTemplates(folder));
        QVERIFY(other.ReadTemplates(folder));
        const TemplateRef c2 = one.at(2);
        apply(other, {"C2=T2", "+X"});
        QCOMPARE(other.SaveTemplates(folder), Saved);
        QCOMPARE(one.SaveTemplates(folder), Saved);
        QCOMPARE(names(one), (QStringList{"C1", "T2", "X"}));
        // The other copy's edit is a record of its own: C2's record keeps C2's values.
        QCOMPARE(c2->name, QString("C2"));
        QCOMPARE(one.fateOf(c2), TemplateList::Fate::DroppedByOther);
        apply(one, {"X=Y", "-C1"});
        QCOMPARE(one.SaveTemplates(folder), Saved);
        QCOMPARE(readBytes(custom), customNamed("T2") + customNamed("Y"));

        QVERIFY(QFile::remove(custom));
        apply(one, {"+Z"});
        QCOMPARE(one.SaveTemplates(folder), Saved);
        QCOMPARE(readBytes(custom), customNamed("T2") + customNamed("Y") + customNamed("Z"));

        // A file that has become unreadable since is left alone.
        QVERIFY(QFile::remove(custom));
        QVERIFY(QDir().mkpath(custom));
        QCOMPARE(one.SaveTemplates(folder), TemplateList::SaveStatus::Unreadable);
        QVERIFY(QFileInfo(custom).isDir());
    }

    // Something under a template file's name that cannot be read as one: a folder, a pipe (which
    // would wait for a writer), a file larger than any list, a link to nothing. It is found out
    // at once and gives no templates; "custom.txt" is then never replaced by the list.
    void unreadableFiles_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("what");
        for (const char *name : {"custom.txt", "templates.txt"})
            for (const char *what : {"folder", "pipe", "larger than any list", "link to nothing"})
                QTest::addRow("%s: %s", name, what) << QString(name) << QString(what);
        QTest::addRow("custom.txt: more templates than any list") << QString("custom.txt") << QString("more lines");
    }
    void unreadableFiles() {
        QFETCH(QString, name);
        QFETCH(QString, what);
        ScriptedFolders sp;
        resetTemplateResourceForTesting();
        const QString folder = TemplateFiles::templatesFolder();
        const QDir dir(folder);
        QVERIFY(QDir().mkpath(folder));
        // The other file holds one template of its kind.
        if (name == "custom.txt")
            writeBytes(dir.filePath("templates.txt"), "S1\t\ta\n");
        else
            writeBytes(dir.filePath("custom.txt"), "C1\t1\t1\t1\t1\t0\t0\t1\t1\t\n");
        const QString path = dir.filePath(name);
        // Were it read, every line would be a template (the standard table takes a line only
        // when its key differs from the line before).
        const QByteArray oversized = name == "custom.txt"
                                         ? QByteArray(TemplateFiles::MaxFileSize + 1, '\n')
                                         : QByteArray("A\nB\n").repeated(TemplateFiles::MaxFileSize / 4) + "A";
        QCOMPARE(oversized.size(), TemplateFiles::MaxFileSize + 1);
        if (what == "folder")
            QVERIFY(QDir().mkpath(path));
        else if (what == "pipe")
            QVERIFY(FifoTrap::make(path));
        else if (what == "larger than any list")
            writeBytes(path, oversized);
        else if (what == "more lines")
            writeBytes(path, QByteArray(TemplateFiles::MaxCustomTemplates + 1, '\n'));
        else
            QVERIFY(QFile::link(dir.filePath("gone.txt"), path));

        TemplateList list;
        bool read = false;
        QVERIFY(FifoTrap::returnsOnItsOwn(path, [&] { read = list.ReadTemplates(folder); }));
        QVERIFY(read);
        QCOMPARE(list.upperBound(), qint64(1));
        QCOMPARE(list.maxStandardTemplate(), qint64(name == "custom.txt" ? 1 : 0));
        QCOMPARE(list.customFileUnreadable(), name == "custom.txt");
        list.appendCustom(TemplateRef::create());
        QCOMPARE(list.SaveTemplates(folder), name == "custom.txt" ? TemplateList::SaveStatus::Unreadable : Saved);

        // Left as it was.
        const QFileInfo info(path);
        struct stat st;
        if (what == "folder")
            QVERIFY(info.isDir());
        else if (what == "pipe")
            QVERIFY(::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
        else if (what == "larger than any list")
            QVERIFY(readBytes(path) == oversized);
        else if (what == "more lines")
            QVERIFY(readBytes(path) == QByteArray(TemplateFiles::MaxCustomTemplates + 1, '\n'));
        else
            QVERIFY(info.isSymLink() && !QFile::exists(dir.filePath("gone.txt")));
    }

    // The reader and the writer of "custom.txt" share their limits: a file the reader takes is
    // written back as it was, and a list the reader would refuse is never written, so a save
    // can never leave a file that the next start cannot read.
    void limitsAreTheSameForReaderAndWriter_data() {
        QTest::addColumn<int>("count");      // templates
        QTest::addColumn<int>("lineBytes");  // bytes of each line
        QTest::addColumn<int>("lastExtra");  // bytes more in the last line
        QTest::addColumn<int>("refusal");    // 0: fits, else the SaveStatus of the refusal
        const int tooMany = int(TemplateList::SaveStatus::TooMany), tooLarge = int(TemplateList::SaveStatus::TooLarge);
        const int most = int(TemplateFiles::MaxCustomTemplates), kib = 1024;
        QTest::newRow("as many templates as read") << most << 60 << 0 << 0;
        QTest::newRow("one template more") << most + 1 << 60 << 0 << tooMany;
        QTest::newRow("as many bytes as read") << int(TemplateFiles::MaxFileSize / kib) << kib << 0 << 0;
        QTest::newRow("one byte more") << int(TemplateFiles::MaxFileSize / kib) << kib << 1 << tooLarge;
    }
    void limitsAreTheSameForReaderAndWriter() {
        QFETCH(int, count);
        QFETCH(int, lineBytes);
        QFETCH(int, lastExtra);
        QFETCH(int, refusal);
        ScriptedFolders sp;
        resetTemplateResourceForTesting();
        const QString folder = TemplateFiles::templatesFolder();
        const QString custom = QDir(folder).filePath("custom.txt");
        writeBytes(QDir(folder).filePath("templates.txt"), "");
        const int fixed = TemplateFiles::customLine(TemplateClass()).size();
        QVector<TemplateRef> records;
        QByteArray bytes;
        for (int i = 0; i < count; ++i) {
            auto t = TemplateRef::create();
            t->name = QString(lineBytes - fixed + (i == count - 1 ? lastExtra : 0), QLatin1Char('x'));
            records.append(t);
            bytes += TemplateFiles::customLine(*t);
        }
        QCOMPARE(bytes.size(), qsizetype(count) * lineBytes + lastExtra);

        // Reading such a file.
        writeBytes(custom, bytes);
        TemplateList read;
        QVERIFY(read.ReadTemplates(folder));
        QCOMPARE(read.customFileUnreadable(), refusal != 0);
        QCOMPARE(read.upperBound(), refusal ? 0 : count);

        // Writing such a list over a file of one template.
        const QByteArray before = customNamed("C1");
        writeBytes(custom, before);
        TemplateList list;
        QVERIFY(list.ReadTemplates(folder));
        QVERIFY(list.Delete(1));
        for (const TemplateRef &t : records)
            list.appendCustom(t);
        const auto status = list.SaveTemplates(folder);
        QCOMPARE(int(status), refusal);
        QVERIFY(readBytes(custom) == (refusal ? before : bytes));
        QCOMPARE(list.upperBound(), count);  // a refused save keeps the list
        if (refusal) {
            const QString message = list.saveFailureMessage(status, folder);
            QVERIFY2(message.contains(QString::number(status == TemplateList::SaveStatus::TooMany
                                                          ? TemplateFiles::MaxCustomTemplates
                                                          : TemplateFiles::MaxFileSize)),
                     qPrintable(message));
        }

        // The same list made by two copies: the other copy wrote all but the last template and
        // this one adds the last, so only the merge at the save crosses the limits.
        writeBytes(custom, QByteArray());
        TemplateList adding;
        QVERIFY(adding.ReadTemplates(folder));
        const QByteArray others = bytes.left(bytes.size() - TemplateFiles::customLine(*records.last()).size());
        writeBytes(custom, others);
        adding.appendCustom(TemplateRef::create(*records.last()));
        QCOMPARE(int(adding.SaveTemplates(folder)), refusal);
        QVERIFY(readBytes(custom) == (refusal ? others : bytes));
    }

    // Only one copy saves at a time: while another holds the lock the save waits, then gives
    // up without touching the file and keeps the list for the next save. A lock left behind
    // by a copy that is gone does not stop saves for long.
    void lockedFileIsLeftAlone() {
        ScriptedFolders sp;
        resetTemplateResourceForTesting();
        const QString folder = TemplateFiles::templatesFolder();
        const QString custom = QDir(folder).filePath("custom.txt");
        writeBytes(QDir(folder).filePath("templates.txt"), "");
        writeBytes(custom, customNamed("C1"));
        TemplateList list;
        QVERIFY(list.ReadTemplates(folder));
        apply(list, {"+Y"});
        list.setLockWaitMs(100);
        {
            QLockFile other(QDir(folder).filePath("custom.txt.lock"));
            QVERIFY(other.tryLock(0));
            QCOMPARE(list.SaveTemplates(folder), TemplateList::SaveStatus::Busy);
            QCOMPARE(readBytes(custom), customNamed("C1"));
            QVERIFY(list.hasOwnChanges());
        }
        QCOMPARE(list.SaveTemplates(folder), Saved);
        QCOMPARE(readBytes(custom), customNamed("C1") + customNamed("Y"));
        QVERIFY(!list.hasOwnChanges());

        // A lock file nobody has touched for longer than any save takes.
        const QString lockPath = QDir(folder).filePath("custom.txt.lock");
        writeBytes(lockPath, "left behind\n");
        QFile lock(lockPath);
        QVERIFY(lock.open(QIODevice::ReadWrite));
        QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
        lock.close();
        apply(list, {"+Z"});
        QCOMPARE(list.SaveTemplates(folder), Saved);
        QCOMPARE(readBytes(custom), customNamed("C1") + customNamed("Y") + customNamed("Z"));
    }

    // A disk with room for the lock file but not for the list (a file size limit plays it): the
    // save fails, the file stays as it was and the list keeps its changes for the next save.
    // The list's few hundred bytes fit a write buffer, and a flush that failed at the end once
    // went unseen: an emptied file, reported saved.
    void fullDiskLeavesTheFileAlone() {
        ScriptedFolders sp;
        resetTemplateResourceForTesting();
        const QString folder = TemplateFiles::templatesFolder();
        const QString custom = QDir(folder).filePath("custom.txt");
        writeBytes(QDir(folder).filePath("templates.txt"), "");
        writeBytes(custom, customNamed("C1"));
        TemplateList list;
        QVERIFY(list.ReadTemplates(folder));
        apply(list, {"+" + QString(200, 'Y'), "+" + QString(200, 'Z')});
        bool limited = false;
        bool lockFits = false;
        auto status = Saved;
        {
            FileSizeLimit full(256);
            limited = full.isSet();
            QLockFile probe(QDir(folder).filePath("probe.lock"));
            lockFits = probe.tryLock(0);
            probe.unlock();
            status = list.SaveTemplates(folder);
        }
        QVERIFY(limited);
        QVERIFY(lockFits);
        QCOMPARE(status, TemplateList::SaveStatus::WriteFailed);
        QCOMPARE(readBytes(custom), customNamed("C1"));
        QVERIFY(list.hasOwnChanges());
        QCOMPARE(list.SaveTemplates(folder), Saved);
        QCOMPARE(readBytes(custom),
                 customNamed("C1") + customNamed(QString(200, 'Y')) + customNamed(QString(200, 'Z')));
    }

    // Two real copies of the program saving at the same instant, twenty times over, each
    // adding three templates with a save after each: no template is lost, neither the other
    // copy's nor, at a later save, a copy's own. Both copies read the file, then wait on one
    // pipe that the test closes once both are ready, so they set off together however loaded
    // the machine is; and each saves over what the other has just written, or there was no race.
    void racingCopiesLoseNothing() {
        ScriptedFolders sp;
        const QString root = TemplateFiles::templatesFolder();
        for (int trial = 0; trial < 20; ++trial) {
            const QString folder = QDir(root).filePath(QString::number(trial));
            writeBytes(QDir(folder).filePath("templates.txt"), "");
            writeBytes(QDir(folder).filePath("custom.txt"), customNamed("C1") + customNamed("C2"));
            struct Barrier {
                int fd[2] = {-1, -1};
                void release() {
                    for (int &f : fd)
                        if (f >= 0)
                            ::close(std::exchange(f, -1));
                }
                ~Barrier() { release(); }
            } barrier;
            QVERIFY(::pipe2(barrier.fd, O_CLOEXEC) == 0);
            QProcess a, b;
            for (QProcess *p : {&a, &b})  // the pipe's reading end is each copy's standard input
                p->setChildProcessModifier([&barrier] { ::dup2(barrier.fd[0], STDIN_FILENO); });
            a.start(QStringLiteral(TEMPLATESAVER), {folder, "A", "3", "B"});
            b.start(QStringLiteral(TEMPLATESAVER), {folder, "B", "3", "A"});
            for (QProcess *p : {&a, &b}) {
                while (!p->canReadLine() && p->waitForReadyRead(60000)) {
                }
                QCOMPARE(p->readLine(), QByteArray("ready\n"));
            }
            barrier.release();  // both go
            for (QProcess *p : {&a, &b}) {
                QVERIFY(p->waitForFinished(60000));
                const QByteArray out = p->readAllStandardOutput();
                QVERIFY2(p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0, out.constData());
                QCOMPARE(out.count("saved"), 3);
                QVERIFY2(out.contains("saved merged"), out.constData());
            }
            TemplateList list;
            QCOMPARE(list.AddTemplates(QDir(folder).filePath("custom.txt")), TemplateList::ReadStatus::Read);
            QStringList got = names(list);
            got.sort();
            QCOMPARE(got, (QStringList{"A-1", "A-2", "A-3", "B-1", "B-2", "B-3", "C1", "C2"}));
        }
    }

    // An installed table that is a pipe is one that cannot be read: the copy is made empty.
    void installedTableThatIsAPipe() {
        ScriptedFolders sp;
        resetTemplateResourceForTesting();
        const QString installed = QDir(sp.executable).filePath("../Resources/template.txt");
        QVERIFY(QDir().mkpath(QFileInfo(installed).absolutePath()));
        QVERIFY(FifoTrap::make(installed));
        TemplateList list;
        bool read = false;
        QVERIFY(
            FifoTrap::returnsOnItsOwn(installed, [&] { read = list.ReadTemplates(TemplateFiles::templatesFolder()); }));
        QVERIFY(read);
        QCOMPARE(list.upperBound(), qint64(0));
        QCOMPARE(readBytes(QDir(TemplateFiles::templatesFolder()).filePath("templates.txt")), QByteArray());
    }

    // The installed table: real sheets, Letter and A4, every label inside its paper and no two
    // labels overlapping.
    void installedTableIsSound() {
        QFile f(QStringLiteral(QUILLET_SOURCE_DIR "/Resources/template.txt"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        TemplateList list;
        list.addStandardLines(text);
        const int lines = int(TemplateFiles::splitLines(text).size());
        QCOMPARE(list.upperBound(), qint64(lines));  // no line collapses into another
        QVERIFY2(lines >= 80, qPrintable(QString::number(lines)));
        int letter = 0, a4 = 0;
        QSet<QString> keys;
        for (const QByteArray &raw : TemplateFiles::splitLines(text)) {
            const QString line = TemplateFiles::decodeLine(raw);
            QCOMPARE(NumberText::CountFields(line, "\t"), 26);
            QVERIFY2(!keys.contains(TemplateFiles::standardKey(line)), qPrintable(line));
            keys.insert(TemplateFiles::standardKey(line));
        }
        constexpr double eps = 1e-3;
        for (qint64 i = 1; i <= list.upperBound(); ++i) {
            const TemplateClass &t = *list.at(i);
            const QByteArray what = t.name.toUtf8();
            if (qFuzzyCompare(t.paperWidth, 8.5) && qFuzzyCompare(t.paperHeight, 11.0))
                ++letter;
            else if (qAbs(t.paperWidth - 210 / 25.4) < eps && qAbs(t.paperHeight - 297 / 25.4) < eps)
                ++a4;
            else
                QFAIL(what.constData());
            QVERIFY2(t.columns >= 1 && t.rows >= 1 && t.width > 0 && t.height > 0, what.constData());
            QVERIFY2(t.leftMargin >= 0 && t.topMargin >= 0, what.constData());
            // Strictly inside: a label past the paper's edge by any amount is a wrong number.
            QVERIFY2(t.leftMargin + (t.columns - 1) * t.columnSpacing + t.width <= t.paperWidth, what.constData());
            QVERIFY2(t.topMargin + (t.rows - 1) * t.rowSpacing + t.height <= t.paperHeight, what.constData());
            QVERIFY2(t.columns == 1 || t.columnSpacing >= t.width - eps, what.constData());
            QVERIFY2(t.rows == 1 || t.rowSpacing >= t.height - eps, what.constData());
        }
        QVERIFY(letter >= 20);
        QVERIFY(a4 >= 20);
    }

    // Sheets checked against the makers' published layouts (A4 sheets in millimetres).
    void installedTableMatchesPublishedSheets_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<double>("unit");           // inches per published unit
        QTest::addColumn<QList<double>>("layout");  // columns rows width height left top h-pitch v-pitch
        const double in = 1, mm = 1 / 25.4;
        QTest::newRow("5160") << "5160" << in << QList<double>{3, 10, 2.625, 1, 0.1875, 0.5, 2.75, 1};
        QTest::newRow("8160") << "8160" << in << QList<double>{3, 10, 2.625, 1, 0.1875, 0.5, 2.75, 1};
        QTest::newRow("5161") << "5161" << in << QList<double>{2, 10, 4, 1, 0.15625, 0.5, 4.1875, 1};
        QTest::newRow("5162") << "5162" << in << QList<double>{2, 7, 4, 4.0 / 3, 0.15625, 5.0 / 6, 4.1875, 4.0 / 3};
        QTest::newRow("5163") << "5163" << in << QList<double>{2, 5, 4, 2, 0.15625, 0.5, 4.1875, 2};
        QTest::newRow("5164") << "5164" << in << QList<double>{2, 3, 4, 10.0 / 3, 0.15625, 0.5, 4.1875, 10.0 / 3};
        QTest::newRow("5167") << "5167" << in << QList<double>{4, 20, 1.75, 0.5, 0.28125, 0.5, 2.0625, 0.5};
        QTest::newRow("5168") << "5168" << in << QList<double>{2, 2, 3.5, 5, 0.5, 0.5, 4, 5};
        QTest::newRow("5366") << "5366" << in << QList<double>{2, 15, 3.4375, 2.0 / 3, 0.53125, 0.5, 4, 2.0 / 3};
        QTest::newRow("5395") << "5395" << in << QList<double>{2, 4, 3.375, 7.0 / 3, 0.6875, 7.0 / 12, 3.75, 2.5};
        QTest::newRow("L7160") << "L7160" << mm << QList<double>{3, 7, 63.5, 38.1, 7.21, 15.15, 66.04, 38.1};
        QTest::newRow("L7161") << "L7161" << mm << QList<double>{3, 6, 63.5, 46.6, 7.21, 8.7, 66.04, 46.6};
        QTest::newRow("L7162") << "L7162" << mm << QList<double>{2, 8, 99.1, 33.9, 4.65, 12.9, 101.6, 33.9};
        QTest::newRow("L7163") << "L7163" << mm << QList<double>{2, 7, 99.1, 38.1, 4.65, 15.15, 101.6, 38.1};
        QTest::newRow("L7165") << "L7165" << mm << QList<double>{2, 4, 99.1, 67.7, 4.65, 13.1, 101.6, 67.7};
        QTest::newRow("L7651") << "L7651" << mm << QList<double>{5, 13, 38.1, 21.2, 4.75, 10.7, 40.6, 21.2};
        QTest::newRow("3474") << "3474" << mm << QList<double>{3, 8, 70, 37, 0, 0.5, 70, 37};
    }
    void installedTableMatchesPublishedSheets() {
        QFETCH(QString, key);
        QFETCH(double, unit);
        QFETCH(QList<double>, layout);
        TemplateList list;
        list.addStandardLines(readBytes(QStringLiteral(QUILLET_SOURCE_DIR "/Resources/template.txt")));
        TemplateRef t;
        for (qint64 i = 1; i <= list.upperBound() && !t; ++i)
            if (list.at(i)->name.startsWith(key + ' '))
                t = list.at(i);
        QVERIFY(t);
        QCOMPARE(t->columns, qint64(layout[0]));
        QCOMPARE(t->rows, qint64(layout[1]));
        const QList<double> got{t->width, t->height, t->leftMargin, t->topMargin, t->columnSpacing, t->rowSpacing};
        for (int i = 0; i < got.size(); ++i)  // to a hundred-thousandth of an inch
            QVERIFY2(qAbs(got[i] - layout[i + 2] * unit) < 1e-5,
                     qPrintable(QString("%1: %2 is %3").arg(i).arg(got[i]).arg(layout[i + 2] * unit)));
    }

    void noDocumentsFolderIsSilent() {
        ScriptedFolders sp;
        sp.documents.clear();
        QCOMPARE(TemplateFiles::templatesFolder(), QString());
        TemplateList list;
        QVERIFY(list.ReadTemplates(TemplateFiles::templatesFolder()));
        QCOMPARE(list.upperBound(), 0);
        QCOMPARE(list.SaveTemplates(TemplateFiles::templatesFolder()), TemplateList::SaveStatus::NoFolder);
    }

    // A lock that can never be taken is not blamed on another copy, nor waited for: the save
    // fails at once, says which file stands in the way and what to do, and keeps the list for
    // the next save, which succeeds once the fault is gone. The wait is set longer than a test
    // may run, so a save that waited would fail the test.
    void unusableLocksAreToldAtOnce_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("expected");
        const auto NotAFile = int(TemplateList::LockFault::NotAFile);
        QTest::newRow("a folder") << "folder" << NotAFile;
        QTest::newRow("a pipe") << "pipe" << NotAFile;
        QTest::newRow("a link to nothing") << "link" << NotAFile;
        QTest::newRow("unreadable") << "unreadable" << int(TemplateList::LockFault::Unreadable);
        QTest::newRow("a dead copy's lock that cannot be removed")
            << "dead" << int(TemplateList::LockFault::LeftBehind);
        QTest::newRow("an old lock that cannot be removed") << "old" << int(TemplateList::LockFault::LeftBehind);
        QTest::newRow("no lock can be made") << "cannot create" << int(TemplateList::LockFault::CannotCreate);
    }
    void unusableLocksAreToldAtOnce() {
        QFETCH(QString, fault);
        QFETCH(int, expected);
        ScriptedFolders sp;
        const QString folder = TemplateFiles::templatesFolder();
        const QString custom = QDir(folder).filePath("custom.txt");
        const QString lockPath = QDir(folder).filePath("custom.txt.lock");
        writeBytes(QDir(folder).filePath("templates.txt"), "");
        writeBytes(custom, customNamed("C1"));
        TemplateList list;
        QVERIFY(list.ReadTemplates(folder));
        apply(list, {"+Y"});
        list.setLockWaitMs(600 * 1000);

        // Root may read and remove anything: the file or the folder is then made immutable.
        const bool root = ::geteuid() == 0;
        QString undo;  // what to make mutable or writable again
        auto restore = [&] {
            const bool ok =
                undo.isEmpty() ||
                (root ? setImmutable(undo, false)
                      : QFile::setPermissions(undo, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
            undo.clear();
            return ok;
        };
        const auto restoreAtEnd = qScopeGuard([&] { restore(); });
        // Lock files as QLockFile writes them: process, program, host, machine, boot.
        auto lockOf = [](qint64 pid) {
            return QByteArray::number(pid) + "\nquillet\n" + QSysInfo::machineHostName().toUtf8() + '\n' +
                   QSysInfo::machineUniqueId() + '\n' + QSysInfo::bootUniqueId() + '\n';
        };
        auto keepFromRemoval = [&](const QString &path) {
            undo = root ? path : folder;
            if (root ? setImmutable(path, true) : QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner))
                return true;
            undo.clear();
            return false;
        };
        if (fault == "folder") {
            QVERIFY(QDir().mkdir(lockPath));
        } else if (fault == "pipe") {
            QVERIFY(FifoTrap::make(lockPath));
        } else if (fault == "link") {
            QVERIFY(QFile::link(QDir(folder).filePath("nowhere"), lockPath));
        } else if (fault == "unreadable") {
            if (root)
                QSKIP("root reads every file");
            writeBytes(lockPath, lockOf(QCoreApplication::applicationPid()));
            QVERIFY(QFile::setPermissions(lockPath, QFileDevice::Permissions()));
            undo = lockPath;
        } else if (fault == "dead") {
            // Above the largest process id Linux hands out: no such process runs.
            writeBytes(lockPath, lockOf(4194305));
            if (!keepFromRemoval(lockPath))
                QSKIP("this file system cannot keep a file from being removed");
        } else if (fault == "old") {
            // This very process holds it, but nobody holds a lock that long.
            writeBytes(lockPath, lockOf(QCoreApplication::applicationPid()));
            QFile lock(lockPath);
            QVERIFY(lock.open(QIODevice::ReadWrite));
            QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
            lock.close();
            if (!keepFromRemoval(lockPath))
                QSKIP("this file system cannot keep a file from being removed");
        } else if (!keepFromRemoval(folder)) {
            QSKIP("this file system cannot keep a file from being made");
        }

        TemplateList::SaveStatus status = Saved;
        QVERIFY(FifoTrap::returnsOnItsOwn(lockPath, [&] { status = list.SaveTemplates(folder); }));
        QCOMPARE(status, TemplateList::SaveStatus::LockUnusable);
        QCOMPARE(int(list.lockFault()), expected);
        const QString message = list.saveFailureMessage(status, folder);
        if (fault == "cannot create")
            QVERIFY2(message.contains(QDir::toNativeSeparators(folder)), qPrintable(message));
        else
            QVERIFY2(message.contains("\"" + QDir::toNativeSeparators(lockPath) + "\"") && message.contains("remove"),
                     qPrintable(message));
        QVERIFY2(!message.contains("another copy of the program kept"), qPrintable(message));
        QCOMPARE(readBytes(custom), customNamed("C1"));
        QVERIFY(list.hasOwnChanges());

        QVERIFY(restore());
        if (QFileInfo(lockPath).isDir())
            QVERIFY(QDir().rmdir(lockPath));
        else
            QFile::remove(lockPath);
        QCOMPARE(list.SaveTemplates(folder), Saved);
        QCOMPARE(readBytes(custom), customNamed("C1") + customNamed("Y"));
    }

    // A lock another copy holds is busy: the save waits, then says for how long it waited.
    void busyLockSaysTheWait() {
        ScriptedFolders sp;
        const QString folder = TemplateFiles::templatesFolder();
        writeBytes(QDir(folder).filePath("templates.txt"), "");
        TemplateList list;
        QVERIFY(list.ReadTemplates(folder));
        apply(list, {"+Y"});
        QLockFile other(QDir(folder).filePath("custom.txt.lock"));
        QVERIFY(other.tryLock(0));
        for (int wait : {50, 1000}) {
            list.setLockWaitMs(wait);
            const auto status = list.SaveTemplates(folder);
            QCOMPARE(status, TemplateList::SaveStatus::Busy);
            QCOMPARE(int(list.lockFault()), int(TemplateList::LockFault::None));
            const QString message = list.saveFailureMessage(status, folder);
            const QString said = wait == 50 ? "0.05 seconds" : "1 second";
            QVERIFY2(message.contains("busy for more than " + said + "."), qPrintable(message));
        }
    }
};

QTEST_GUILESS_MAIN(TestTemplateFiles)
#include "tst_templatefiles.moc"
