// Unpacks arbitrary bytes as a theme package. Besides the sanitizers it checks that a refused
// package writes nothing and that an accepted one writes only plain files into the target,
// within the package bounds.
#include "packages/ZLibCompression.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Aborts, so the fuzzer records the input that broke the condition.
static void Check(bool condition, const char* what) {
    if (!condition) {
        fprintf(stderr, "invariant broken: %s\n", what);
        abort();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The root is shared by all inputs. The target sits two folders deep, so that writes beside it
    // or above it can be seen.
    static QTemporaryDir root;
    const QString package = root.path() + QStringLiteral("/in.dtp");
    const QString target = root.path() + QStringLiteral("/a/b/out");
    {
        QFile file(package);
        if (!file.open(QIODevice::WriteOnly))
            abort();
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    bool refused = false;
    try {
        // A refusal arrives as EPackageError; any other exception is not caught here.
        TZLibCompression().DecompressFiles(package, target);
    } catch (const EPackageError&) {
        refused = true;
    }
    if (refused) {
        Check(!QFileInfo::exists(target), "a refused package created its folder");
    } else {
        const QFileInfoList entries = QDir(target).entryInfoList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        qint64 total = 0;
        for (const QFileInfo& entry : entries) {
            Check(entry.isFile() && !entry.isSymLink(), "something other than a plain file");
            total += entry.size();
        }
        // Deflate expands at most about 1032 times, so more output than that cannot have come from
        // this input.
        Check(total <= qint64(size) * 1032, "more output than deflate can produce");
        Check(entries.size() <= 10000, "more files than a package may hold");
        Check(total <= qint64(256) * 1024 * 1024, "more bytes than a package may hold");
    }
    // Nothing may appear beside the target.
    const QStringList top =
        QDir(root.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // Only the package and the folder holding the target may exist at the root.
    for (const QString& name : top)
        Check(name == QLatin1String("in.dtp") || name == QLatin1String("a"),
              "a file outside the target");
    // Removing a/ lets each input start without a target, so the check for refused packages holds
    // for every input.
    QDir(root.path() + QStringLiteral("/a")).removeRecursively();
    return 0;
}
