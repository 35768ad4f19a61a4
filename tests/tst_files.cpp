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

#include <acl/libacl.h>
#include <fcntl.h>
#include <sys/acl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/xattr.h>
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
    void safeSaveKeepsAccessListAndAttributes_data();
    void safeSaveKeepsAccessListAndAttributes();
    void safeSaveKilledWhileWritingLeavesNothing();
    void safeSaveReplacesOnlyFiles_data();
    void safeSaveReplacesOnlyFiles();
    void safeSaveUnderASizeLimitFromTheProgramsStart();
    void theProgramTakesSizeLimitsAsErrorsFromItsStart();
    void safeSaveNeverFollowsALinkPlantedMeanwhile_data();
    void safeSaveNeverFollowsALinkPlantedMeanwhile();
    void safeSaveStaysInTheFolderItOpened();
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

// A file's access ACL in the short text form ("u::rw-,u:4711:r--,g::---,m::r--,o::---"), its
// entries in the system's order; empty when it cannot be read.
QString accessList(const QString &path) {
    acl_t acl = acl_get_file(encoded(path).constData(), ACL_TYPE_ACCESS);
    if (!acl)
        return QString();
    char *text = acl_to_any_text(acl, nullptr, ',', TEXT_ABBREVIATE | TEXT_NUMERIC_IDS);
    const QString list = QString::fromLatin1(text);
    acl_free(text);
    acl_free(acl);
    return list;
}

bool setAccessList(const QString &path, const char *text) {
    acl_t acl = acl_from_text(text);
    const bool set = acl && acl_set_file(encoded(path).constData(), ACL_TYPE_ACCESS, acl) == 0;
    acl_free(acl);
    return set;
}

// An extended attribute's value; "<none>" when the file has no such attribute.
QByteArray attribute(const QString &path, const char *name) {
    char value[256];
    const ssize_t size = ::lgetxattr(encoded(path).constData(), name, value, sizeof value);
    return size < 0 ? QByteArray("<none>") : QByteArray(value, int(size));
}

bool setAttribute(const QString &path, const char *name, const QByteArray &value) {
    return ::lsetxattr(encoded(path).constData(), name, value.constData(), size_t(value.size()), 0) == 0;
}

// Runs tests/support/filesaver as the ordinary user `who` ("UID:GID:GROUP,..."), saving `size`
// bytes to `file`. False when the system would not let the test become that user; the test
// should then skip with `*why`.
bool saveAs(const QString &who, const QString &file, int size, QProcess &saving, QString *why) {
    saving.start(QStringLiteral(FILESAVER), {"--as", who, file, QString::number(size)});
    if (!saving.waitForFinished(-1))
        return false;
    if (saving.exitCode() == 3) {
        *why = "this system would not let the test become another user: " +
               QString::fromLocal8Bit(saving.readAllStandardError());
        return false;
    }
    return true;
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
// root to set up. A file nobody may write is saved by root alone, as the system lets root write
// it; an ordinary user is told "you may not change it".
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
    const QByteArray old("the design as it was stored");
    if (mode >= 0) {
        writeFile(file, old);
        QCOMPARE(::chown(encoded(file).constData(), owner, group), 0);
        QCOMPARE(::chmod(encoded(file).constData(), mode_t(mode)), 0);
    }
    const bool mayWrite = mode < 0 || ::geteuid() == 0 || (mode & 0200);

    const mode_t oldMask = ::umask(027);
    QString error;
    const bool saved = SafeSave::write(file, "new design", &error);
    ::umask(oldMask);
    QCOMPARE(saved, mayWrite);
    QCOMPARE(error, mayWrite ? QString() : QStringLiteral("you may not change it"));
    const struct stat st = statOf(file);
    QVERIFY(S_ISREG(st.st_mode));
    QCOMPARE(fileBytes(file), mayWrite ? QByteArray("new design") : old);
    QCOMPARE(QString::number(st.st_mode & 07777, 8), QString::number(mode >= 0 ? mode : 0640, 8));
    QCOMPARE(st.st_uid, owner);
    QCOMPARE(st.st_gid, group);
    QCOMPARE(entries(dir.path()), QStringList{"kept.set"});
}

