#include "platform/SafeSave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SafeSave {

namespace {

std::function<void(const QString &)> &afterResolving() {
    static std::function<void(const QString &)> hook;
    return hook;
}

bool fail(QString *error, const QString &why) {
    if (error)
        *error = why;
    return false;
}

QString systemReason(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

// What stands under a name that is not a file, in the words of the message.
QString notAFile(mode_t mode) {
    if (S_ISFIFO(mode))
        return QStringLiteral("it is a named pipe");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("it is a device");
    if (S_ISSOCK(mode))
        return QStringLiteral("it is a socket");
    if (S_ISDIR(mode))
        return QStringLiteral("it is a folder");
    return QStringLiteral("it is not a file");
}

bool memberOf(gid_t group) {
    if (::getegid() == group)
        return true;
    const int count = ::getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    const int got = ::getgroups(count, groups.data());
    for (int i = 0; i < got; ++i)
        if (groups[size_t(i)] == group)
            return true;
    return false;
}

// A file descriptor closed when it goes out of scope (errors of that close are not wanted:
// the one close whose error counts is made by hand).
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

bool writeAll(int fd, const QByteArray &bytes, int &code) {
    const char *at = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, at, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            code = errno;
            return false;
        }
        if (n == 0) {
            code = ENOSPC;
            return false;
        }
        // A short write is retried for the rest, which then fails with the reason.
        at += n;
        left -= n;
    }
    return true;
}

// The old file's owner and group, where this user may give them, then its exact mode. The
// owner and group go first: changing them clears the set-user and set-group bits. What this
// user may not set is left as the new file has it (the saver's own owner or group), and the
// special bit that belonged to the identity not kept is not given to the new one: another's
// set-user file saved by an ordinary user must not become set-user to the saver. Where a file
// system has no modes, the file keeps the private mode it was made with: never wider.
void takeOwnershipAndMode(int fd, const struct stat &old) {
    mode_t mode = old.st_mode & 07777;
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
        mode &= ~mode_t(S_ISUID);
        if (!memberOf(old.st_gid) || ::fchown(fd, uid_t(-1), old.st_gid) != 0)
            mode &= ~mode_t(S_ISGID);
    }
    ::fchmod(fd, mode);
}

}  // namespace

QString target(const QString &path, QString *error) {
    if (path.isEmpty()) {
        fail(error, QStringLiteral("no file name was given"));
        return QString();
    }
    QFileInfo info(path);
    int links = 0;
    while (info.isSymLink()) {
        if (++links > MaxLinks) {
            fail(error, QStringLiteral("it is a link that leads to no file"));
            return QString();
        }
        info.setFile(info.symLinkTarget());
    }
    if (links > 0 && !info.exists()) {
        fail(error, QStringLiteral("it is a link to \"%1\", which does not exist")
                        .arg(QDir::toNativeSeparators(info.filePath())));
        return QString();
    }
    return info.filePath();
}

bool write(const QString &path, const QByteArray &bytes, QString *error) {
    // The links are followed here, once. From here on the file is reached only by its folder's
    // handle and its own name, and nothing is followed again.
    const QString file = target(path, error);
    if (file.isEmpty())
        return false;
    if (afterResolving())
        afterResolving()(file);

    const QFileInfo info(file);
    const QByteArray name = QFile::encodeName(info.fileName());
    if (name.isEmpty())
        return fail(error, QStringLiteral("no file name was given"));
    Descriptor folder(::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0)
        return fail(error, systemReason(errno));

    struct stat old {};
    bool replacing = false;
    if (::fstatat(folder.get(), name.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0) {
        // A link found here was planted after the name was resolved: it is replaced, as a name
        // that held nothing would be, and what it points at is never touched.
        if (!S_ISLNK(old.st_mode)) {
            if (!S_ISREG(old.st_mode))
                return fail(error, notAFile(old.st_mode));
            replacing = true;
        }
    } else if (errno != ENOENT) {
        return fail(error, systemReason(errno));
    }

    // A fresh name of our own in the same folder, so the rename stays on one file system. The
    // file is made by this call or not at all: never opened through a link or over another file.
    QByteArray temporary;
    int made = -1;
    for (int attempt = 0; made < 0; ++attempt) {
        temporary = ".quillet-save-" + QByteArray::number(QRandomGenerator::system()->generate64(), 16);
        // A replaced file starts private and is given the old mode once its owner is set; a new
        // one takes the usual mode less the user's umask.
        made = ::openat(folder.get(), temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        replacing ? 0600 : 0666);
        if (made < 0 && (errno != EEXIST || attempt >= 16))
            return fail(error, systemReason(errno));
    }
    Descriptor out(made);

    auto abandon = [&](int code) {
        ::close(out.release());
        ::unlinkat(folder.get(), temporary.constData(), 0);
        return fail(error, systemReason(code));
    };
    int code = 0;
    if (!writeAll(out.get(), bytes, code))
        return abandon(code);
    if (replacing)
        takeOwnershipAndMode(out.get(), old);
    // On the disk before it takes the name: a crash after the rename finds the new bytes, not an
    // empty file. A file system that cannot sync says EINVAL; that is not a failure of the save.
    if (::fsync(out.get()) != 0 && errno != EINVAL)
        return abandon(errno);
    // The last chance for a delayed write error (a network file system reports them here).
    if (::close(out.release()) != 0 && errno != EINTR) {
        const int closeCode = errno;
        ::unlinkat(folder.get(), temporary.constData(), 0);
        return fail(error, systemReason(closeCode));
    }
    if (::renameat(folder.get(), temporary.constData(), folder.get(), name.constData()) != 0) {
        const int renameCode = errno;
        ::unlinkat(folder.get(), temporary.constData(), 0);
        return fail(error, systemReason(renameCode));
    }
    // The new name on the disk too. The file is saved whatever this says: nothing to undo.
    (void)::fsync(folder.get());
    return true;
}

void takeSizeLimitsAsErrors() { std::signal(SIGXFSZ, SIG_IGN); }

void setAfterResolvingForTest(std::function<void(const QString &file)> hook) { afterResolving() = std::move(hook); }

}  // namespace SafeSave
