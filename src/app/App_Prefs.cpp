#include "app/App.h"

// The preferences file: read at start-up, written at quit.

void App::ReadPrefs() {}

void App::WritePrefs() {}
