#include "app/App.h"

// Help, About, the maker's web pages and the update check.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrlQuery>

#include "app/Help.h"
#include "app/VersionCheck.h"
#include "app/WebAddresses.h"
#include "desktop/DesktopServices.h"
#include "platform/ResourceFolder.h"
#include "platform/SafeSave.h"

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace Help {

const char *const CouldNotDisplayHelp = "Could not display help";

QByteArray QuilletDocs() {
    static ResourceItem item(QStringLiteral("QuilletDocs.pdf"));
    return item.content();
}

namespace {

// The help copy must not land where another user could have planted a file or a link under
// its name: the folder has to be a real folder of this user that nobody else may write to.
bool privateFolder(const QString &path) {
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists() || !info.isDir() || info.isSymLink())
        return false;
#ifdef Q_OS_UNIX
    if (info.ownerId() != ::getuid())
        return false;
#endif
    const QFile::Permissions othersMayChange = QFile::WriteGroup | QFile::WriteOther;
    return (info.permissions() & othersMayChange) == 0;
}

}  // namespace

void ShowDocument(QWidget *parent, const QByteArray &document) {
    const QString folder = desktop().temporaryFolder();
    if (document.isEmpty() || !privateFolder(folder)) {
        desktop().messageBox(parent, QString::fromLatin1(CouldNotDisplayHelp));
        return;
    }
    // Written beside the old copy and renamed over it only once complete, so the viewer never
    // sees half a file. A save writes through a link to its target: a link under the name
    // goes first, so the copy never lands anywhere but in this folder.
    const QString path = QDir(folder).filePath(QStringLiteral("docs.pdf"));
    if (QFileInfo(path).isSymLink() && !QFile::remove(path)) {
        desktop().messageBox(parent, QString::fromLatin1(CouldNotDisplayHelp));
        return;
    }
    if (!SafeSave::write(path, document)) {
        desktop().messageBox(parent, QString::fromLatin1(CouldNotDisplayHelp));
        return;
    }
    if (!desktop().openFile(path))
        desktop().messageBox(parent, QString::fromLatin1(CouldNotDisplayHelp));
}

QString AboutText(double major, double minor, double bug) {
    return QStringLiteral("Quillet  Version: ") + App::mystring(major) + QStringLiteral(".") + App::mystring(minor) +
           QStringLiteral(".") + App::mystring(bug);
}

QUrl SoftwarePage() {
    return WebAddresses::OnSite(WebAddresses::MakerSite(), QStringLiteral("/software/label_software.html"));
}

QUrl VersionPage(const QString &shortVersion) {
    QUrl page = WebAddresses::OnSite(WebAddresses::MakerSite(), QStringLiteral("/version.html"));
    if (!page.isValid())
        return page;
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("prog"), QStringLiteral("quillet"));
    query.addQueryItem(QStringLiteral("version"), shortVersion);
    page.setQuery(query);
    return page;
}

}  // namespace Help

bool App::_EditAboutBrindle_Action() {
    // The version line with a single "OK" button.
    desktop().messageBox(nullptr, Help::AboutText(majorVersion, minorVersion, bugVersion));
    return false;
}

bool App::_EditCheckForLatestVersion_Action() {
    const QUrl page = Help::VersionPage(shortVersion);
    if (page.isValid())
        desktop().openUrl(page);
    return false;
}

bool App::_EditVisitWebsite_Action() {
    const QUrl page = Help::SoftwarePage();
    if (page.isValid())
        desktop().openUrl(page);
    return false;
}

bool App::_EditHelp_Action() {
    Help::ShowDocument(nullptr, Help::QuilletDocs());
    return true;
}

VersionCheck *App::makeVersionCheck() {
    auto *check = new VersionCheck({majorVersion, minorVersion, bugVersion, lastUpdateCheckVersion}, this);
    connect(check, &VersionCheck::versionSkipped, this,
            [this](qint64 skipNumber) { lastUpdateCheckVersion = skipNumber; });
    return check;
}

void App::CheckForTheLatestVersion() {
    // The check deletes itself when its answer has been handled; nothing here keeps it.
    VersionCheck *check = makeVersionCheck();
    check->CheckForLatestVersion(1260, Help::SoftwarePage().toString());
}