// Saved by an ordinary user, who may not give a file away. A file the saver may not write is
// refused and left as it was, whatever the folder allows: in a shared folder every member may
// make and remove names, and a save that only asked the folder took over the others' designs
// (the owner could then no longer change her own). Where the save goes ahead the group stays
// where the saver belongs to it (so the group keeps its access); a group that cannot be kept (the
// saver's own, or a set-group folder's, takes its place) gets no more than the others had, so
// nobody reads through the save what they could not read before. The mode stays otherwise. The
// save runs in a process of its own that becomes the user.
void TestFiles::safeSaveAsAnotherUser_data() {
    QTest::addColumn<bool>("ownFile");    // the saver owns the old file (else user 4321 does)
    QTest::addColumn<int>("group");       // the old file's group
    QTest::addColumn<QString>("groups");  // the saver's supplementary groups
    QTest::addColumn<int>("folderMode");  // the folder's mode; its group is always "shared"
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("savedMode");  // -1: refused
    QTest::addColumn<int>("savedGroup");
    const int saversOwn = 4712, shared = 4713, foreign = 5432;
    const QString member = "4712,4713", outsider = "4712";
    QTest::newRow("own file, a group of the saver's") << true << shared << member << 0777 << 0640 << 0640 << shared;
    QTest::newRow("own file, setgid, a group of the saver's")
        << true << shared << member << 0777 << 02664 << 02664 << shared;
    QTest::newRow("another's group-writable file, a group of the saver's")
        << false << shared << member << 0777 << 0664 << 0664 << shared;
    QTest::newRow("own file, a group the saver is not in")
        << true << foreign << member << 0777 << 0640 << 0600 << saversOwn;
    QTest::newRow("own file, a group the saver is not in, others may read")
        << true << foreign << member << 0777 << 0644 << 0644 << saversOwn;
    QTest::newRow("own file, a group the saver is not in, set-group folder")
        << true << foreign << member << 02777 << 0640 << 0600 << shared;
    // A special bit goes with the owner or group it belonged to: set-user to the saver, or
    // set-group to the saver's group, would give the file rights nobody gave it.
    QTest::newRow("another's group-writable setuid file")
        << false << shared << member << 0777 << 04775 << 0775 << shared;
    QTest::newRow("own setgid file, a group the saver is not in")
        << true << foreign << member << 0777 << 02664 << 0644 << saversOwn;
    QTest::newRow("own read-only file") << true << shared << member << 0777 << 0444 << -1 << shared;
    for (const int mode : {0644, 0640, 0600, 0444})
        QTest::addRow("another's %o file in a shared folder", mode)
            << false << shared << member << 02775 << mode << -1 << shared;
    QTest::newRow("another's 600 file in a folder open to all, saved by an outsider")
        << false << foreign << outsider << 0777 << 0600 << -1 << foreign;
}

void TestFiles::safeSaveAsAnotherUser() {
    QFETCH(bool, ownFile);
    QFETCH(int, group);
    QFETCH(QString, groups);
    QFETCH(int, folderMode);
    QFETCH(int, mode);
    QFETCH(int, savedMode);
    QFETCH(int, savedGroup);
    if (::geteuid() != 0)
        QSKIP("becoming another user takes root");
    const uid_t saver = 4711;
    const uid_t owner = ownFile ? saver : 4321;
    QTemporaryDir dir;
    QCOMPARE(::chmod(encoded(dir.path()).constData(), 0755), 0);
    const QString folder = dir.filePath("shared");
    QVERIFY(QDir().mkdir(folder));
    QCOMPARE(::chown(encoded(folder).constData(), 0, 4713), 0);
    QCOMPARE(::chmod(encoded(folder).constData(), mode_t(folderMode)), 0);
    const QString file = folder + "/kept.set";
    const QByteArray old("the design as it was stored");
    writeFile(file, old);
    QCOMPARE(::chown(encoded(file).constData(), owner, gid_t(group)), 0);
    QCOMPARE(::chmod(encoded(file).constData(), mode_t(mode)), 0);

    QProcess saving;
    QString why;
    if (!saveAs(QStringLiteral("%1:4712:%2").arg(saver).arg(groups), file, 10, saving, &why))
        QSKIP(qPrintable(why));
    QCOMPARE(saving.exitStatus(), QProcess::NormalExit);
    const bool refused = savedMode < 0;
    QCOMPARE(saving.exitCode(), refused ? 1 : 0);
    QCOMPARE(saving.readAllStandardOutput().trimmed(), refused ? QByteArray("you may not change it") : QByteArray());
    const struct stat st = statOf(file);
    QCOMPARE(fileBytes(file), refused ? old : QByteArray(10, 'x'));
    QCOMPARE(st.st_uid, refused ? owner : saver);
    QCOMPARE(st.st_gid, gid_t(savedGroup));
    QCOMPARE(QString::number(st.st_mode & 07777, 8), QString::number(refused ? mode : savedMode, 8));
    QCOMPARE(entries(folder), QStringList{"kept.set"});
}

