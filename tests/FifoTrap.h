#pragma once
// A named pipe where a reader expects a file. Opening a pipe for reading waits until a writer
// comes, so a reader that opens it as a file would hang the test for good. `returnsOnItsOwn`
// runs the read with a watchdog that, after a short wait, comes along as that writer and goes
// again at once: a blocked open then returns, the read sees an empty pipe, and the test fails
// instead of hanging.
//
//   QVERIFY(FifoTrap::make(path));
//   QVERIFY(FifoTrap::returnsOnItsOwn(path, [&] { result = readSomething(path); }));

#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FifoTrap {

inline bool make(const QString &path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }

// Runs `read` here, on the calling thread (it may use windows). True when it came back by
// itself; false when the watchdog had to open the pipe to let it go.
inline bool returnsOnItsOwn(const QString &path, const std::function<void()> &read, int waitMs = 3000) {
    std::atomic<bool> done{false};
    std::atomic<bool> released{false};
    std::thread watchdog([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        while (!done && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const QByteArray name = QFile::encodeName(path);
        while (!done) {
            // Opens only while a reader has the pipe open or is waiting in its open.
            const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                released = true;
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    read();
    done = true;
    watchdog.join();
    return !released;
}

}  // namespace FifoTrap
