/*
 * Makes one QGuiApplication for the whole process, offscreen unless QT_QPA_PLATFORM already names
 * a platform.
 */
#include "FuzzSupport.h"

#include <QGuiApplication>

namespace Fuzz {

void needGui() {
    if (QGuiApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Static, since the application keeps argc and argv for its whole life.
    static int argc = 1;
    static char name[] = "quillet-fuzz";
    static char *argv[] = {name, nullptr};
    static QGuiApplication *app = new QGuiApplication(argc, argv);
    Q_UNUSED(app);
}

}  // namespace Fuzz
