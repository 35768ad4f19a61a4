#pragma once
// A named pipe where a reader expects a file. Opening a pipe for reading waits until a writer
// comes, so a reader that opens it as a file would hang the test for good. `returnsOnItsOwn`
// runs the read beside a watchdog that comes along as that writer whenever a reader has the
// pipe open or waits in its open, and looks at how the reader opened it: a descriptor without
// O_NONBLOCK is the kind that waits, and the watchdog then goes again, so the read sees an
// empty pipe and the test fails instead of hanging. A reader that opens without waiting (to
// look at what the path is) is left alone, however long the rest of its read takes.
//
//   QVERIFY(FifoTrap::make(path));
//   QVERIFY(FifoTrap::returnsOnItsOwn(path, [&] { result = readSomething(path); }));

#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FifoTrap {

inline bool make(const QString &path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }

// Whether a descriptor of this process other than `own` has the pipe open for reading the
// waiting way (without O_NONBLOCK).
inline bool waitingReader(dev_t device, ino_t inode, int own) {
    DIR *fds = ::opendir("/proc/self/fd");
    if (!fds)
        return false;
    bool found = false;
    while (const dirent *entry = ::readdir(fds)) {
        char *end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end || fd == own || fd == ::dirfd(fds))
            continue;
        char path[64];
        std::snprintf(path, sizeof path, "/proc/self/fd/%ld", fd);
        struct stat st;
        if (::stat(path, &st) != 0 || st.st_dev != device || st.st_ino != inode)
            continue;
        const int flags = ::fcntl(int(fd), F_GETFL);
        if (flags != -1 && (flags & O_ACCMODE) != O_WRONLY && !(flags & O_NONBLOCK)) {
            found = true;
            break;
        }
    }
    ::closedir(fds);
    return found;
}

// Runs `read` here, on the calling thread (it may use windows). True when it came back by
// itself; false when the watchdog found it opening the pipe the waiting way and let it go. A
// path that is no pipe (some tests pass their whole table through here) is just read.
inline bool returnsOnItsOwn(const QString &path, const std::function<void()> &read) {
    const QByteArray name = QFile::encodeName(path);
    struct stat fifo;
    if (::stat(name.constData(), &fifo) != 0 || !S_ISFIFO(fifo.st_mode)) {
        read();  // no pipe there, so nothing to wait on
        return true;
    }
    std::atomic<bool> done{false};
    std::atomic<bool> released{false};
    std::thread watchdog([&] {
        const auto pause = std::chrono::milliseconds(1);
        while (!done) {
            // Opens only while a reader has the pipe open or is waiting in its open.
            const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0) {
                std::this_thread::sleep_for(pause);
                continue;
            }
            // With a writer there, a reader that waited in its open now has its descriptor
            // and waits for bytes or the end, so it stays to be found however late it runs;
            // the writer stays until then, or until the read is over.
            bool found = false;
            while (!done && !(found = waitingReader(fifo.st_dev, fifo.st_ino, fd)))
                std::this_thread::sleep_for(pause);
            if (found)
                released = true;
            ::close(fd);
        }
    });
    read();
    done = true;
    watchdog.join();
    return !released;
}

}  // namespace FifoTrap
