#pragma once
// Help, About and the maker's web pages (the App menu handlers in App_Help.cpp use these).

#include <QByteArray>
#include <QString>
#include <QUrl>

class QWidget;

namespace Help {

// The help document "QuilletDocs.pdf" from the program's resources: read from disk on the
// first call only and kept for the rest of the run; empty when it cannot be read.
QByteArray QuilletDocs();

// Writes `document` completely to "docs.pdf" in the user's private temporary folder, replacing
// the copy of an earlier Help, and opens it with the default viewer. The copy is never deleted:
// a viewer may still show it after the program has ended, and a viewer showing the old copy
// keeps it when a new one takes its name. Shows "Could not display
// help" (and opens nothing) when the document is empty, the folder is not private to the user,
// the copy cannot be written or the viewer cannot be started.
void ShowDocument(QWidget *parent, const QByteArray &document);

// The About line: "Quillet  Version: " and the three version numbers joined by points.
QString AboutText(double major, double minor, double bug);

// The maker's software page and its version page for `shortVersion` (invalid when the
// maker's site setting is not a web address).
QUrl SoftwarePage();
QUrl VersionPage(const QString &shortVersion);

extern const char *const CouldNotDisplayHelp;  // "Could not display help"

}  // namespace Help
