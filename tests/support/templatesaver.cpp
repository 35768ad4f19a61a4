// A stand-in for one copy of the program saving its templates, for tests that race two real
// processes on one "custom.txt":
//
//   templatesaver FOLDER NAME COUNT START_MS
//
// reads the templates in FOLDER, waits until the wall clock reaches START_MS (milliseconds
// since the epoch), then COUNT times adds a template named NAME-1, NAME-2, ... and saves.
// Prints one line per save ("saved" or what went wrong); exits 0 when every save succeeded.

#include "templatefiles/TemplateList.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QThread>

#include <cstdio>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5) {
        std::fprintf(stderr, "usage: templatesaver FOLDER NAME COUNT START_MS\n");
        return 2;
    }
    const QString folder = args[1];
    TemplateList list;
    list.ReadTemplates(folder);
    const qint64 wait = args[4].toLongLong() - QDateTime::currentMSecsSinceEpoch();
    if (wait > 0)
        QThread::msleep(static_cast<unsigned long>(wait));
    bool allSaved = true;
    for (int i = 1; i <= args[3].toInt(); ++i) {
        auto t = TemplateRef::create();
        t->name = QStringLiteral("%1-%2").arg(args[2]).arg(i);
        t->columns = i;
        list.appendCustom(t);
        const auto status = list.SaveTemplates(folder);
        const bool saved = status == TemplateList::SaveStatus::Saved;
        std::printf("%s\n", saved ? "saved" : qPrintable(list.saveFailureMessage(status, folder)));
        allSaved = allSaved && saved;
    }
    return allSaved ? 0 : 1;
}
