// Reading the template list, and opening the templates window, when the user's "custom.txt"
// holds a given number of lines of a given length: a real list of templates, files at the
// limits of what is read (as many templates as are read, as many bytes, the longest name) and
// just above them. Reports the wall time of reading the list alone and of opening the window
// up to its filled list, the peak memory of each, the number of templates and whether closing
// the window left the file as it was. Then saves lists of real templates of several sizes, up
// to far beyond the limits, and reads what was written back. Each run happens in a process of
// its own so that its peak memory is its own:
//
//   bench_templates                        all cases, two tables
//   bench_templates LINES BYTES list       one run: LINES lines of BYTES bytes each (1: empty
//                                          lines; 0 lines: the real list), the list alone;
//                                          prints "wall_seconds maxrss_kb templates"
//   bench_templates LINES BYTES window     the same through the window; prints
//                                          "wall_seconds maxrss_kb rows kept|rewritten"
//   bench_templates COUNT 0 save           saves COUNT real templates; prints "wall_seconds
//                                          status bytes templates_read_back"

#include "support/ScriptedPlatform.h"
#include "templatefiles/TemplateList.h"
#include "templates/SharedTemplatesWindow.h"
#include "templates/TemplatesListWindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QProcess>
#include <QTextStream>

#include <sys/resource.h>

#include <cstdio>

namespace {

long maxRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TemplateClass realTemplate(int i) {
    TemplateClass t;
    t.name = QStringLiteral("My shipping labels %1").arg(i);
    t.columns = 2;
    t.rows = 5;
    t.width = 4;
    t.height = 2;
    t.leftMargin = 0.15625;
    t.topMargin = 0.5;
    t.rowSpacing = 2;
    t.columnSpacing = 4.1875;
    return t;
}

// 200 templates of the kind users keep: about 11 KB.
QByteArray realList() {
    QByteArray bytes;
    for (int i = 0; i < 200; ++i)
        bytes += TemplateFiles::customLine(realTemplate(i));
    return bytes;
}

// `lines` lines of `bytes` bytes each: empty templates, or templates with long names.
QByteArray fileOf(qint64 lines, qint64 bytes) {
    if (lines == 0)
        return realList();
    const QByteArray tail = TemplateFiles::customLine(TemplateClass());
    const QByteArray line = bytes <= 1 ? QByteArray("\n") : QByteArray(bytes - tail.size(), 'x') + tail;
    return line.repeated(lines);
}

int runSave(qint64 count) {
    ScriptedPlatform sp;
    const QString folder = TemplateFiles::templatesFolder();
    TemplateList list;
    for (qint64 i = 0; i < count; ++i)
        list.appendCustom(TemplateRef::create(realTemplate(int(i))));
    QElapsedTimer timer;
    timer.start();
    const TemplateList::SaveStatus status = list.SaveTemplates(folder);
    const double seconds = timer.nsecsElapsed() / 1e9;
    const QString custom = QDir(folder).filePath(TemplateFiles::CustomFileName);
    TemplateList back;
    back.ReadTemplates(folder);
    std::printf("%.3f %d %lld %lld\n", seconds, int(status), QFileInfo(custom).size(),
                back.maxCustomTemplate() - back.maxStandardTemplate());
    return 0;
}

int runOnce(qint64 lines, qint64 lineBytes, bool window) {
    ScriptedPlatform sp;
    const QString folder = TemplateFiles::templatesFolder();
    QDir().mkpath(folder);
    const QString custom = QDir(folder).filePath(TemplateFiles::CustomFileName);
    const QByteArray bytes = fileOf(lines, lineBytes);
    {
        QFile f(custom);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return 1;
    }

    QElapsedTimer timer;
    timer.start();
    if (!window) {
        TemplateList list;
        list.ReadTemplates(folder);
        std::printf("%.3f %ld %lld\n", timer.nsecsElapsed() / 1e9, maxRssKb(), list.upperBound());
        return 0;
    }
    SharedTemplatesWindow shared;
    TemplatesListWindow *w = shared.window();
    const double seconds = timer.nsecsElapsed() / 1e9;
    const int rows = w->ListBox1()->count();
    w->close();  // rewrites the file unless it could not be read
    QFile f(custom);
    const bool kept = f.open(QIODevice::ReadOnly) && f.readAll() == bytes;
    std::printf("%.3f %ld %d %s\n", seconds, maxRssKb(), rows, kept ? "kept" : "rewritten");
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 4) {
        if (args[3] == QLatin1String("save"))
            return runSave(args[1].toLongLong());
        return runOnce(args[1].toLongLong(), args[2].toLongLong(), args[3] == QLatin1String("window"));
    }

    auto run = [&](qint64 lines, qint64 bytes, const char *mode) {
        QProcess child;
        child.start(app.applicationFilePath(),
                    {QString::number(lines), QString::number(bytes), QString::fromLatin1(mode)});
        if (!child.waitForFinished(-1) || child.exitCode() != 0)
            return QStringList();
        return QString::fromUtf8(child.readAllStandardOutput()).trimmed().split(' ', Qt::SkipEmptyParts);
    };
    QTextStream out(stdout);
    out << "custom.txt                        list s  list MB   window s  window MB       rows  file\n";
    const qint64 most = TemplateFiles::MaxCustomTemplates, size = TemplateFiles::MaxFileSize;
    const struct {
        qint64 lines, bytes;
    } cases[] = {{0, 0},        {most, 1},           {most, size / most}, {1, size},
                 {most + 1, 1}, {size / 1024, 1024}, {1, size + 1},       {size, 1}};
    for (const auto &c : cases) {
        const QStringList list = run(c.lines, c.bytes, "list");
        const QStringList window = run(c.lines, c.bytes, "window");
        if (list.size() < 3 || window.size() < 4) {
            out << c.lines << " x " << c.bytes << ": failed\n";
            return 1;
        }
        const QString what = c.lines == 0 ? QStringLiteral("200 templates")
                                          : QStringLiteral("%1 lines of %2 B").arg(c.lines).arg(c.bytes);
        out << QString("%1 %2 %3 %4 %5 %6  %7\n")
                   .arg(what, -30)
                   .arg(list[0].toDouble(), 9, 'f', 3)
                   .arg(list[1].toDouble() / 1024.0, 8, 'f', 1)
                   .arg(window[0].toDouble(), 10, 'f', 3)
                   .arg(window[1].toDouble() / 1024.0, 10, 'f', 1)
                   .arg(window[2].toInt(), 10)
                   .arg(window[3]);
        out.flush();
    }

    out << "\nsaved templates   save s  status       bytes  read back\n";
    for (qint64 count : {qint64(200), most, most + 1, qint64(30000)}) {
        const QStringList save = run(count, 0, "save");
        if (save.size() < 4) {
            out << count << ": failed\n";
            return 1;
        }
        out << QString("%1 %2 %3 %4 %5\n")
                   .arg(count, 15)
                   .arg(save[0].toDouble(), 8, 'f', 3)
                   .arg(save[1] == QLatin1String("0") ? QStringLiteral("saved") : QStringLiteral("refused"), 8)
                   .arg(save[2].toLongLong(), 11)
                   .arg(save[3].toLongLong(), 10);
        out.flush();
    }
    return 0;
}
