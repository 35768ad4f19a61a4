#pragma once
// The program's one trace sink. Loaders, painters and editors hand it progress texts (values
// as they are read, what a popup selected); it discards them. Nothing is written, shown or
// kept, so a trace never costs a file or a console line, and whoever wants to follow a run
// under a debugger has one place to put a breakpoint.

#include <QString>

inline void trace(const QString &) {}
