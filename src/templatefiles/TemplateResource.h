#pragma once
// The installed standard table: the bytes of "template.txt" in the folder "Resources" beside
// the folder that holds the program. Read at most once per run; a missing or unreadable table
// gives empty bytes for the rest of the run.

#include <QByteArray>

QByteArray templateResource();

// Forgets what was read, so the next call reads the installed table again. For tests only.
void resetTemplateResourceForTesting();
