/*
 * Reads the two base addresses from user-scope settings, falling back to the built-in defaults,
 * and decides whether an address may be asked at all.
 */
#include "app/WebAddresses.h"

#include <QSettings>

namespace WebAddresses {

const char *const MakerSiteKey = "web/makerSite";
const char *const UpdateServerKey = "web/updateServer";
const char *const DefaultMakerSite = "https://www.quillet.invalid";
const char *const DefaultUpdateServer = "https://updates.quillet.invalid";

namespace {
QUrl setting(const char *key, const char *fallback) {
    QSettings settings(QSettings::UserScope, QStringLiteral("Quillet"), QStringLiteral("Quillet"));
    const QString text = settings.value(QLatin1String(key)).toString().trimmed();
    // A blank or whitespace-only setting falls back to the default; text that does not parse in
    // strict mode gives an invalid URL, which webAddress later rejects.
    return QUrl(text.isEmpty() ? QString::fromLatin1(fallback) : text, QUrl::StrictMode);
}

bool webAddress(const QUrl &url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}
}  // namespace

QUrl MakerSite() { return setting(MakerSiteKey, DefaultMakerSite); }

QUrl UpdateServer() { return setting(UpdateServerKey, DefaultUpdateServer); }

QUrl OnSite(const QUrl &base, const QString &path) {
    if (!webAddress(base))
        return QUrl();
    // The trailing slash goes first, so a base path "/app/" followed by "/x" becomes "/app/x"
    // rather than "/app//x".
    QUrl url = base.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::StripTrailingSlash);
    url.setPath(url.path() + path);
    return url;
}

bool Unreachable(const QUrl &url) {
    if (!webAddress(url))
        return true;
    const QString host = url.host().toLower();
    return host == QLatin1String("invalid") || host.endsWith(QLatin1String(".invalid"));
}

}  // namespace WebAddresses
