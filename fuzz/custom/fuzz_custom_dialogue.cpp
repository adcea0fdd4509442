// Fuzzes the start-up import of a loose dialogue file: every input becomes a *.dialog.txt file
// in a scratch folder, which is imported into a scratch library. The file is imported (and
// renamed) exactly when it holds a sentence pair, and the import never crashes or ends the
// process.
#include "FuzzScratch.h"
#include "library/CustomSceneLibrary.h"

#include <QFile>

#include <cstdint>
#include <cstdlib>

using namespace talvora;
using talvora::fuzz::scratch;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::setUpScratch("dialogue");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QDir dir = fuzz::emptyScratch();
    {
        QFile f(dir.filePath(QStringLiteral("fuzz.dialog.txt")));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    CustomSceneLibrary lib(dir.filePath(QStringLiteral("custom.lxp")));
    const QStringList imported = lib.importDialogueFiles(scratch()).titles();
    const bool left = QFile::exists(dir.filePath(QStringLiteral("fuzz.dialog.txt")));
    if (imported.isEmpty() != left)
        std::abort();
    if (!imported.isEmpty() && (lib.count() != 1 || !lib.sentenceLines(0)))
        std::abort();
    return 0;
}
