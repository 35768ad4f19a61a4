#include "app/QtPlatform.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QMessageBox>
#include <QOperatingSystemVersion>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStandardPaths>
#include <QSysInfo>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

QtPlatform::QtPlatform() { m_clock.start(); }

QtPlatform::~QtPlatform() = default;

void QtPlatform::messageBox(QWidget *parent, const QString &text) {
    QMessageBox box(parent);
    box.setTextFormat(Qt::PlainText);  // texts may carry words from outside (file names, answers)
    box.setText(text);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

DesktopServices::PromptAnswer QtPlatform::prompt(QWidget *parent, const QString &message, const QString &explanation,
                                                 const QString &actionCaption, const QString &cancelCaption,
                                                 const QString &alternateCaption) {
    QMessageBox box(parent);
    box.setIcon(QMessageBox::Warning);
    box.setTextFormat(Qt::PlainText);
    box.setText(message);
    box.setInformativeText(explanation);
    QAbstractButton *action = nullptr, *cancel = nullptr, *alternate = nullptr;
    if (!alternateCaption.isEmpty())
        alternate = box.addButton(alternateCaption, QMessageBox::DestructiveRole);
    if (!cancelCaption.isEmpty())
        cancel = box.addButton(cancelCaption, QMessageBox::RejectRole);
    if (!actionCaption.isEmpty()) {
        QPushButton *button = box.addButton(actionCaption, QMessageBox::AcceptRole);
        box.setDefaultButton(button);
        action = button;
    }
    if (cancel)
        box.setEscapeButton(cancel);
    box.exec();
    QAbstractButton *clicked = box.clickedButton();
    if (clicked && clicked == action)
        return ActionButton;
    if (clicked && clicked == alternate)
        return AlternateButton;
    return CancelButton;
}

QString QtPlatform::openFileDialog(QWidget *parent, const QString &caption, const QString &filter) {
    return QFileDialog::getOpenFileName(parent, caption, documentsFolder(), filter);
}

QString QtPlatform::saveFileDialog(QWidget *parent, const QString &caption, const QString &proposedName,
                                   const QString &filter, const QString &defaultSuffix) {
    QFileDialog dialog(parent, caption);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The dialog asks before replacing a file (with the suffix added) unless told otherwise.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    if (!filter.isEmpty())
        dialog.setNameFilter(filter);
    if (!defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(defaultSuffix);
    const QFileInfo proposed(proposedName);
    if (proposed.isAbsolute()) {
        dialog.setDirectory(proposed.absolutePath());
        dialog.selectFile(proposed.fileName());
    } else {
        dialog.setDirectory(documentsFolder());
        if (!proposedName.isEmpty())
            dialog.selectFile(proposedName);
    }
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : QFileInfo(files.first()).absoluteFilePath();
}

bool QtPlatform::chooseColour(QWidget *parent, const QString &prompt, QColor &colour) {
    const QColor chosen = QColorDialog::getColor(colour, parent, prompt);
    if (!chosen.isValid())
        return false;
    colour = chosen;
    return true;
}

namespace {

// Qt 6.4's page-setup dialog opens a CUPS printer at the printer's default paper, whatever
// paper the printer holds, so a page setup opened again would show (and on OK keep) A4. The
// paper, and after it the margins the paper's choice resets, are chosen again in the dialog's
// own fields. A dialog without those fields is left as it is.
void showPageOf(QPageSetupDialog &dialog, const QPageLayout &page) {
    auto *sizes = dialog.findChild<QComboBox *>(QStringLiteral("pageSizeCombo"));
    auto *units = dialog.findChild<QComboBox *>(QStringLiteral("unitCombo"));
    if (!sizes || !units || !units->currentData().canConvert<QPageLayout::Unit>())
        return;
    const QPageSize paper = page.pageSize();
    const auto sizeAt = [sizes](int i) { return qvariant_cast<QPageSize>(sizes->itemData(i)); };
    if (sizeAt(sizes->currentIndex()).key() == paper.key())
        return;
    const QPageLayout::Unit unit = qvariant_cast<QPageLayout::Unit>(units->currentData());
    int index = -1, custom = -1;
    for (int i = 0; i < sizes->count(); ++i) {
        const QPageSize size = sizeAt(i);
        if (!size.isValid())
            custom = i;
        else if (size.key() == paper.key())
            index = i;
    }
    if (index >= 0) {
        sizes->setCurrentIndex(index);
    } else if (custom >= 0) {
        // A size of its own: the width and height fields hold the page as it lies.
        sizes->setCurrentIndex(custom);
        const QSizeF full = page.fullRect(unit).size();
        if (auto *width = dialog.findChild<QDoubleSpinBox *>(QStringLiteral("pageWidth")))
            width->setValue(full.width());
        if (auto *height = dialog.findChild<QDoubleSpinBox *>(QStringLiteral("pageHeight")))
            height->setValue(full.height());
    } else {
        return;
    }
    const QMarginsF margins = page.margins(unit);
    const std::pair<const char *, double> fields[] = {{"leftMargin", margins.left()},
                                                      {"topMargin", margins.top()},
                                                      {"rightMargin", margins.right()},
                                                      {"bottomMargin", margins.bottom()}};
    for (const auto &field : fields)
        if (auto *box = dialog.findChild<QDoubleSpinBox *>(QLatin1String(field.first)))
            box->setValue(field.second);
}

}  // namespace

bool QtPlatform::pageSetupDialog(QWidget *parent, QPrinter &printer) {
    const QPageLayout page = printer.pageLayout();
    QPageSetupDialog dialog(&printer, parent);
    showPageOf(dialog, page);
    return dialog.exec() == QDialog::Accepted;
}

bool QtPlatform::printDialog(QWidget *parent, QPrinter &printer) {
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

QString QtPlatform::documentsFolder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();
    QDir().mkpath(folder);
    return folder;
}

QString QtPlatform::preferencesFolder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (folder.isEmpty())
        folder = QDir::homePath() + QStringLiteral("/.config");
    QDir().mkpath(folder);
    return folder;
}

QString QtPlatform::temporaryFolder() {
    // A folder of the program's own in the user's cache, not in the shared temporary folder:
    // what is written here (the help copy) stays after the program ends, so a viewer still
    // showing it keeps its file, and the next writing replaces it. Nobody else may enter it:
    // it must be a real folder (never a link), owned by this user, open to the owner alone.
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (cache.isEmpty() || !QDir().mkpath(cache))
        return QString();
    const QString folder = QDir(cache).filePath(QStringLiteral("temporary"));
    const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    const QFile::Permissions others =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    if (!QFileInfo(folder).isSymLink())
        QDir().mkdir(folder, ownerOnly);  // fails harmlessly when it exists
    QFileInfo info(folder);
    if (info.isSymLink() || !info.isDir())
        return QString();
#ifdef Q_OS_UNIX
    if (info.ownerId() != ::getuid())
        return QString();
#endif
    if (info.permissions() & others) {
        if (!QFile::setPermissions(folder, ownerOnly))
            return QString();
        info.refresh();
        if (info.permissions() & others)
            return QString();
    }
    return folder;
}

QString QtPlatform::executableFolder() { return QCoreApplication::applicationDirPath(); }

qint64 QtPlatform::ticks() { return m_clock.elapsed() * 60 / 1000; }

qint64 QtPlatform::doubleClickTicks() { return qint64(QApplication::doubleClickInterval()) * 60 / 1000; }

bool QtPlatform::shiftKeyDown() { return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier); }

