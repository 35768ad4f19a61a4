#pragma once
// The update check: once per start the program asks the update server whether a newer
// version exists and, when the answer names one, offers to open the download page.
//
// The request is a GET of <update server>/version/versionb.html?p=<17 characters>:
//   4 program number (1260), 3 version (150 for 1.5.0, or a version the user skipped this
//   run when that is higher), 1 letter of the operating system, 4 system version (major and
//   minor, two digits each: 12.0 gives 1200), 5 reserved ("00000").
// The answer's first word is "LATEST" or the newer version ("1.6.0 released").

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

class VersionCheck : public QObject {
    Q_OBJECT
public:
    // What the query says of the program asking: its version and the highest version the user
    // chose to skip this run (0 for none), handed in by whoever starts the check.
    struct RunningVersion {
        int major = 0;
        int minor = 0;
        int bug = 0;
        qint64 skipped = 0;
    };

    explicit VersionCheck(const RunningVersion &running, QObject *parent = nullptr);

    // Builds the query from the running version and the desktop and sends the request
    // through DesktopServices::httpGet; returns at once. An answer that offers a newer version
    // offers `downloadPage` to open. The object deletes itself once the answer has been handled
    // or the request has failed; nothing is sent (and the object deletes itself) when the
    // update server's address is not usable.
    void CheckForLatestVersion(qint64 programNumber, const QString &downloadPage);

    // The address asked by CheckForLatestVersion (invalid when nothing was sent).
    QUrl requestUrl() const { return m_requestUrl; }

    // The version an answer offers, or an empty string: only a successful answer (2xx) whose
    // first word is a version number (digits and points, "1.6.0") offers one; "LATEST", an
    // error page, an empty or an absurd answer offer nothing.
    static QString OfferedVersion(qint64 status, const QByteArray &body);

    // The number a skipped version is remembered as: its digits without the points
    // (1.6.0 gives 160, 1.10.2 gives 1102).
    static qint64 SkipNumber(const QString &version);

    // The letter the query gives for the system the program runs on: "M" for macOS, "W" for
    // Windows, "L" for Linux and every other system.
    static QString OperatingSystemLetter();

    // Only this much of an answer is looked at.
    static constexpr int MaxAnswer = 1024;

signals:
    // The user chose "Skip This Version": later checks of this run ask with this number.
    void versionSkipped(qint64 skipNumber);
    // The offer (or nothing) is done; the object is about to go.
    void finished();

private:
    // The answer: offers the version it names, if any (see OfferedVersion).
    void PageReceived(qint64 status, const QByteArray &body);
    void finish();
    RunningVersion m_running;
    QString m_downloadPage;  // the page offered for download
    QUrl m_requestUrl;
};
