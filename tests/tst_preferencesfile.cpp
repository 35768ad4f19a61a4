#include <QtTest>

#include "document/PreferencesFile.h"

#include <QTemporaryDir>

#include "FifoTrap.h"
#include "FileSizeLimit.h"

// The preferences file keeps the printer offsets between runs. Its bytes are fixed: a file
// written by hand from the layout must read, and ours must match it bit for bit.
class TestPreferencesFile : public QObject {
    Q_OBJECT

    // The file as the layout describes it, built here without the writer.
    static QByteArray handBuilt(double left, double top, const QByteArray &reserved1 = QByteArray(),
                                const QByteArray &reserved2 = QByteArray(), char padding = 0) {
        QByteArray b(400, padding);
        b.append(char(reserved1.size())).append(reserved1);
        b.append(char(reserved2.size())).append(reserved2);
        for (double v : {left, top}) {
            quint64 bits;
            memcpy(&bits, &v, 8);
            for (int shift = 56; shift >= 0; shift -= 8)
                b.append(char((bits >> shift) & 0xFF));
        }
        b.append(QByteArray(4000, padding));
        return b;
    }

private slots:
    void writtenBytesMatchTheLayout() {
        const QByteArray bytes = PreferencesFile::encode({0.25, -0.1});
        QCOMPARE(bytes.size(), 4418);
        QCOMPARE(bytes, handBuilt(0.25, -0.1));
        QCOMPARE(bytes.mid(402, 8).toHex(), QByteArray("3fd0000000000000"));
        QCOMPARE(bytes.mid(410, 8).toHex(), QByteArray("bfb999999999999a"));
    }

    void offsetsComeBackBitForBit_data() {
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("top");
        QTest::newRow("zero") << 0.0 << 0.0;
        QTest::newRow("0.25 and 0.5") << 0.25 << 0.5;
        QTest::newRow("0.1 and 1/3") << 0.1 << 1.0 / 3.0;
        QTest::newRow("negative and tiny") << -0.0625 << 4.9e-324;
    }
    void offsetsComeBackBitForBit() {
        QFETCH(double, left);
        QFETCH(double, top);
        QTemporaryDir dir;
        const QString path = dir.filePath(PreferencesFile::FileName);
        QVERIFY(PreferencesFile::write(path, {left, top}));
        QCOMPARE(QFileInfo(path).size(), qint64(PreferencesFile::Size));
        PreferencesFile::Offsets back{7, 7};
        QCOMPARE(PreferencesFile::read(path, back), PreferencesFile::ReadStatus::Read);
        QCOMPARE(memcmp(&back.printerLeft, &left, 8), 0);
        QCOMPARE(memcmp(&back.printerTop, &top, 8), 0);
    }

    void readerIgnoresPaddingAndReservedStrings_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("readable");
        QTest::newRow("non-zero padding") << handBuilt(0.25, 0.5, {}, {}, char(0x7F)) << true;
        QTest::newRow("reserved strings") << handBuilt(0.25, 0.5, "abc", QByteArray(255, 'z')) << true;
        QTest::newRow("ends after the second double") << handBuilt(0.25, 0.5).left(418) << true;
        QTest::newRow("ends inside the second double") << handBuilt(0.25, 0.5).left(417) << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("reserved length past the end") << QByteArray(400, 0) + char(200) << false;
    }
    void readerIgnoresPaddingAndReservedStrings() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, readable);
        PreferencesFile::Offsets offsets{9, 9};
        QCOMPARE(PreferencesFile::decode(bytes, offsets), readable);
        QCOMPARE(offsets.printerLeft, readable ? 0.25 : 9.0);
        QCOMPARE(offsets.printerTop, readable ? 0.5 : 9.0);
    }

    void missingAndUnwritable() {
        QTemporaryDir dir;
        PreferencesFile::Offsets offsets;
        QCOMPARE(PreferencesFile::read(dir.filePath("QuilletPrefs"), offsets), PreferencesFile::ReadStatus::Missing);
        QVERIFY(!PreferencesFile::write(dir.filePath("no-such-folder/QuilletPrefs"), offsets));
        // Something other than a file under the name (a pipe, or a link to a device: a common
        // way to make a program forget its settings) is not replaced by the write at quit.
        const QString pipe = dir.filePath("piped");
        QVERIFY(FifoTrap::make(pipe));
        QVERIFY(!PreferencesFile::write(pipe, {3, 4}));
        QVERIFY(QFileInfo(pipe).exists() && !QFileInfo(pipe).isFile());
        const QString linked = dir.filePath("linked");
        QVERIFY(QFile::link(pipe, linked));
        QVERIFY(!PreferencesFile::write(linked, {3, 4}));
        QVERIFY(QFileInfo(linked).isSymLink());
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
                 QStringList({"linked", "piped"}));

        // Nor does a disk that fills up on the way (a file size limit plays it): the file's
        // 4,418 bytes fit a write buffer, and a flush that failed at the end once went unseen.
        const QString kept = dir.filePath(PreferencesFile::FileName);
        QVERIFY(PreferencesFile::write(kept, {1, 2}));
        bool limited = false;
        bool written = true;
        {
            FileSizeLimit full(100);
            limited = full.isSet();
            written = PreferencesFile::write(kept, {3, 4});
        }
        QVERIFY(limited);
        QVERIFY(!written);
        QCOMPARE(PreferencesFile::read(kept, offsets), PreferencesFile::ReadStatus::Read);
        QCOMPARE(offsets.printerLeft, 1.0);
        QCOMPARE(offsets.printerTop, 2.0);
        QCOMPARE(QFileInfo(kept).size(), qint64(PreferencesFile::Size));
    }

    // The file is read at every start: a pipe under its name (which would wait for a writer),
    // a device or a folder is an unreadable file, read at once, and the offsets stay as they were.
    void somethingElseUnderTheNameIsUnreadable() {
        QTemporaryDir dir;
        const QString pipe = dir.filePath("QuilletPrefs");
        QVERIFY(FifoTrap::make(pipe));
        PreferencesFile::Offsets offsets{0.5, 0.25};
        PreferencesFile::ReadStatus status = PreferencesFile::ReadStatus::Read;
        QVERIFY(FifoTrap::returnsOnItsOwn(pipe, [&] { status = PreferencesFile::read(pipe, offsets); }));
        QCOMPARE(status, PreferencesFile::ReadStatus::Unreadable);
        QCOMPARE(offsets.printerLeft, 0.5);
        QCOMPARE(offsets.printerTop, 0.25);

        QCOMPARE(PreferencesFile::read(dir.path(), offsets), PreferencesFile::ReadStatus::Unreadable);
        if (QFile::exists("/dev/zero"))
            QCOMPARE(PreferencesFile::read("/dev/zero", offsets), PreferencesFile::ReadStatus::Unreadable);
        QCOMPARE(offsets.printerLeft, 0.5);
    }
};

QTEST_GUILESS_MAIN(TestPreferencesFile)
#include "tst_preferencesfile.moc"