bool QtPlatform::controlKeyDown() { return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier); }

QStringList QtPlatform::fontFamilies() { return QFontDatabase::families(); }

QPair<int, int> QtPlatform::osVersion() const {
    const QOperatingSystemVersion os = QOperatingSystemVersion::current();
    if (os.type() != QOperatingSystemVersion::Unknown && os.majorVersion() > 0)
        return {os.majorVersion(), qMax(0, os.minorVersion())};
    auto parse = [](const QString &text) -> QPair<int, int> {
        const QStringList parts = text.split(QLatin1Char('.'));
        bool ok = false;
        const int major = parts.value(0).toInt(&ok);
        if (!ok)
            return {0, 0};
        QString minorDigits;
        for (QChar c : parts.value(1)) {
            if (!c.isDigit())
                break;
            minorDigits += c;
        }
        return {major, minorDigits.toInt()};
    };
    QPair<int, int> version = parse(QSysInfo::productVersion());
    if (version.first == 0)
        version = parse(QSysInfo::kernelVersion());
    return version;
}

int QtPlatform::osMajorVersion() { return osVersion().first; }

int QtPlatform::osMinorVersion() { return osVersion().second; }

bool QtPlatform::openUrl(const QUrl &url) { return QDesktopServices::openUrl(url); }

bool QtPlatform::openFile(const QString &path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }

void QtPlatform::httpGet(const QUrl &url, std::function<void(const HttpReply &)> done) {
    if (!m_requests)
        m_requests = std::make_unique<QObject>();
    // Runs on its own thread; the answer comes back queued, and the request goes once it has
    // been handed on. Requests still running when this object goes end with it, silently.
    new CurlGet(url, m_http, std::move(done), m_requests.get());
}
