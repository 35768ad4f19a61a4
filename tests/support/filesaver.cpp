// One save in a process of its own, started as the program starts, for what a test cannot do
// in its own process: save under a file size limit with the signal as the program leaves it,
// or save as another user.
//
//   filesaver [--as UID:GID[:GROUP,...]] [--stop-when-written] PATH SIZE
//
// With --as, first becomes that user with that group and those supplementary groups (the
// caller must be root). Then makes the process-wide choices the program makes at its start and
// saves SIZE bytes to PATH. Prints the reason when the save fails. Exits 0 when saved, 1 when
// the save failed, 2 on wrong arguments, 3 when it could not become the user asked for.
// With --stop-when-written, prints "written" once every byte is in the temporary file and then
// waits there to be killed, as a program killed in the middle of a save is.

#include "platform/SafeSave.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <grp.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

bool becomeUser(const QByteArray &who) {
    const QList<QByteArray> parts = who.split(':');
    if (parts.size() < 2)
        return false;
    std::vector<gid_t> groups;
    if (parts.size() > 2)
        for (const QByteArray &group : parts[2].split(','))
            groups.push_back(gid_t(group.toUInt()));
    const gid_t gid = gid_t(parts[1].toUInt());
    const uid_t uid = uid_t(parts[0].toUInt());
    const bool became = ::setgroups(groups.size(), groups.data()) == 0 && ::setgid(gid) == 0 && ::setuid(uid) == 0 &&
                        ::geteuid() == uid && ::getegid() == gid;
    // A process that changed its user may no longer be traced by itself; the leak checker of
    // the sanitizer build stops the process by tracing it at exit.
    ::prctl(PR_SET_DUMPABLE, 1);
    return became;
}

}  // namespace

int main(int argc, char **argv) {
    int at = 1;
    if (argc > at + 1 && QByteArray(argv[at]) == "--as") {
        if (!becomeUser(argv[at + 1])) {
            std::fprintf(stderr, "could not become %s\n", argv[at + 1]);
            return 3;
        }
        at += 2;
    }
    if (argc > at && QByteArray(argv[at]) == "--stop-when-written") {
        SafeSave::setStepHookForTest([](SafeSave::Step step, const QString &) {
            if (step != SafeSave::Step::Written)
                return;
            std::printf("written\n");
            std::fflush(stdout);
            for (;;)
                ::pause();
        });
        ++at;
    }
    if (argc != at + 2) {
        std::fprintf(stderr, "usage: filesaver [--as UID:GID[:GROUP,...]] [--stop-when-written] PATH SIZE\n");
        return 2;
    }
    SafeSave::takeSizeLimitsAsErrors();

    const int size = std::atoi(argv[at + 1]);
    QByteArray bytes(size, 'x');
    QString error;
    if (!SafeSave::write(QString::fromLocal8Bit(argv[at]), bytes, &error)) {
        std::printf("%s\n", error.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
