#pragma once
// The two web addresses the program knows: the maker's site (the software and version pages)
// and the update server. Both are settings, read with QSettings under "Quillet/Quillet"
// (~/.config/Quillet/Quillet.conf for a user, /etc/xdg/Quillet/Quillet.conf for the whole
// machine):
//
//   [web]
//   makerSite=https://www.example.com
//   updateServer=https://updates.example.com
//
// The built-in defaults name hosts under the reserved ".invalid" domain, which resolves
// nowhere: a copy nobody configured never connects to anyone. A packager sets the real ones.

#include <QString>
#include <QUrl>

namespace WebAddresses {

extern const char *const MakerSiteKey;         // "web/makerSite"
extern const char *const UpdateServerKey;      // "web/updateServer"
extern const char *const DefaultMakerSite;     // "https://www.quillet.invalid"
extern const char *const DefaultUpdateServer;  // "https://updates.quillet.invalid"

// The configured base addresses (scheme, host, optional port and path), or the defaults.
QUrl MakerSite();
QUrl UpdateServer();

// `base` followed by `path` (which starts with "/"), keeping any path the base has; the
// query is left empty. Invalid when the base is not an http or https address with a host.
QUrl OnSite(const QUrl &base, const QString &path);

// True for an address that must not be asked: not http(s), no host, or a host under the
// reserved ".invalid" domain.
bool Unreachable(const QUrl &url);

}  // namespace WebAddresses
