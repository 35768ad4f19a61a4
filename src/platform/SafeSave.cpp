#include "platform/SafeSave.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace SafeSave {

namespace {

bool fail(QString *error, const QString &why) {
    if (error)
        *error = why;
    return false;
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
    // The links are followed here, once, and the temporary file is renamed over the file they
    // led to: a link changed in the meantime cannot send the save anywhere else.
    const QString file = target(path, error);
    if (file.isEmpty())
        return false;

    QSaveFile out(file);
    // Unbuffered: every write reaches the file system at once and reports its failure there,
    // with the system's reason, instead of leaving bytes for commit() to flush unchecked.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(error, out.errorString());
    // A write may take only part of the bytes (the disk filled up on the way); the rest is
    // written again, which then fails with the reason.
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 n = out.write(bytes.constData() + written, bytes.size() - written);
        if (n <= 0) {
            const QString why = out.errorString();
            out.cancelWriting();
            return fail(error, why);
        }
        written += n;
    }
    // Nothing should be left to flush; whatever is, is flushed and checked here, so commit()
    // never renames a file whose last write failed.
    if (!out.flush() || out.error() != QFileDevice::NoError) {
        const QString why = out.errorString();
        out.cancelWriting();
        return fail(error, why);
    }
    if (!out.commit())
        return fail(error, out.errorString());
    return true;
}

}  // namespace SafeSave
