// Runs a fuzz target over files, without libFuzzer: every file of each directory argument (or
// each file argument) is passed to LLVMFuzzerTestOneInput once. A target that aborts fails the
// run, so the seed corpus and the kept regression inputs are ordinary tests. A folder that is
// not there holds no inputs yet (a new target without seeds, a target with no findings); one
// that is there and cannot be read fails the run, as does a file that cannot be read.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int *argc, char ***argv);

int main(int argc, char **argv)
{
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    int replayed = 0;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        const QFileInfo info(argument);
        QStringList files;
        if (!info.exists()) {
            std::fprintf(stderr, "no inputs in %s\n", qPrintable(argument));
            continue;
        }
        if (info.isDir()) {
            const QDir dir(argument);
            if (!info.isReadable() || !info.isExecutable()) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(argument));
                return 1;
            }
            for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
                if (!name.startsWith(QLatin1Char('.')) && !name.endsWith(QLatin1String(".md")))
                    files.append(dir.filePath(name));
            }
        } else {
            files.append(argument);
        }
        for (const QString &path : files) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
                return 1;
            }
            const QByteArray input = file.readAll();
            std::fprintf(stderr, "replaying %s (%lld bytes)\n", qPrintable(path), static_cast<long long>(input.size()));
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(input.constData()), size_t(input.size()));
            ++replayed;
        }
    }
    std::fprintf(stderr, "%d inputs replayed\n", replayed);
    return 0;
}
