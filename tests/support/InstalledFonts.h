#pragma once
// The families installed on this machine as a font index: what the program's own platform
// lists, for tests and benchmarks that draw texts without a design window.

#include "platform/FontIndex.h"

#include <QFontDatabase>

inline FontIndex installedFonts() {
    static const FontIndex fonts(QFontDatabase::families());
    return fonts;
}
