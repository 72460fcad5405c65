// Feeds every kept fuzz input (tests/fixtures/fuzz/<target>/*) to its target's entry function,
// the same one the libFuzzer harness calls. A crash or a sanitizer report ends the test; the
// file being fed is printed first, so the failing input is named.
#include "FuzzEntries.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_replay FOLDER\n");
        return 2;
    }
    kv::fuzz::Init();
    const QDir root(QString::fromLocal8Bit(argv[1]));
    if (!root.exists()) {
        std::fprintf(stderr, "no folder %s\n", argv[1]);
        return 2;
    }
    int fed = 0;
    for (const QString& target : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const kv::fuzz::Entry entry = kv::fuzz::FindEntry(target.toLatin1().constData());
        if (!entry) {
            std::fprintf(stderr, "folder %s names no fuzz target\n", qPrintable(target));
            return 1;
        }
        for (const QString& name : QDir(root.filePath(target)).entryList(QDir::Files, QDir::Name)) {
            const QString path = root.filePath(target + u'/' + name);
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
                return 1;
            }
            const QByteArray data = f.readAll();
            std::printf("%s (%lld bytes)\n", qPrintable(path), static_cast<long long>(data.size()));
            std::fflush(stdout);
            entry(reinterpret_cast<const std::uint8_t*>(data.constData()), std::size_t(data.size()));
            ++fed;
        }
    }
    std::printf("%d inputs replayed\n", fed);
    return fed > 0 ? 0 : 1;
}
