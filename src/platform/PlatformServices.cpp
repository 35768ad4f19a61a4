/*
 * Holds the installed PlatformServices pointer, not owned; platform() asserts one is installed,
 * and setPlatform swaps it.
 */
#include "platform/PlatformServices.h"

#include <QtGlobal>

namespace {
PlatformServices *g_platform = nullptr;
}

PlatformServices &platform() {
    Q_ASSERT_X(g_platform, "platform()", "no PlatformServices installed");
    return *g_platform;
}

PlatformServices *setPlatform(PlatformServices *services) {
    PlatformServices *previous = g_platform;
    g_platform = services;
    return previous;
}
