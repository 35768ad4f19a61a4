#pragma once
// A named pipe where a reader expects a file. Opening a pipe for reading waits until a writer
// comes, so a reader that opens it as a file would hang the test for good. `returnsOnItsOwn`
// runs the read beside a watchdog that looks for exactly that: a thread of this process asleep
// in an open without O_NONBLOCK while the pipe has a reader or one waiting in its open. It then
// comes along as the writer and goes again at once: the open returns, the read sees an empty
// pipe, and the test fails instead of hanging. A reader that opens without waiting (to look at
// what the path is) is left alone, however long the rest of its read takes: the watchdog waits
// on what the reader does, never on a clock.
//
//   QVERIFY(FifoTrap::make(path));
//   QVERIFY(FifoTrap::returnsOnItsOwn(path, [&] { result = readSomething(path); }));

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace FifoTrap {

inline bool make(const QString &path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }

// Whether a thread of this process other than `self` is asleep in an open that waits: the
// kernel shows the system call a sleeping thread is in, with its arguments.
inline bool someoneWaitsInOpen(pid_t self) {
    const QStringList tasks = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &task : tasks) {
        if (task.toInt() == self)
            continue;
        QFile file(QStringLiteral("/proc/self/task/%1/syscall").arg(task));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> fields = file.readAll().simplified().split(' ');  // "running" when it runs
        bool number = false;
        const long call = fields.value(0).toLong(&number);
        if (!number)
            continue;
        int flagsAt = 0;
        if (call == SYS_openat)
            flagsAt = 3;
#ifdef SYS_open
        else if (call == SYS_open)
            flagsAt = 2;
#endif
        if (!flagsAt)
            continue;
        const qulonglong flags = fields.value(flagsAt).toULongLong(nullptr, 16);
        if ((flags & O_ACCMODE) != O_WRONLY && !(flags & O_NONBLOCK))
            return true;
    }
    return false;
}

// Runs `read` here, on the calling thread (it may use windows). True when it came back by
// itself; false when the watchdog found it waiting in an open of the pipe and let it go. A path
// that is no pipe (some tests pass their whole table through here) is just read. `looks`, when
// given, counts the watchdog's looks, for a test of the trap itself.
inline bool returnsOnItsOwn(const QString &path, const std::function<void()> &read, std::atomic<int> *looks = nullptr) {
    const QByteArray name = QFile::encodeName(path);
    struct stat fifo;
    if (::stat(name.constData(), &fifo) != 0 || !S_ISFIFO(fifo.st_mode)) {
        read();
        return true;
    }
    std::atomic<bool> done{false};
    std::atomic<bool> released{false};
    std::thread watchdog([&] {
        const pid_t self = pid_t(::syscall(SYS_gettid));
        while (!done) {
            if (someoneWaitsInOpen(self)) {
                // Opens only while a reader has the pipe open or is waiting in its open.
                const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    released = true;
                    ::close(fd);
                }
            }
            if (looks)
                ++*looks;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    read();
    done = true;
    watchdog.join();
    return !released;
}

}  // namespace FifoTrap
