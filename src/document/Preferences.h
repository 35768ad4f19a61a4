#pragma once
// The application-wide settings the windows read: the printer offsets that a new design
// window's fields start with (kept in the preferences file from one run to the next) and the
// direction of the item editors' wheel. The application object holds them for the whole run
// and hands them to every design window it makes, which hands them on to its item editors:
// nothing below the application object fetches them from it.

struct Preferences {
    double printerLeft = 0;
    double printerTop = 0;
    bool prefsInvertScrollWheelPolarity = false;  // never set by the program
};
