// The core's own file handling: reading files that may not be files (RegularFile), and saving a
// file whole (SafeSave) so that a failed save leaves the old file, and a done one leaves it as
// it was in every way but its bytes.

#include "platform/RegularFile.h"
#include "platform/SafeSave.h"

#include "FifoTrap.h"
#include "FileSizeLimit.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

class TestFiles : public QObject {
    Q_OBJECT
private slots:
    void regularFileReading_data();
    void regularFileReading();
    void regularFileNeverWaitsOnAPipe();
    void safeSaveWhenTheDiskFills_data();
    void safeSaveWhenTheDiskFills();
    void safeSaveThroughLinks_data();
    void safeSaveThroughLinks();
    void safeSaveKeepsOwnerGroupAndMode_data();
    void safeSaveKeepsOwnerGroupAndMode();
    void safeSaveAsAnotherUser_data();
    void safeSaveAsAnotherUser();
    void safeSaveReplacesOnlyFiles_data();
    void safeSaveReplacesOnlyFiles();
    void safeSaveUnderASizeLimitFromTheProgramsStart();
    void safeSaveNeverFollowsALinkPlantedMeanwhile_data();
    void safeSaveNeverFollowsALinkPlantedMeanwhile();
};

namespace {

QByteArray encoded(const QString &path) { return QFile::encodeName(path); }

struct stat statOf(const QString &path) {
    struct stat st {};
    if (::lstat(encoded(path).constData(), &st) != 0)
        st.st_mode = 0;
    return st;
}

QStringList entries(const QString &folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

void writeFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

}  // namespace

Q_DECLARE_METATYPE(RegularFile::Status)

void TestFiles::regularFileReading_data() {
    using S = RegularFile::Status;
    QTest::addColumn<QString>("what");  // what stands under the name (made in the test)
    QTest::addColumn<qint64>("maxBytes");
    QTest::addColumn<RegularFile::Status>("status");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("file") << "file" << qint64(100) << S::Opened << QByteArray("0123456789");
    QTest::newRow("exactly the limit") << "file" << qint64(10) << S::Opened << QByteArray("0123456789");
    QTest::newRow("a byte over the limit") << "file" << qint64(9) << S::TooLarge << QByteArray();
    QTest::newRow("empty file") << "empty" << qint64(0) << S::Opened << QByteArray();
    QTest::newRow("link to a file") << "link" << qint64(100) << S::Opened << QByteArray("0123456789");
    QTest::newRow("nothing") << "missing" << qint64(100) << S::Missing << QByteArray();
    QTest::newRow("link to nothing") << "dangling" << qint64(100) << S::Missing << QByteArray();
    QTest::newRow("below a file") << "below a file" << qint64(100) << S::Missing << QByteArray();
    QTest::newRow("no name") << "" << qint64(100) << S::Missing << QByteArray();
    QTest::newRow("folder") << "folder" << qint64(100) << S::NotRegular << QByteArray();
    QTest::newRow("pipe") << "pipe" << qint64(100) << S::NotRegular << QByteArray();
    QTest::newRow("/dev/null") << "/dev/null" << qint64(100) << S::NotRegular << QByteArray();
    QTest::newRow("/dev/zero, endless") << "/dev/zero" << qint64(100) << S::NotRegular << QByteArray();
    // A system file that claims no size but has content: the limit holds all the same.
    QTest::newRow("claims nothing, holds more") << "/proc/self/status" << qint64(10) << S::TooLarge << QByteArray();
}

void TestFiles::regularFileReading() {
    QFETCH(QString, what);
    QFETCH(qint64, maxBytes);
    QFETCH(RegularFile::Status, status);
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString file = dir.filePath("file");
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("0123456789");
    }
    QString path;
    if (what.startsWith('/')) {
        if (!QFileInfo::exists(what))
            QSKIP("not on this system");
        path = what;
    } else if (what == "file") {
        path = file;
    } else if (what == "empty") {
        path = dir.filePath("empty");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    } else if (what == "link") {
        path = dir.filePath("link");
        QVERIFY(QFile::link(file, path));
    } else if (what == "missing") {
        path = dir.filePath("missing");
    } else if (what == "dangling") {
        path = dir.filePath("dangling");
        QVERIFY(QFile::link(dir.filePath("missing"), path));
    } else if (what == "below a file") {
        path = file + "/inside";
    } else if (what == "folder") {
        path = dir.filePath("folder");
        QVERIFY(QDir().mkpath(path));
    } else if (what == "pipe") {
        path = dir.filePath("pipe");
        QVERIFY(FifoTrap::make(path));
    }

