#pragma once
// The program's one trace sink. Loaders, painters and editors hand it progress texts (values
// as they are read, what a popup selected); it discards them. Nothing is written, shown or
// kept, so a trace never costs a file or a console line, and whoever wants to follow a run
// under a debugger has one place to put a breakpoint.

#include <QString>

#include <functional>

inline void trace(const QString &) {}

// A sink a reader is handed, which builds its texts only when the sink is set.
using TraceSink = std::function<void(const QString &)>;

// The sink for readers that would build a text for every item they read (the set document's):
// none, since `trace` keeps nothing, so those texts cost nothing. To follow such a read under
// a debugger, return `trace` here.
inline TraceSink traceListener() { return TraceSink(); }
