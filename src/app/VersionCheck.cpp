/*
 * Runs one update check from request to answer. CheckForLatestVersion packs the program number,
 * the version to report, the system letter and the system version into the query item "p", then
 * hands the request to desktop().httpGet. PageReceived turns a reply into a three-button offer.
 * Each path that ends goes through finish(), which emits finished() and schedules deletion, so a
 * VersionCheck must be created on the heap.
 */
#include "app/VersionCheck.h"

#include <QPointer>
#include <QRegularExpression>
#include <QUrlQuery>

#include "app/WebAddresses.h"
#include "platform/NumberText.h"
#include "desktop/DesktopServices.h"

namespace {

// Zero-padded to at least `digits` characters and never cut here: 5 with two digits gives "05", 12
// gives "12", and a negative value is shown as 0.
QString atLeastDigits(qint64 value, int digits) {
    return QStringLiteral("%1").arg(qMax<qint64>(0, value), digits, 10, QLatin1Char('0'));
}

}  // namespace

VersionCheck::VersionCheck(const RunningVersion &running, QObject *parent) : QObject(parent), m_running(running) {}

QString VersionCheck::OperatingSystemLetter() {
#if defined(Q_OS_MACOS)
    return QStringLiteral("M");
#elif defined(Q_OS_WIN)
    return QStringLiteral("W");
#else
    return QStringLiteral("L");
#endif
}

void VersionCheck::CheckForLatestVersion(qint64 programNumber, const QString &downloadPage) {
    m_downloadPage = downloadPage;
    // The parts of the query, each cut to its width.
    const QString os = OperatingSystemLetter().left(1);
    const QString osVersion =
        (atLeastDigits(desktop().osMajorVersion(), 2) + atLeastDigits(desktop().osMinorVersion(), 2)).left(4);
    QString version =
        QString::number(m_running.major) + QString::number(m_running.minor) + QString::number(m_running.bug);
    // A skipped version above the running one is reported instead: running 1.5.0 gives 150, and a
    // skipped 160 replaces it.
    if (double(m_running.skipped) > NumberText::Val(version))
        version = QString::number(m_running.skipped);
    const QString query =
        atLeastDigits(programNumber, 4).left(4) + version.left(3) + os + osVersion + QStringLiteral("00000");

    const QUrl url = WebAddresses::OnSite(WebAddresses::UpdateServer(), QStringLiteral("/version/versionb.html"));
    // finish() runs here before CheckForLatestVersion returns, so finished() is emitted
    // synchronously and requestUrl() stays invalid; a listener connected only after the call
    // misses the signal.
    if (WebAddresses::Unreachable(url)) {
        finish();
        return;
    }
    QUrl request = url;
    QUrlQuery items;
    items.addQueryItem(QStringLiteral("p"), query);
    request.setQuery(items);
    m_requestUrl = request;

    // The reply may arrive after the object has been deleted; the guarded pointer turns such a
    // reply into a no-op instead of a call on a dead object.
    QPointer<VersionCheck> self(this);
    desktop().httpGet(request, [self](const HttpReply &reply) {
        if (!self)
            return;
        self->PageReceived(reply.status, reply.body);
    });
}

void VersionCheck::PageReceived(qint64 status, const QByteArray &body) {
    const QString offered = OfferedVersion(status, body);
    if (!offered.isEmpty()) {
        const QString message = QStringLiteral("A new version of this program, ") + offered +
                                QStringLiteral(
                                    ", is now available. Would you like your web browser to open "
                                    "the download page so you can get a copy?");
        const auto answer = desktop().prompt(nullptr, message, QString(), QStringLiteral("Yes"),
                                             QStringLiteral("Not Now"), QStringLiteral("Skip This Version"));
        if (answer == DesktopServices::ActionButton) {
            const QUrl page(m_downloadPage);
            if (page.isValid() && !page.isEmpty())
                desktop().openUrl(page);
        } else if (answer == DesktopServices::AlternateButton) {
            emit versionSkipped(SkipNumber(offered));
        }
    }
    finish();
}

QString VersionCheck::OfferedVersion(qint64 status, const QByteArray &body) {
    if (status < 200 || status > 299)
        return QString();
    // Only the first MaxAnswer bytes are decoded, and the first whitespace-separated word decides:
    // "1.6.0 released" yields "1.6.0", while "1.2.3.4.5" or a five-digit number fails the pattern
    // below.
    const QString text = QString::fromUtf8(body.left(MaxAnswer)).trimmed();
    static const QRegularExpression blank(QStringLiteral("\\s"));
    const QString first = text.section(blank, 0, 0);
    if (first.compare(QLatin1String("LATEST"), Qt::CaseInsensitive) == 0)
        return QString();
    // Up to four numbers of up to four digits: 1.6.0, 2.0, 10.2.11.3.
    static const QRegularExpression versionNumber(QStringLiteral("^[0-9]{1,4}(\\.[0-9]{1,4}){0,3}$"));
    return versionNumber.match(first).hasMatch() ? first : QString();
}

qint64 VersionCheck::SkipNumber(const QString &offered) {
    QString digits = offered;
    digits.remove(QLatin1Char('.'));
    return NumberText::ToInt64(NumberText::Val(digits));
}

// deleteLater rather than delete, so slots connected to finished() and the callers still on the
// stack see a live object until the event loop runs again.
void VersionCheck::finish() {
    emit finished();
    deleteLater();
}