    QByteArray got("stale");
    QCOMPARE(RegularFile::readAll(path, maxBytes, got), status);
    QCOMPARE(got, bytes);

    QFile opened;
    const RegularFile::Status openStatus = RegularFile::open(path, opened);
    QCOMPARE(openStatus, status == RegularFile::Status::TooLarge ? RegularFile::Status::Opened : status);
    QCOMPARE(opened.isOpen(), openStatus == RegularFile::Status::Opened);
    if (opened.isOpen() && what != "/proc/self/status")
        QCOMPARE(opened.readAll(), QByteArray("0123456789").left(int(QFileInfo(path).size())));
}

// Opening a pipe for reading waits for a writer; neither the open nor the whole read may.
void TestFiles::regularFileNeverWaitsOnAPipe() {
    QTemporaryDir dir;
    const QString pipe = dir.filePath("pipe");
    QVERIFY(FifoTrap::make(pipe));
    RegularFile::Status read = RegularFile::Status::Opened;
    RegularFile::Status opened = RegularFile::Status::Opened;
    QVERIFY(FifoTrap::returnsOnItsOwn(pipe, [&] {
        QByteArray bytes;
        read = RegularFile::readAll(pipe, 100, bytes);
        QFile file;
        opened = RegularFile::open(pipe, file);
    }));
    QCOMPARE(read, RegularFile::Status::NotRegular);
    QCOMPARE(opened, RegularFile::Status::NotRegular);

    // The trap itself: a plain open waits, and the watchdog is what lets it go; an open that
    // does not wait is left alone however long the reader keeps the pipe.
    QVERIFY(!FifoTrap::returnsOnItsOwn(pipe, [&] {
        QFile file(pipe);
        if (file.open(QIODevice::ReadOnly))
            file.readAll();
    }));
    std::atomic<int> looks{0};
    QVERIFY(FifoTrap::returnsOnItsOwn(
        pipe,
        [&] {
            const int fd = ::open(QFile::encodeName(pipe).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            QVERIFY(fd >= 0);
            // Kept while the watchdog looks twice, so one look began with the pipe open.
            for (const int seen = looks; looks < seen + 2;)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ::close(fd);
        },
        &looks));
}

static QByteArray fileBytes(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// A save replaces the file whole or not at all. A file system that takes only part of the
// bytes (full, over a quota or a size limit) leaves the old file as it was, no temporary file
// behind, and says why. The size limit plays the full disk: a small save that fits Qt's write
// buffer was once reported saved over an emptied file.
void TestFiles::safeSaveWhenTheDiskFills_data() {
    QTest::addColumn<int>("room");  // bytes a file may hold
    QTest::addColumn<int>("size");  // bytes saved
    QTest::addColumn<bool>("saved");
    QTest::newRow("room for nothing") << 0 << 87 << false;
    QTest::newRow("room for part of a small file") << 10 << 87 << false;
    QTest::newRow("room for all but the last byte") << 86 << 87 << false;
    QTest::newRow("room for part of the preferences") << 100 << 4418 << false;
    QTest::newRow("room for part of a file larger than any buffer") << 4096 << 1000000 << false;
    QTest::newRow("room for the whole file") << 87 << 87 << true;
    QTest::newRow("room enough, nothing to save") << 0 << 0 << true;
}

void TestFiles::safeSaveWhenTheDiskFills() {
    QFETCH(int, room);
    QFETCH(int, size);
    QFETCH(bool, saved);
    QTemporaryDir dir;
    const QString file = dir.filePath("kept.set");
    const QByteArray old("the design as it was stored");
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(old), old.size());
    }
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char('a' + i % 26);

    bool result = !saved;
    bool limited = false;
    QString error;
    {
        FileSizeLimit full{rlim_t(room)};
        limited = full.isSet();
        if (limited)
            result = SafeSave::write(file, bytes, &error);
    }
    QVERIFY(limited);
    QCOMPARE(result, saved);
    QCOMPARE(fileBytes(file), saved ? bytes : old);
    QCOMPARE(error, saved ? QString() : QString::fromLocal8Bit(std::strerror(EFBIG)));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{"kept.set"});
}

// A link under the name is saved through to the file it leads to and stays a link. A link that
// leads to no file is refused with the reason and nothing is created where it points: in a
// shared folder someone else may have planted it, aiming at a name in the saver's home.
void TestFiles::safeSaveThroughLinks_data() {
    QTest::addColumn<QString>("what");  // what stands under the name (made in the test)
    QTest::addColumn<bool>("saved");
    QTest::newRow("a new name") << "new" << true;
    QTest::newRow("link to a file") << "link" << true;
    QTest::newRow("relative link to a file") << "relative link" << true;
    QTest::newRow("link to a link to a file") << "chain" << true;
    QTest::newRow("link to nothing") << "dangling" << false;
    QTest::newRow("relative link to nothing") << "relative dangling" << false;
    QTest::newRow("link to a link to nothing") << "dangling chain" << false;
    QTest::newRow("link to itself") << "loop" << false;
}

