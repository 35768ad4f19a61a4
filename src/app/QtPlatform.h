#pragma once
// The PlatformServices the program uses: Qt's dialogs, standard folders, clock and network.
// The one place that opens QMessageBox, QFileDialog, QColorDialog, QPageSetupDialog,
// QPrintDialog or a QNetworkAccessManager.

#include "platform/PlatformServices.h"

#include <QElapsedTimer>
#include <memory>

class QNetworkAccessManager;
class QTemporaryDir;

class QtPlatform : public PlatformServices {
public:
    QtPlatform();
    ~QtPlatform() override;

    // Largest HTTP answer accepted; a longer one is cut off and reported as a failure.
    static constexpr qint64 MaxHttpBody = 4 * 1024 * 1024;

    void messageBox(QWidget *parent, const QString &text) override;
    PromptAnswer prompt(QWidget *parent, const QString &message, const QString &explanation,
                        const QString &actionCaption, const QString &cancelCaption,
                        const QString &alternateCaption) override;
    QString openFileDialog(QWidget *parent, const QString &caption, const QString &filter) override;
    QString saveFileDialog(QWidget *parent, const QString &caption, const QString &proposedName,
                           const QString &filter, const QString &defaultSuffix) override;
    bool chooseColour(QWidget *parent, const QString &prompt, QColor &colour) override;
    bool pageSetupDialog(QWidget *parent, QPrinter &printer) override;
    bool printDialog(QWidget *parent, QPrinter &printer) override;
    // Documents: the user's documents folder. Preferences: the user's configuration folder
    // (~/.config). Temporary: a folder only this user can enter, made once per run and
    // removed when the program ends. Executable: the folder of the running program.
    QString documentsFolder() override;
    QString preferencesFolder() override;
    QString temporaryFolder() override;
    QString executableFolder() override;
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

private:
    QPair<int, int> osVersion() const;

    QElapsedTimer m_clock;
    std::unique_ptr<QTemporaryDir> m_temporary;
    QNetworkAccessManager *m_network = nullptr;  // made on first use, owned here
};