// What a file carries beyond its mode stays with it: an ACL entry (a colleague allowed to read
// one design) and an extended attribute. On a file with an ACL the mode's group bits are the
// ACL's mask: copying them as the group's own bits onto a file without the ACL gave the whole
// group what only the colleague had. Attributes an ordinary user may not set (the system's
// security ones) are left out and the save goes ahead; a group that cannot be kept gets no more
// than the others in the ACL too.
void TestFiles::safeSaveKeepsAccessListAndAttributes_data() {
    QTest::addColumn<QString>("saver");  // "self": this process; else a user (UID:GID:GROUPS)
    QTest::addColumn<int>("group");      // the file's group; -1: the saver's own
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("savedList");
    QTest::newRow("a colleague may read") << "self" << -1 << "u::rw-,u:4711:r--,g::---,m::r--,o::---"
                                          << "u::rw-,u:4711:r--,g::---,m::r--,o::---";
    QTest::newRow("a colleague may write") << "self" << -1 << "u::rw-,u:4711:rw-,g::r--,m::rw-,o::---"
                                           << "u::rw-,u:4711:rw-,g::r--,m::rw-,o::---";
    QTest::newRow("saved by an ordinary user")
        << "4711:4712:4712,4713" << 4713 << "u::rw-,u:4321:r--,g::r--,m::r--,o::---"
        << "u::rw-,u:4321:r--,g::r--,m::r--,o::---";
    QTest::newRow("saved by an ordinary user, a group the saver is not in")
        << "4711:4712:4712" << 5432 << "u::rw-,u:4321:r--,g::r--,m::r--,o::---"
        << "u::rw-,u:4321:r--,g::---,m::r--,o::---";
}

void TestFiles::safeSaveKeepsAccessListAndAttributes() {
    QFETCH(QString, saver);
    QFETCH(int, group);
    QFETCH(QString, list);
    QFETCH(QString, savedList);
    const bool self = saver == "self";
    if (!self && ::geteuid() != 0)
        QSKIP("becoming another user takes root");
    QTemporaryDir dir;
    QCOMPARE(::chmod(encoded(dir.path()).constData(), 0777), 0);
    const QString file = dir.filePath("kept.set");
    writeFile(file, "the design as it was stored");
    if (!self)
        QCOMPARE(::chown(encoded(file).constData(), uid_t(saver.section(':', 0, 0).toUInt()), gid_t(group)), 0);
    if (!setAccessList(file, qPrintable(list)))
        QSKIP(qPrintable("this file system keeps no ACLs: " + QString::fromLocal8Bit(std::strerror(errno))));
    QCOMPARE(accessList(file), list);
    if (!setAttribute(file, "user.quillet.note", "kept"))
        QSKIP(qPrintable("this file system keeps no user attributes: " + QString::fromLocal8Bit(std::strerror(errno))));
    // Only root may set this one, and only root may give it to the new file.
    const bool systemAttribute = ::geteuid() == 0 && setAttribute(file, "security.quillet", "the system's");

    if (self) {
        QString error;
        QVERIFY2(SafeSave::write(file, QByteArray(10, 'x'), &error), qPrintable(error));
    } else {
        QProcess saving;
        QString why;
        if (!saveAs(saver, file, 10, saving, &why))
            QSKIP(qPrintable(why));
        QCOMPARE(saving.readAllStandardOutput(), QByteArray());
        QCOMPARE(saving.exitCode(), 0);
    }
    QCOMPARE(fileBytes(file), QByteArray(10, 'x'));
    QCOMPARE(accessList(file), savedList);
    QCOMPARE(attribute(file, "user.quillet.note"), QByteArray("kept"));
    if (systemAttribute)
        QCOMPARE(attribute(file, "security.quillet"), self ? QByteArray("the system's") : QByteArray("<none>"));
    QCOMPARE(entries(dir.path()), QStringList{"kept.set"});
}

