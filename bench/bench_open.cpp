// Opening large and hostile set documents into a design window, as File > Open does: the
// time until the window has loaded, listed and painted its design, and the peak memory of
// the process. Each file is opened in a process of its own so that its peak memory is its own.
//
//   bench_open                 writes the files into a temporary folder, opens each, prints a table
//   BENCH_OPEN_HIDDEN=1 bench_open   the same without painting (the window stays hidden)
//   bench_open --write DIR     only writes the files, into DIR
//   bench_open FILE            opens one file (used by the above); prints
//                              "wall_seconds maxrss_kb rows whole messages read_seconds"

#include "app/App.h"
#include "document/ItemRows.h"
#include "mainwindow/MainWindow.h"
#include "support/ScriptedPlatform.h"

#include "ProcessUsage.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtEndian>

#include <cstdio>

namespace {

constexpr qint64 MB = 1024 * 1024;

// The set document's pieces, written straight to the file.
class Writer {
public:
    explicit Writer(const QString &path) : m_file(path) { m_file.open(QIODevice::WriteOnly); }
    Writer &str(const QByteArray &utf8) {
        m_buffer.append(char(quint8(utf8.size()))).append(utf8);
        return flushIfFull();
    }
    Writer &lng(qint32 value) {
        char b[4];
        qToBigEndian<qint32>(value, b);
        m_buffer.append(b, 4);
        return flushIfFull();
    }
    Writer &raw(const QByteArray &bytes) {
        m_buffer.append(bytes);
        return flushIfFull();
    }
    Writer &head() {
        for (const char *s : {"1.3.0", "0", "0", "0", "0", "0", "0.5", "0.1875", "2.75", "1"})
            str(s);
        return lng(0);  // no output file
    }
    Writer &tail() {
        for (const char *s : {"3", "10", "2.625", "1", "1", "1", "0", "0"})
            str(s);
        return *this;
    }
    qint64 size() const { return m_written + m_buffer.size(); }
    ~Writer() {
        m_file.write(m_buffer);
        m_file.close();
    }

private:
    Writer &flushIfFull() {
        if (m_buffer.size() >= 1 << 20) {
            m_written += m_file.write(m_buffer);
            m_buffer.clear();
        }
        return *this;
    }
    QFile m_file;
    QByteArray m_buffer;
    qint64 m_written = 0;
};

// Rows of an ordinary design, one of each kind in turn, as an editor writes them.
const QByteArray kLine = "LINE\t0.15\t0.75\t1.8\t0.75\t0.5\t0\t0\t1";
const QByteArray kText = "TEXT\t0.15\t0.3\t12\tDejaVu Sans\t0\t0\t0\t0.5019607843137255\t0\t1\t0\t0";
const QByteArray kTextPayload = "Quillet sample label";
const QByteArray kRect = "RECTANGLE\t1.3125\t0.5\t2.5\t0.9\t1\t0\t0\t0\t0";
const QByteArray kCircle = "CIRCLE\t1.6\t0.45\t0.3\t0.3\t1\t0.8\t0.2\t0.2\t1";
const QByteArray kSerial = "SERIAL\t0.15\t0.65\t14\tDejaVu Sans Mono\t0\t0.5\t0\t0\t0\t0\t0\t0\t0\t\t1000\tNo. 00000";

void ordinaryRow(Writer &w, qint64 i) {
    switch (i % 5) {
    case 0: w.str(kLine); break;
    case 1: w.str(kText).str(kTextPayload); break;
    case 2: w.str(kRect); break;
    case 3: w.str(kCircle); break;
    case 4: w.str(kSerial).lng(0); break;
    }
}
qint64 ordinaryRowBytes() {
    return (1 + kLine.size()) + (2 + kText.size() + kTextPayload.size()) + (1 + kRect.size()) + (1 + kCircle.size()) +
           (5 + kSerial.size());
}

// Rows whose record is empty: one byte each, the cheapest row a file can hold.
void writeEmptyRows(const QString &path, qint64 rows) {
    Writer w(path);
    w.head().str("DATA_FOLLOWS").lng(qint32(rows));
    const QByteArray zeros(1 << 20, '\0');
    for (qint64 left = rows; left > 0; left -= zeros.size())
        w.raw(zeros.left(int(qMin<qint64>(left, zeros.size()))));
    w.tail();
}

// The longest rows of text: a record and a text of 255 bytes each.
void writeLongTextRows(const QString &path, qint64 rows) {
    Writer w(path);
    const QByteArray record = "TEXT\t0.15\t0.3\t12\tDejaVu Sans\t0\t0\t0\t0\t0\t1\t0\t0\t" + QByteArray(255, 'r');
    w.head().str("DATA_FOLLOWS").lng(qint32(rows));
    for (qint64 i = 0; i < rows; ++i)
        w.str(record.left(255)).str(QByteArray(255, 't'));
    w.tail();
}

void writeOrdinaryRows(const QString &path, qint64 rows) {
    Writer w(path);
    w.head().str("DATA_FOLLOWS").lng(qint32(rows));
    for (qint64 i = 0; i < rows; ++i)
        ordinaryRow(w, i);
    w.tail();
}

// Pictures of 1 MB each (bytes that are no picture: loading, not decoding, is measured).
void writePictureRows(const QString &path, qint64 bytes) {
    Writer w(path);
    const QByteArray picture(int(MB), 'p');
    const qint32 rows = qint32(bytes / (MB + 30));
    w.head().str("DATA_FOLLOWS").lng(rows);
    for (qint32 i = 0; i < rows; ++i)
        w.str("PICTURE\t1\t1\t2\t2\t0").lng(picture.size()).raw(picture);
    w.tail();
}

// Empty strings before the marker: a foreign file, or a later writer's extra fields.
void writeSkippedStrings(const QString &path, qint64 bytes) {
    Writer w(path);
    w.head();
    const QByteArray zeros(1 << 20, '\0');
    for (qint64 left = bytes - w.size(); left > 0; left -= zeros.size())
        w.raw(zeros.left(int(qMin<qint64>(left, zeros.size()))));
    w.str("DATA_FOLLOWS").lng(1).str(kLine).tail();
}

// A file of zeros that takes no room: its size is only claimed (a sparse file). Read as a
// design, every zero is an empty string before the marker.
void writeSparseZeros(const QString &path, qint64 bytes) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.resize(bytes);
}

