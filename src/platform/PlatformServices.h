#pragma once
// What the logic asks of the system it runs on: where the user's documents are and where the
// running program is. The program installs the Qt implementation at start; tests install a
// scripted one whose folders live in a temporary directory. Everything else the desktop gives
// (dialogs, the clock, fonts, the network) only the windows ask for, through an interface of
// their own.

#include <QString>

class PlatformServices {
public:
    virtual ~PlatformServices() = default;

    // Folders (absolute paths, existing or creatable).
    virtual QString documentsFolder() = 0;
    virtual QString executableFolder() = 0;  // folder holding the running program
};

// The one instance the program uses. Never null once the program or a test has installed one.
PlatformServices &platform();
// Installs `services` (not owned) and returns the previous one.
PlatformServices *setPlatform(PlatformServices *services);
