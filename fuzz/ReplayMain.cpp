// Runs a fuzz target over saved inputs without libFuzzer: every file named on the command
// line, and every file inside the folders named (in name order, sub-folders included; names
// starting with "." are left out). Each input is handed over in a buffer of exactly its size,
// as libFuzzer does, so a read past its end is seen by AddressSanitizer. A failed check or a
// sanitizer report ends the program; a folder or file that is not there is an error too, so a
// mistyped path never passes for an empty corpus.

#include "FuzzSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>
#include <vector>

int main(int argc, char **argv) {
    QStringList files;
    for (int i = 1; i < argc; ++i) {
        const QString path = QString::fromLocal8Bit(argv[i]);
        const QFileInfo info(path);
        if (info.isFile()) {
            files << path;
        } else if (info.isDir()) {
            QStringList found;
            QDirIterator it(path, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString file = it.next();
                if (!it.fileName().startsWith(QLatin1Char('.')))
                    found << file;
            }
            found.sort();
            files << found;
        } else {
            std::fprintf(stderr, "%s: no such file or folder: %s\n", argv[0], argv[i]);
            return 2;
        }
    }
    if (files.isEmpty()) {
        std::fprintf(stderr, "usage: %s FILE-OR-FOLDER...  (no inputs found)\n", argv[0]);
        return 2;
    }

    int fuzzArgc = 1;
    char **fuzzArgv = argv;
    LLVMFuzzerInitialize(&fuzzArgc, &fuzzArgv);
    for (const QString &file : std::as_const(files)) {
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "%s: cannot read %s\n", argv[0], qPrintable(file));
            return 2;
        }
        const QByteArray content = in.readAll();
        std::fprintf(stderr, "replaying %s (%lld bytes)\n", qPrintable(file), (long long)content.size());
        std::fflush(stderr);
        // Exactly the input's size, with nothing after it.
        std::vector<uint8_t> buffer(content.begin(), content.end());
        LLVMFuzzerTestOneInput(buffer.data(), buffer.size());
    }
    std::printf("%lld inputs replayed\n", (long long)files.size());
    return 0;
}
