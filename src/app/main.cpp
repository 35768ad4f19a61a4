#include <QApplication>
#include <QGuiApplication>
#include <QStringList>
#include <QTimer>

#include "app/App.h"
#include "app/QtPlatform.h"
#include "platform/HeapTuning.h"
#include "platform/SafeSave.h"

int main(int argc, char **argv) {
    // A file size limit makes a save fail with its reason instead of ending the program with
    // every window's unsaved work.
    SafeSave::takeSizeLimitsAsErrors();
    // Print runs of many pages would otherwise return and fault in a 10 MB buffer per page.
    KeepLargeBlocksInHeap();
    // High-resolution displays: scale by the exact factor, before anything else of ours.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillet"));
    // Ties the windows to the installed desktop entry (its name and icon in task bars).
    QGuiApplication::setDesktopFileName(QStringLiteral("quillet"));
    // Closing the last design window quits through the application object's quit path.
    QApplication::setQuitOnLastWindowClosed(false);

    QtPlatform platformServices;
    setPlatform(&platformServices);
    setDesktop(&platformServices);

    App quillet;
    quillet.SetVersionData();
    QApplication::setApplicationVersion(quillet.shortVersion);
    quillet.InstallMenuBar();
    quillet.AddMenuHandlers();

    // Files named on the command line are the system's open-document requests; a start
    // without any asks for a new document. The application's Open event comes first.
    const QStringList files = application.arguments().mid(1);
    QTimer::singleShot(0, &quillet, [&quillet, files] { quillet.Launched(files); });

    const int code = application.exec();
    quillet.Event_Close();
    setDesktop(nullptr);
    setPlatform(nullptr);
    return code;
}