// A program killed in the middle of a save leaves the old file and nothing else: the new bytes
// were in a file without a name. Named temporary files were left behind by every kill, hidden,
// as large as the design, and nothing ever removed them.
void TestFiles::safeSaveKilledWhileWritingLeavesNothing() {
    QTemporaryDir dir;
    const QString file = dir.filePath("kept.set");
    writeFile(file, "the design as it was stored");
    QProcess saving;
    saving.start(QStringLiteral(FILESAVER), {"--stop-when-written", file, "1000000"});
    QVERIFY(saving.waitForStarted(-1));
    while (!saving.canReadLine() && saving.state() == QProcess::Running)
        saving.waitForReadyRead(-1);
    QCOMPARE(saving.readLine().trimmed(), QByteArray("written"));
    QCOMPARE(entries(dir.path()), QStringList{"kept.set"});
    saving.kill();
    QVERIFY(saving.waitForFinished(-1));
    QCOMPARE(saving.exitStatus(), QProcess::CrashExit);
    QCOMPARE(entries(dir.path()), QStringList{"kept.set"});
    QCOMPARE(fileBytes(file), QByteArray("the design as it was stored"));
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
    SafeSave::setStepHookForTest([&](SafeSave::Step step, const QString &resolved) {
        if (step != SafeSave::Step::Resolved)
            return;
        QCOMPARE(resolved, name);
        QVERIFY(QFile::remove(name));
        QVERIFY(QFile::link(theirs, name));
    });
    QString error;
    const bool saved = SafeSave::write(name, "new design", &error);
    SafeSave::setStepHookForTest(nullptr);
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

// Once the folder is open the save stays in it: someone who moves the folder away and puts a link
// to another folder in its place meanwhile gets nothing into that other folder. Every step, the
// rename included, goes by the folder's handle, not by its path.
void TestFiles::safeSaveStaysInTheFolderItOpened() {
    QTemporaryDir dir;
    const QString folder = dir.filePath("designs");
    const QString moved = dir.filePath("designs.moved");
    const QString elsewhere = dir.filePath("elsewhere");
    QVERIFY(QDir().mkdir(folder));
    QVERIFY(QDir().mkdir(elsewhere));
    writeFile(folder + "/labels.set", "the design as it was stored");
    writeFile(elsewhere + "/labels.set", "someone else's file");
    SafeSave::setStepHookForTest([&](SafeSave::Step step, const QString &) {
        if (step != SafeSave::Step::FolderOpened)
            return;
        QVERIFY(QDir().rename(folder, moved));
        QVERIFY(QFile::link(elsewhere, folder));
    });
    QString error;
    const bool saved = SafeSave::write(folder + "/labels.set", "new design", &error);
    SafeSave::setStepHookForTest(nullptr);
    QVERIFY2(saved, qPrintable(error));
    QCOMPARE(fileBytes(moved + "/labels.set"), QByteArray("new design"));
    QCOMPARE(entries(moved), QStringList{"labels.set"});
    QCOMPARE(fileBytes(elsewhere + "/labels.set"), QByteArray("someone else's file"));
    QCOMPARE(entries(elsewhere), QStringList{"labels.set"});
}

// The program itself, as started, takes a file size limit as a save's error: main() ignores the
// signal before anything else. (The saves above run in filesaver, which makes the same call; this
// checks that the program makes it.) The program is started on no screen, with folders of the
// test's own, and read once Qt's platform is loaded, which main() does after that call.
void TestFiles::theProgramTakesSizeLimitsAsErrorsFromItsStart() {
    QTemporaryDir home;
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("HOME", home.path());
    environment.insert("XDG_CONFIG_HOME", home.filePath("config"));
    environment.insert("XDG_DATA_HOME", home.filePath("data"));
    environment.insert("XDG_CACHE_HOME", home.filePath("cache"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(QUILLET_PROGRAM), {});
    QVERIFY(program.waitForStarted(-1));
    const QString proc = QStringLiteral("/proc/%1/").arg(program.processId());
    auto platformLoaded = [&] {
        QFile maps(proc + "maps");
        return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libqoffscreen");
    };
    // Waits on the program, not on a clock: a loaded machine only makes this slower.
    while (!platformLoaded() && program.state() == QProcess::Running)
        program.waitForFinished(50);
    QVERIFY2(program.state() == QProcess::Running, program.readAllStandardError().constData());
    QFile status(proc + "status");
    QVERIFY(status.open(QIODevice::ReadOnly));
    quint64 ignored = 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("SigIgn:"))
            ignored = line.mid(7).trimmed().toULongLong(nullptr, 16);
    program.kill();
    program.waitForFinished(-1);
    QVERIFY2(ignored & (quint64(1) << (SIGXFSZ - 1)), qPrintable(QString::number(ignored, 16)));
}

QTEST_GUILESS_MAIN(TestFiles)
#include "tst_files.moc"
