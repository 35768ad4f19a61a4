#pragma once
// What every fuzz target shares. A target is one file fuzz_<name>.cpp that defines the two
// libFuzzer entry points below; built with -DQUILLET_FUZZ=ON under clang it is a libFuzzer
// program, and in every build it is also linked with ReplayMain.cpp into <name>_replay, which
// feeds it the files of the seed corpus and the reproducers of faults once fixed.
//
// A target does what the program does with untrusted bytes and then checks what the code
// promises about the result. A broken promise aborts, so the fuzzer keeps the input as a crash.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace Fuzz {

// The input as bytes without a copy: a read past its end lands outside the fuzzer's buffer,
// where AddressSanitizer sees it. Valid only during the call.
inline QByteArray bytes(const uint8_t *data, size_t size) {
    return QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
}

[[noreturn]] inline void fail(const char *file, int line, const char *condition, const QString &detail) {
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
    if (!detail.isEmpty())
        std::fprintf(stderr, "  %s\n", detail.toUtf8().constData());
    std::fflush(stderr);
    std::abort();
}

// A QGuiApplication on the offscreen platform, for targets that draw, measure text or print.
// Made once and kept for the life of the process.
void needGui();

}  // namespace Fuzz

#define FUZZ_CHECK(condition, detail)                             \
    do {                                                          \
        if (!(condition))                                         \
            Fuzz::fail(__FILE__, __LINE__, #condition, (detail)); \
    } while (false)
