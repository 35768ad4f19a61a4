#include "platform/SafeSave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>

#include <acl/libacl.h>
#include <attr/error_context.h>
#include <attr/libattr.h>
#include <fcntl.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SafeSave {

namespace {

std::function<void(Step, const QString &)> &stepHook() {
    static std::function<void(Step, const QString &)> hook;
    return hook;
}

void reached(Step step, const QString &file) {
    if (stepHook())
        stepHook()(step, file);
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

// A file descriptor closed when it goes out of scope (errors of that close are not wanted:
// the one close whose error counts is made by hand).
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }
    void reset(int fd = -1) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

struct AclFree {
    void operator()(std::remove_pointer_t<acl_t> *acl) const { acl_free(acl); }
};
using Acl = std::unique_ptr<std::remove_pointer_t<acl_t>, AclFree>;

// The name by which the system reaches an open file itself, whatever its name or lack of one.
QByteArray handlePath(int fd) { return "/proc/self/fd/" + QByteArray::number(fd); }

QByteArray freshName() { return ".quillet-save-" + QByteArray::number(QRandomGenerator::system()->generate64(), 16); }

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

// The file being replaced, held open so that what is read of it is of the very file found
// under the name: readable where the saver may read it, otherwise a handle that only names it.
struct OldFile {
    struct stat status {};
    Descriptor handle;
    bool readable = false;
    Acl acl;  // its access ACL where it says more than the mode does
};

// Opens the regular file found under `name` for what a save keeps of it, after asking the
// system whether this process may write it at all.
bool openOld(int folder, const QByteArray &name, OldFile &old, QString *error) {
    // The system's own rule, ACLs included, and root's privilege as the system grants it. The
    // folder's write access alone would let anyone in a shared folder take over another's file.
    if (::faccessat(folder, name.constData(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0)
        return fail(error,
                    errno == EACCES || errno == EPERM ? QStringLiteral("you may not change it") : systemReason(errno));
    int fd = ::openat(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    old.readable = fd >= 0;
    if (fd < 0 && errno == EACCES)
        fd = ::openat(folder, name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return fail(error, systemReason(errno));
    old.handle.reset(fd);
    struct stat now {};
    if (::fstat(fd, &now) != 0)
        return fail(error, systemReason(errno));
    if (now.st_dev != old.status.st_dev || now.st_ino != old.status.st_ino)
        return fail(error, QStringLiteral("it was replaced by another file while it was being saved"));

    acl_t acl = old.readable ? acl_get_fd(fd) : acl_get_file(handlePath(fd).constData(), ACL_TYPE_ACCESS);
    if (!acl) {
        // A file system without ACLs: the mode says everything.
        if (errno == ENOTSUP || errno == ENOSYS)
            return true;
        return fail(error, QStringLiteral("its access list could not be read: %1").arg(systemReason(errno)));
    }
    old.acl.reset(acl);
    if (acl_equiv_mode(acl, nullptr) == 0)
        old.acl.reset();
    return true;
}

// Takes from the ACL's owning group every access the others do not have.
void narrowGroupEntry(acl_t acl) {
    acl_permset_t others = nullptr;
    acl_permset_t group = nullptr;
    acl_entry_t entry = nullptr;
    for (int which = ACL_FIRST_ENTRY; acl_get_entry(acl, which, &entry) == 1; which = ACL_NEXT_ENTRY) {
        acl_tag_t tag = ACL_UNDEFINED_TAG;
        acl_get_tag_type(entry, &tag);
        if (tag == ACL_OTHER)
            acl_get_permset(entry, &others);
        else if (tag == ACL_GROUP_OBJ)
            acl_get_permset(entry, &group);
    }
    if (!others || !group)
        return;
    for (acl_perm_t perm : {ACL_READ, ACL_WRITE, ACL_EXECUTE})
        if (acl_get_perm(others, perm) != 1)
            acl_delete_perm(group, perm);
}

// The first failure libattr reports while copying attributes, with the system's reason.
struct AttributeErrors {
    error_context context{};
    int code = 0;
};

void noteAttributeError(error_context *context, const char *, ...) {
    auto *errors = reinterpret_cast<AttributeErrors *>(context);
    if (errors->code == 0)
        errors->code = errno ? errno : EIO;
}

// The attributes a copy carries: not the ACL (carried by libacl, after the group rule), none the
// system's list says no copy should, and for an ordinary user only user attributes, the only
// ones such a user may set; security and trusted ones are the system's to give.
int carriedAttribute(const char *name, error_context *context) {
    if (attr_copy_action(name, context) != 0)
        return 0;
    return ::geteuid() == 0 || std::strncmp(name, "user.", 5) == 0;
}

// Gives the new file what the old one had: owner and group where this user may give them, the
// exact mode, the ACL and the extended attributes. The owner and group go first: changing them
// clears the set-user and set-group bits. What cannot be kept never makes the file more open: the
// special bit of an owner or group not kept is not given to the saver's own, and a group not kept
// (the saver's own, or a set-group folder's) gets no more access than the others had. Where a file
// system has no modes, the file keeps the private mode it was made with: never wider.
bool keepWhatItWas(int out, const OldFile &old, QString &why) {
    // The owner and group where this user may give them, else the group alone (a member may give
    // that). What was given is read back from the file below, not taken from these answers.
    const bool given =
        ::fchown(out, old.status.st_uid, old.status.st_gid) == 0 || ::fchown(out, uid_t(-1), old.status.st_gid) == 0;
    Q_UNUSED(given)
    struct stat now {};
    if (::fstat(out, &now) != 0) {
        why = systemReason(errno);
        return false;
    }
    const bool groupKept = now.st_gid == old.status.st_gid;
    mode_t mode = old.status.st_mode & 07777;
    if (now.st_uid != old.status.st_uid)
        mode &= ~mode_t(S_ISUID);
    if (!groupKept)
        mode = (mode & ~mode_t(S_ISGID | S_IRWXG)) | (mode & S_IRWXG & ((mode & S_IRWXO) << 3));
    (void)::fchmod(out, mode);

    // The ACL in place of the bare mode's access bits. A file without one gets the ACL its mode
    // makes, so nothing the folder's default ACL gave the new file outlives the save.
    Acl plain;
    acl_t acl = old.acl.get();
    if (acl) {
        if (!groupKept)
            narrowGroupEntry(acl);
    } else {
        plain.reset(acl_from_mode(mode));
        acl = plain.get();
    }
    if (acl && acl_set_fd(out, acl) != 0 && (old.acl || (errno != ENOTSUP && errno != ENOSYS))) {
        why = QStringLiteral("its access list could not be kept: %1").arg(systemReason(errno));
        return false;
    }

    // A user attribute can be read only where the file can; an unreadable file has none to give.
    if (!old.readable)
        return true;
    AttributeErrors errors;
    errors.context.error = noteAttributeError;
    errno = 0;
    if (attr_copy_fd("old file", old.handle.get(), "new file", out, carriedAttribute, &errors.context) != 0 ||
        errors.code != 0) {
        why = QStringLiteral("its extended attributes could not be kept: %1")
                  .arg(systemReason(errors.code ? errors.code : EIO));
        return false;
    }
    return true;
}

// The temporary file the new bytes go to: unnamed where the file system allows it, so a process
// killed while it writes leaves nothing behind; `name` is empty until it has one.
struct Temporary {
    Descriptor fd;
    QByteArray name;
};

bool makeNamedTemporary(int folder, mode_t mode, Temporary &temporary, int &code) {
    // A fresh name of our own in the same folder, so the rename stays on one file system. The
    // file is made by this call or not at all: never opened through a link or over another file.
    for (int attempt = 0;; ++attempt) {
        const QByteArray name = freshName();
        const int fd = ::openat(folder, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            temporary.fd.reset(fd);
            temporary.name = name;
            return true;
        }
        if (errno != EEXIST || attempt >= 16) {
            code = errno;
            return false;
        }
    }
}

bool makeTemporary(int folder, mode_t mode, Temporary &temporary, int &code) {
    const int fd = ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd >= 0) {
        temporary.fd.reset(fd);
        return true;
    }
    // A file system without unnamed files says so; a kernel older than them takes the flag for
    // opening the folder itself.
    if (errno != EOPNOTSUPP && errno != EISDIR) {
        code = errno;
        return false;
    }
    return makeNamedTemporary(folder, mode, temporary, code);
}

// Gives the unnamed temporary file a fresh name in its folder, for the rename over the old one.
bool nameTemporary(int folder, Temporary &temporary, int &code) {
    for (int attempt = 0;; ++attempt) {
        const QByteArray name = freshName();
        // Through the process's own view of the handle, as any user may; by the handle itself
        // (which takes a privilege) only where that view is missing.
        int linked =
            ::linkat(AT_FDCWD, handlePath(temporary.fd.get()).constData(), folder, name.constData(), AT_SYMLINK_FOLLOW);
        if (linked != 0 && errno == ENOENT)
            linked = ::linkat(temporary.fd.get(), "", folder, name.constData(), AT_EMPTY_PATH);
        if (linked == 0) {
            temporary.name = name;
            return true;
        }
        if (errno != EEXIST || attempt >= 16) {
            code = errno;
            return false;
        }
    }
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
    reached(Step::Resolved, file);

    const QFileInfo info(file);
    const QByteArray name = QFile::encodeName(info.fileName());
    if (name.isEmpty())
        return fail(error, QStringLiteral("no file name was given"));
    Descriptor folder(::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0)
        return fail(error, systemReason(errno));
    reached(Step::FolderOpened, file);

    OldFile old;
    bool replacing = false;
    if (::fstatat(folder.get(), name.constData(), &old.status, AT_SYMLINK_NOFOLLOW) == 0) {
        // A link found here was planted after the name was resolved: it is replaced, as a name
        // that held nothing would be, and what it points at is never touched.
        if (!S_ISLNK(old.status.st_mode)) {
            if (!S_ISREG(old.status.st_mode))
                return fail(error, notAFile(old.status.st_mode));
            replacing = true;
        }
    } else if (errno != ENOENT) {
        return fail(error, systemReason(errno));
    }
    if (replacing && !openOld(folder.get(), name, old, error))
        return false;

    // A replaced file starts private and is given the old one's mode once its owner is set; a
    // new one takes the usual mode less the user's umask.
    Temporary temporary;
    int code = 0;
    if (!makeTemporary(folder.get(), replacing ? 0600 : 0666, temporary, code))
        return fail(error, systemReason(code));
    auto abandon = [&](const QString &why) {
        temporary.fd.reset();
        if (!temporary.name.isEmpty())
            ::unlinkat(folder.get(), temporary.name.constData(), 0);
        return fail(error, why);
    };
    if (!writeAll(temporary.fd.get(), bytes, code))
        return abandon(systemReason(code));
    reached(Step::Written, file);
    QString why;
    if (replacing && !keepWhatItWas(temporary.fd.get(), old, why))
        return abandon(why);
    // On the disk before it takes the name: a crash after the rename finds the new bytes, not an
    // empty file. A file system that cannot sync says EINVAL; that is not a failure of the save.
    if (::fsync(temporary.fd.get()) != 0 && errno != EINVAL)
        return abandon(systemReason(errno));
    // A name only now, whole and synced, and only for as long as the rename takes.
    if (temporary.name.isEmpty() && !nameTemporary(folder.get(), temporary, code))
        return abandon(systemReason(code));
    // The last chance for a delayed write error (a network file system reports them here).
    if (::close(temporary.fd.release()) != 0 && errno != EINTR)
        return abandon(systemReason(errno));
    if (::renameat(folder.get(), temporary.name.constData(), folder.get(), name.constData()) != 0)
        return abandon(systemReason(errno));
    // The new name on the disk too. The file is saved whatever this says: nothing to undo.
    (void)::fsync(folder.get());
    return true;
}

void takeSizeLimitsAsErrors() { std::signal(SIGXFSZ, SIG_IGN); }

void setStepHookForTest(std::function<void(Step step, const QString &file)> hook) { stepHook() = std::move(hook); }

}  // namespace SafeSave
