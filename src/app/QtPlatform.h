#pragma once
// The PlatformServices and DesktopServices the program uses: Qt's dialogs, standard folders,
// clock and network. The one place that opens QMessageBox, QFileDialog, QColorDialog,
// QPageSetupDialog, QPrintDialog or an HTTP request (CurlGet).

#include "app/CurlGet.h"
#include "desktop/DesktopServices.h"
#include "platform/PlatformServices.h"

#include <QElapsedTimer>
#include <memory>

class QtPlatform : public PlatformServices, public DesktopServices {
public:
    QtPlatform();
    ~QtPlatform() override;

    // Largest HTTP answer accepted; a longer one is cut off and reported as a failure.
    static constexpr qint64 MaxHttpBody = CurlGet::MaxBody;
    // The time one HTTP request may take in all, from looking up the host to the last byte of
    // the answer; a request still running then fails. Requests started later use it.
    void setHttpDeadline(int milliseconds) { m_http.deadlineMs = milliseconds; }
    // For tests: the certificates https requests started later trust, in place of the system's.
    void setHttpCaFile(const QString &path) { m_http.caFile = path; }

    // DesktopServices
    void messageBox(QWidget *parent, const QString &text) override;
    PromptAnswer prompt(QWidget *parent, const QString &message, const QString &explanation,
                        const QString &actionCaption, const QString &cancelCaption,
                        const QString &alternateCaption) override;
    QString openFileDialog(QWidget *parent, const QString &caption, const QString &filter) override;
    QString saveFileDialog(QWidget *parent, const QString &caption, const QString &proposedName, const QString &filter,
                           const QString &defaultSuffix) override;
    bool chooseColour(QWidget *parent, const QString &prompt, QColor &colour) override;
    bool pageSetupDialog(QWidget *parent, QPrinter &printer) override;
    bool printDialog(QWidget *parent, QPrinter &printer) override;
    // Preferences: the user's configuration folder (~/.config). Temporary: a folder of the
    // program's own in the user's cache that only this user can enter; it is kept from run to
    // run and never emptied by the program, so a file handed to a viewer outlives the program.
    QString preferencesFolder() override;
    QString temporaryFolder() override;
    qint64 ticks() override;
    qint64 doubleClickTicks() override;
    bool shiftKeyDown() override;
    bool controlKeyDown() override;
    QStringList fontFamilies() override;
    // The operating system's own version where Qt knows it (macOS, Windows); on Linux the
    // distribution's version ("12" gives 12.0), else the kernel's.
    int osMajorVersion() override;
    int osMinorVersion() override;
    bool openUrl(const QUrl &url) override;
    bool openFile(const QString &path) override;
    void httpGet(const QUrl &url, std::function<void(const HttpReply &)> done) override;

    // PlatformServices. Documents: the user's documents folder. Executable: the folder of the
    // running program.
    QString documentsFolder() override;
    QString executableFolder() override;

private:
    QPair<int, int> osVersion() const;

    QElapsedTimer m_clock;
    CurlGet::Options m_http;
    std::unique_ptr<QObject> m_requests;  // parent of the requests running; made on first use
};