// The steps of App::OpenDocument, timed apart: reading the file into the window, then
// listing the rows and painting the preview.
int openOnce(int argc, char **argv, const QString &file) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    ScriptedPlatform platform;  // answers the message of a refused file
    App application;
    application.quitWhenLastWindowCloses = false;
    MainWindow *window = application.NewDocument();
    // Hidden, the window loads and lists its design without painting the preview: what
    // opening costs apart from drawing the label.
    if (qEnvironmentVariableIsSet("BENCH_OPEN_HIDDEN"))
        window->hide();
    QCoreApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    const bool whole = window->LoadSettings(file);
    const double readSeconds = timer.nsecsElapsed() / 1e9;
    window->PopulateListBox();
    QCoreApplication::processEvents();  // the list and the preview paint
    const double seconds = timer.nsecsElapsed() / 1e9;
    std::printf("%.3f %ld %d %d %d %.3f\n", seconds, maxRssKb(), window->itemRows()->count(), whole ? 1 : 0,
                int(platform.count("messageBox")), readSeconds);
    window->markUnchangedForTest();
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    const bool writeOnly = argc > 2 && QByteArray(argv[1]) == "--write";
    if (argc > 1 && !writeOnly)
        return openOnce(argc, argv, QString::fromLocal8Bit(argv[1]));

    QCoreApplication qapp(argc, argv);
    QTemporaryDir temporary;
    const QDir dir(writeOnly ? QString::fromLocal8Bit(argv[2]) : temporary.path());
    struct Case {
        const char *name;
        QString file;
    };
    QVector<Case> cases;
    auto add = [&](const char *name, const QString &file) { cases.append({name, dir.filePath(file)}); };
    writeEmptyRows(dir.filePath("empty100k.set"), 100000);
    add("100,000 empty rows", "empty100k.set");
    writeEmptyRows(dir.filePath("empty1.set"), 1 * MB - 100);
    add("1 MB of empty rows", "empty1.set");
    writeEmptyRows(dir.filePath("empty50.set"), 50 * MB - 100);
    add("50 MB of empty rows", "empty50.set");
    writeOrdinaryRows(dir.filePath("ordinary50.set"), 50 * MB * 5 / ordinaryRowBytes());
    add("50 MB of ordinary rows", "ordinary50.set");
    writeOrdinaryRows(dir.filePath("ordinary20k.set"), 20000);
    add("20,000 ordinary rows", "ordinary20k.set");
    writeOrdinaryRows(dir.filePath("ordinary100k.set"), 100000);
    add("100,000 ordinary rows", "ordinary100k.set");
    writeLongTextRows(dir.filePath("longtexts100k.set"), 100000);
    add("100,000 rows of the longest texts", "longtexts100k.set");
    writePictureRows(dir.filePath("pictures50.set"), 50 * MB);
    add("50 MB of pictures", "pictures50.set");
    writeSkippedStrings(dir.filePath("skip50.set"), 50 * MB);
    add("50 MB of strings before the marker", "skip50.set");
    writeSparseZeros(dir.filePath("zeros2g.set"), 2048 * MB);
    add("2 GiB of zeros (sparse)", "zeros2g.set");
    if (writeOnly)
        return 0;

    const int timeoutSeconds = qEnvironmentVariableIntValue("BENCH_OPEN_TIMEOUT") > 0
                                   ? qEnvironmentVariableIntValue("BENCH_OPEN_TIMEOUT")
                                   : 120;
    QTextStream out(stdout);
    out << QString("%1 %2 %3 %4 %5 %6 %7\n")
               .arg("file", -36)
               .arg("MB", 6)
               .arg("wall s", 8)
               .arg("read s", 8)
               .arg("peak MB", 8)
               .arg("rows", 9)
               .arg("opened");
    for (const Case &c : cases) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {c.file});
        const bool finished = child.waitForFinished(timeoutSeconds * 1000);
        if (!finished) {
            child.kill();
            child.waitForFinished();
        }
        const QStringList f = QString::fromLatin1(child.readAllStandardOutput()).split(' ', Qt::SkipEmptyParts);
        const double fileMb = QFileInfo(c.file).size() / double(MB);
        if (!finished || f.size() < 6) {
            out << QString("%1 %2 %3\n")
                       .arg(c.name, -36)
                       .arg(fileMb, 6, 'f', 1)
                       .arg(finished ? QString("failed") : QString("> %1 s, stopped").arg(timeoutSeconds));
            out.flush();
            continue;
        }
        const QString opened = f[3] == "1" ? QString("whole") : f[4] != "0" ? QString("refused") : QString("partly");
        out << QString("%1 %2 %3 %4 %5 %6 %7\n")
                   .arg(c.name, -36)
                   .arg(fileMb, 6, 'f', 1)
                   .arg(f[0].toDouble(), 8, 'f', 2)
                   .arg(f.value(5).toDouble(), 8, 'f', 2)
                   .arg(f[1].toDouble() / 1024, 8, 'f', 1)
                   .arg(f[2], 9)
                   .arg(opened);
        out.flush();
    }
    return 0;
}
