#pragma once
// The files installed with the program (the help document, the standard template table) live
// in a folder named "Resources". From the program's own folder it is "../Resources" in the
// build tree (build/bin/quillet, build/Resources) and "../share/quillet/Resources" in an
// installed prefix (/usr/bin/quillet, /usr/share/quillet/Resources).

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace ResourceFolder {

// The places looked at, in order, for a program in `executableFolder`.
QStringList Candidates(const QString &executableFolder);

// The first candidate that exists for the running program (platform().executableFolder()),
// or an empty string when there is none.
QString Path();

}  // namespace ResourceFolder

// One resource file, read whole on first use and then kept for the rest of the run. A file
// that cannot be read gives empty content, and is not tried again during the run.
class ResourceItem {
public:
    explicit ResourceItem(const QString &fileName);

    // The file's bytes, unchanged; empty when it is missing or unreadable.
    QByteArray content();
    bool loaded() const { return m_loaded; }

    // Resource files are small; anything larger than this is not a file of ours.
    static constexpr qint64 MaxSize = 256LL * 1024 * 1024;

private:
    QString m_fileName;
    bool m_loaded = false;
    QByteArray m_content;
};
