/*
 * Keeps the one installed DesktopServices pointer; desktop() asserts that one is installed, a
 * check only debug builds make.
 */
#include "desktop/DesktopServices.h"

#include <QtGlobal>

namespace {
DesktopServices *g_desktop = nullptr;
}

DesktopServices &desktop() {
    Q_ASSERT_X(g_desktop, "desktop()", "no DesktopServices installed");
    return *g_desktop;
}

DesktopServices *setDesktop(DesktopServices *services) {
    DesktopServices *previous = g_desktop;
    g_desktop = services;
    return previous;
}
