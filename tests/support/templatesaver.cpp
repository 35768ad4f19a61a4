// A stand-in for one copy of the program saving its templates, for tests that race two real
// processes on one "custom.txt":
//
//   templatesaver FOLDER NAME COUNT OTHER
//
// reads the templates in FOLDER, prints "ready" and waits until its standard input ends: the
// test gives two copies one pipe and closes it once both are ready, which lets both go at the
// same instant however long either took to start. Then COUNT times adds a template named
// NAME-1, NAME-2, ... and saves. After its first save it leaves the mark NAME.saved in FOLDER
// and waits for the mark OTHER.saved of the other copy before it goes on: so the two
// copies' saves interleave whatever the scheduler does, and each copy saves at least once over
// a file the other changed since it last looked. Prints one line per save, "saved", "saved
// merged" when that save took in what the other copy wrote, or what went wrong; exits 0 when
// every save succeeded.

#include "templatefiles/TemplateList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <cstdio>

#include <unistd.h>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5) {
        std::fprintf(stderr, "usage: templatesaver FOLDER NAME COUNT OTHER\n");
        return 2;
    }
    const QString folder = args[1];
    const QDir dir(folder);
    // The test that started this copy; once it is gone nobody will let this copy go on.
    const pid_t test = getppid();
    TemplateList list;
    list.ReadTemplates(folder);

    std::printf("ready\n");
    std::fflush(stdout);
    char byte;
    for (ssize_t n; (n = ::read(STDIN_FILENO, &byte, 1)) != 0;)
        if (n < 0 && errno != EINTR)
            return 2;

    bool allSaved = true;
    for (int i = 1; i <= args[3].toInt(); ++i) {
        auto t = TemplateRef::create();
        t->name = QStringLiteral("%1-%2").arg(args[2]).arg(i);
        t->columns = i;
        list.appendCustom(t);
        bool merged = false;
        const auto status = list.SaveTemplates(folder, &merged);
        const bool saved = status == TemplateList::SaveStatus::Saved;
        std::printf("%s\n",
                    saved ? (merged ? "saved merged" : "saved") : qPrintable(list.saveFailureMessage(status, folder)));
        std::fflush(stdout);
        allSaved = allSaved && saved;
        if (i == 1) {
            // A wait on the other copy, not on a clock: it has been let go too, and its first
            // save ends, well or not, whatever the load.
            QFile mark(dir.filePath(args[2] + QStringLiteral(".saved")));
            if (!mark.open(QIODevice::WriteOnly))
                return 2;
            mark.close();
            while (!QFileInfo::exists(dir.filePath(args[4] + QStringLiteral(".saved")))) {
                if (getppid() != test)
                    return 2;
                QThread::msleep(1);
            }
        }
    }
    return allSaved ? 0 : 1;
}