void TestFiles::safeSaveThroughLinks() {
    QFETCH(QString, what);
    QFETCH(bool, saved);
    QTemporaryDir shared;
    QTemporaryDir home;
    const QString name = shared.filePath("labels.set");
    const QString target = home.filePath("theirs.set");
    const QString hop = shared.filePath("hop");
    const bool relative = what.startsWith("relative");
    // The file the save writes, or would write.
    const QString written = what == "new" || what == "loop" ? name
                            : relative                      ? shared.filePath("sub/theirs.set")
                                                            : target;
    QVERIFY(QDir().mkpath(shared.filePath("sub")));
    if (what != "new" && what != "loop" && !what.contains("dangling")) {
        QFile f(written);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    auto symlink = [](const char *to, const QString &at) {
        return ::symlink(to, QFile::encodeName(at).constData()) == 0;
    };
    if (what == "link" || what == "dangling") {
        QVERIFY(QFile::link(target, name));
    } else if (relative) {
        QVERIFY(symlink("sub/theirs.set", name));
    } else if (what == "chain" || what == "dangling chain") {
        QVERIFY(QFile::link(target, hop));
        QVERIFY(QFile::link(hop, name));
    } else if (what == "loop") {
        QVERIFY(symlink("labels.set", name));
    }

    QString error;
    QCOMPARE(SafeSave::write(name, "new design", &error), saved);
    QCOMPARE(SafeSave::target(name).isEmpty(), !saved);
    if (saved) {
        QCOMPARE(error, QString());
        QCOMPARE(fileBytes(written), QByteArray("new design"));
        QCOMPARE(QFileInfo(name).isSymLink(), what != "new");
        QCOMPARE(SafeSave::target(name), written);
    } else {
        QVERIFY2(error.contains("link"), qPrintable(error));
        QVERIFY(!QFileInfo::exists(written));
        QVERIFY(QFileInfo(name).isSymLink());
        QCOMPARE(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
        if (what != "loop")
            QVERIFY2(error.contains(QDir::toNativeSeparators(written)), qPrintable(error));
    }
}

// A save gives the new file what the old one had: its owner, its group and its exact mode,
// special bits included. Qt's own saving mixed the saver's rights into the mode and gave the
// file the saver's group: a read-only design saved by root came back writable, and a group
// lost read access to a design its member saved. Owners and groups other than one's own take
// root to set up.
void TestFiles::safeSaveKeepsOwnerGroupAndMode_data() {
    QTest::addColumn<int>("mode");     // -1: no old file (a new one, under umask 027)
    QTest::addColumn<bool>("others");  // owned by another user and group than the saver's
    QTest::newRow("new file: 0666 less the umask") << -1 << false;
    QTest::newRow("0644") << 0644 << false;
    QTest::newRow("0640") << 0640 << false;
    QTest::newRow("read-only 0444") << 0444 << false;
    QTest::newRow("0400") << 0400 << false;
    QTest::newRow("0000") << 0000 << false;
    QTest::newRow("setgid 2664") << 02664 << false;
    QTest::newRow("setuid 4755") << 04755 << false;
    QTest::newRow("sticky 1644") << 01644 << false;
    QTest::newRow("another's 0640") << 0640 << true;
    QTest::newRow("another's read-only 0444") << 0444 << true;
    QTest::newRow("another's setgid 2664") << 02664 << true;
    QTest::newRow("another's setuid 4755") << 04755 << true;
}

void TestFiles::safeSaveKeepsOwnerGroupAndMode() {
    QFETCH(int, mode);
    QFETCH(bool, others);
    if (others && ::geteuid() != 0)
        QSKIP("giving a file another owner and group takes root");
    QTemporaryDir dir;
    const QString file = dir.filePath("kept.set");
    const uid_t owner = others ? 4321 : ::geteuid();
    const gid_t group = others ? 5432 : ::getegid();
    if (mode >= 0) {
        writeFile(file, "the design as it was stored");
        QCOMPARE(::chown(encoded(file).constData(), owner, group), 0);
        QCOMPARE(::chmod(encoded(file).constData(), mode_t(mode)), 0);
    }

    const mode_t oldMask = ::umask(027);
    QString error;
    const bool saved = SafeSave::write(file, "new design", &error);
    ::umask(oldMask);
    QVERIFY2(saved, qPrintable(error));
    const struct stat st = statOf(file);
    QVERIFY(S_ISREG(st.st_mode));
    QCOMPARE(st.st_size, off_t(10));
    QCOMPARE(QString::number(st.st_mode & 07777, 8), QString::number(mode >= 0 ? mode : 0640, 8));
    QCOMPARE(st.st_uid, owner);
    QCOMPARE(st.st_gid, group);
    QCOMPARE(entries(dir.path()), QStringList{"kept.set"});
}

// Saved by an ordinary user, who may not give a file away: the group stays where the saver
// belongs to it (so the group keeps its access), otherwise the file takes the saver's group;
// the mode stays either way. The save runs in a process of its own that becomes the user.
void TestFiles::safeSaveAsAnotherUser_data() {
    QTest::addColumn<bool>("ownFile");  // the saver owns the old file
    QTest::addColumn<bool>("inGroup");  // the saver belongs to the old file's group
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("savedMode");
    QTest::newRow("own file, a group of the saver's") << true << true << 0640 << 0640;
    QTest::newRow("own file, setgid, a group of the saver's") << true << true << 02664 << 02664;
    QTest::newRow("another's file, a group of the saver's") << false << true << 0664 << 0664;
    QTest::newRow("own file, a group the saver is not in") << true << false << 0640 << 0640;
    // A special bit goes with the owner or group it belonged to: set-user to the saver, or
    // set-group to the saver's group, would give the file rights nobody gave it.
    QTest::newRow("another's setuid file") << false << true << 04755 << 0755;
    QTest::newRow("own setgid file, a group the saver is not in") << true << false << 02664 << 0664;
}

void TestFiles::safeSaveAsAnotherUser() {
    QFETCH(bool, ownFile);
    QFETCH(bool, inGroup);
    QFETCH(int, mode);
    QFETCH(int, savedMode);
    if (::geteuid() != 0)
        QSKIP("becoming another user takes root");
    const uid_t saver = 4711;
    const gid_t saversGroup = 4712;
    const gid_t shared = 4713;
    QTemporaryDir dir;
    QCOMPARE(::chmod(encoded(dir.path()).constData(), 0777), 0);
    const QString file = dir.filePath("kept.set");
    writeFile(file, "the design as it was stored");
    QCOMPARE(::chown(encoded(file).constData(), ownFile ? saver : 4321, inGroup ? shared : 5432), 0);
    QCOMPARE(::chmod(encoded(file).constData(), mode_t(mode)), 0);

    QProcess saving;
    saving.start(QStringLiteral(FILESAVER),
                 {"--as", QStringLiteral("%1:%2:%2,%3").arg(saver).arg(saversGroup).arg(shared), file, "10"});
    QVERIFY(saving.waitForFinished(-1));
    if (saving.exitCode() == 3)
        QSKIP(qPrintable("this system would not let the test become another user: " +
                         QString::fromLocal8Bit(saving.readAllStandardError())));
    QCOMPARE(saving.exitStatus(), QProcess::NormalExit);
    QVERIFY2(saving.exitCode() == 0, saving.readAllStandardOutput().constData());
    const struct stat st = statOf(file);
    QCOMPARE(st.st_size, off_t(10));
    QCOMPARE(st.st_uid, saver);
    QCOMPARE(st.st_gid, inGroup ? shared : saversGroup);
    QCOMPARE(QString::number(st.st_mode & 07777, 8), QString::number(savedMode, 8));
    QCOMPARE(entries(dir.path()), QStringList{"kept.set"});
}

// Only a regular file is replaced. A named pipe, a device node (directly or by a link: a
// settings file linked to /dev/null), a socket or a folder under the name is refused with what
// it is, and stays as it was.
void TestFiles::safeSaveReplacesOnlyFiles_data() {
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("why");
    QTest::newRow("named pipe") << "pipe"
                                << "it is a named pipe";
    QTest::newRow("link to a named pipe") << "link to pipe"
                                          << "it is a named pipe";
    QTest::newRow("device node") << "device"
                                 << "it is a device";
    QTest::newRow("link to a device node") << "link to device"
                                           << "it is a device";
    QTest::newRow("socket") << "socket"
                            << "it is a socket";
    QTest::newRow("folder") << "folder"
                            << "it is a folder";
}

void TestFiles::safeSaveReplacesOnlyFiles() {
    QFETCH(QString, what);
    QFETCH(QString, why);
    QTemporaryDir dir;
    const QString made = dir.filePath(what.startsWith("link to ") ? what.mid(8) : what);
    const QString name = what.startsWith("link to ") ? dir.filePath("QuilletPrefs") : made;
    if (what.endsWith("pipe")) {
        QVERIFY(FifoTrap::make(made));
    } else if (what.endsWith("device")) {
        // A node of its own, never the system's /dev/null: a save that wrongly replaced it
        // would take /dev/null away from the whole machine.
        if (::mknod(encoded(made).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
            QSKIP(qPrintable("no device node can be made here: " + QString::fromLocal8Bit(std::strerror(errno))));
    } else if (what == "socket") {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = encoded(made);
        QVERIFY(size_t(path.size()) < sizeof(address.sun_path));
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
        ::close(fd);
    } else if (what == "folder") {
        QVERIFY(QDir().mkpath(made));
    }
    if (name != made)
        QVERIFY(QFile::link(made, name));
    const QStringList before = entries(dir.path());
    const struct stat old = statOf(made);

    QString error;
    QVERIFY(!SafeSave::write(name, QByteArray(4418, '\0'), &error));
    QCOMPARE(error, why);
    const struct stat now = statOf(made);
    QCOMPARE(now.st_mode, old.st_mode);
    QCOMPARE(now.st_ino, old.st_ino);
    QCOMPARE(now.st_rdev, old.st_rdev);
    QCOMPARE(QFileInfo(name).isSymLink(), name != made);
    QCOMPARE(entries(dir.path()), before);
}

// A file size limit (shared and batch machines set one) ends a process that writes past it,
// unless the process ignores the signal, as the program does from its start. The save is then
// an error like a full disk: the old file as it was, nothing left behind, the reason told.
void TestFiles::safeSaveUnderASizeLimitFromTheProgramsStart() {
    QTemporaryDir dir;
    const QString file = dir.filePath("QuilletPrefs");
    writeFile(file, "the settings as they were");
    QProcess saving;
    saving.setChildProcessModifier([] {
        // What a shell's `ulimit -f` leaves: the signal as the system has it, and a limit.
        ::signal(SIGXFSZ, SIG_DFL);
        rlimit limit{};
        if (::getrlimit(RLIMIT_FSIZE, &limit) == 0) {
            limit.rlim_cur = 100;
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
    });
    saving.start(QStringLiteral(FILESAVER), {file, "4418"});
    QVERIFY(saving.waitForFinished(-1));
    QCOMPARE(saving.exitStatus(), QProcess::NormalExit);
    QCOMPARE(saving.exitCode(), 1);
    QCOMPARE(saving.readAllStandardOutput().trimmed(), QByteArray(std::strerror(EFBIG)));
    QFile kept(file);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("the settings as they were"));
    QCOMPARE(entries(dir.path()), QStringList{"QuilletPrefs"});
}

// The name is resolved once. A link someone puts under it after that (in a shared folder, while
// the save is on its way) is replaced by the new file like any other name: nothing outside the
// folder is created or written, whether the link leads to a file or to nothing.
void TestFiles::safeSaveNeverFollowsALinkPlantedMeanwhile_data() {
    QTest::addColumn<bool>("leadsToAFile");
    QTest::newRow("planted link to nothing") << false;
    QTest::newRow("planted link to a file") << true;
}

void TestFiles::safeSaveNeverFollowsALinkPlantedMeanwhile() {
    QFETCH(bool, leadsToAFile);
    QTemporaryDir shared;
    QTemporaryDir home;
    const QString name = shared.filePath("labels.set");
    const QString theirs = home.filePath("theirs.set");
    writeFile(name, "the design as it was stored");
    if (leadsToAFile)
        writeFile(theirs, "someone else's file");
    SafeSave::setAfterResolvingForTest([&](const QString &resolved) {
        QCOMPARE(resolved, name);
        QVERIFY(QFile::remove(name));
        QVERIFY(QFile::link(theirs, name));
    });
    QString error;
    const bool saved = SafeSave::write(name, "new design", &error);
    SafeSave::setAfterResolvingForTest(nullptr);
    QVERIFY2(saved, qPrintable(error));
    QVERIFY(!QFileInfo(name).isSymLink());
    QFile written(name);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), QByteArray("new design"));
    QCOMPARE(entries(shared.path()), QStringList{"labels.set"});
    QCOMPARE(entries(home.path()), leadsToAFile ? QStringList{"theirs.set"} : QStringList());
    if (leadsToAFile) {
        QFile untouched(theirs);
        QVERIFY(untouched.open(QIODevice::ReadOnly));
        QCOMPARE(untouched.readAll(), QByteArray("someone else's file"));
    }
}

QTEST_GUILESS_MAIN(TestFiles)
#include "tst_files.moc"
