// Reading the template list, and opening the templates window, when the user's "custom.txt" is
// of a given size: a real list of templates, and files of nothing but line ends (each of which
// would be an empty template), up to the largest file read, just above it and far above it.
// Reports the wall time of reading the list alone and of opening the window up to its filled
// list, the peak memory of each, the number of templates and whether closing the window left
// the file as it was. Each run happens in a process of its own so that its peak memory is its
// own:
//
//   bench_templates                 all sizes, a table
//   bench_templates BYTES list      one run of BYTES line ends (0: the real list), the list
//                                   alone; prints "wall_seconds maxrss_kb templates"
//   bench_templates BYTES window    the same through the window; prints
//                                   "wall_seconds maxrss_kb rows kept|rewritten"

#include "support/ScriptedPlatform.h"
#include "templates/TemplateList.h"
#include "templates/TemplatesListWindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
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

// 200 templates of the kind users keep: about 11 KB.
QByteArray realList() {
    QByteArray bytes;
    for (int i = 0; i < 200; ++i) {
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
        bytes += TemplateFiles::customLine(t);
    }
    return bytes;
}

int runOnce(qint64 lineEnds, bool window) {
    ScriptedPlatform sp;
    const QString folder = TemplateFiles::templatesFolder();
    QDir().mkpath(folder);
    const QString custom = QDir(folder).filePath(TemplateFiles::CustomFileName);
    const QByteArray bytes = lineEnds > 0 ? QByteArray(qsizetype(lineEnds), '\n') : realList();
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
    TemplatesListWindow *w = TemplatesListWindow::shared();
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
    if (args.size() >= 3)
        return runOnce(args[1].toLongLong(), args[2] == QLatin1String("window"));

    auto run = [&](qint64 size, const char *mode) {
        QProcess child;
        child.start(app.applicationFilePath(), {QString::number(size), QString::fromLatin1(mode)});
        if (!child.waitForFinished(-1) || child.exitCode() != 0)
            return QStringList();
        return QString::fromUtf8(child.readAllStandardOutput()).trimmed().split(' ', Qt::SkipEmptyParts);
    };
    QTextStream out(stdout);
    out << "custom.txt                list s  list MB   window s  window MB       rows  file\n";
    const qint64 limit = TemplateFiles::MaxFileSize;
    for (qint64 size : {qint64(0), limit, limit + 1, qint64(10000000)}) {
        const QStringList list = run(size, "list");
        const QStringList window = run(size, "window");
        if (list.size() < 3 || window.size() < 4) {
            out << size << ": failed\n";
            return 1;
        }
        const QString what = size == 0 ? QStringLiteral("200 templates") : QStringLiteral("%1 line ends").arg(size);
        out << QString("%1 %2 %3 %4 %5 %6  %7\n")
                   .arg(what, -22)
                   .arg(list[0].toDouble(), 9, 'f', 3)
                   .arg(list[1].toDouble() / 1024.0, 8, 'f', 1)
                   .arg(window[0].toDouble(), 10, 'f', 3)
                   .arg(window[1].toDouble() / 1024.0, 10, 'f', 1)
                   .arg(window[2].toInt(), 10)
                   .arg(window[3]);
        out.flush();
    }
    return 0;
}
