// Fuzzes reading a shared custom scene library (*.SKC): every input is written to a file and
// read as the import does, then the dialogues offered are added to a scratch library. A hostile
// file must give an error or cleaned dialogues, never a crash, a sanitizer report or the end of
// the process; the titles offered carry no control characters or path separators.
#include "FuzzScratch.h"
#include "library/CustomSceneLibrary.h"

#include <QFile>

#include <cstdint>
#include <cstdlib>

using namespace talvora;
using talvora::fuzz::scratch;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::setUpScratch("shared");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QDir dir(scratch());
    const QString path = dir.filePath(QStringLiteral("in.SKC"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    const auto shared = CustomSceneLibrary::readShared(path);
    if (!shared.error.isEmpty() && !shared.dialogues.isEmpty())
        std::abort();
    for (const auto& d : shared.dialogues) {
        if (d.title.size() > CustomSceneLibrary::kMaxTitleLength || d.title.contains(u'/') || d.title.contains(u'\\'))
            std::abort();
        for (const QChar c : d.title)
            if (c.category() == QChar::Other_Control)
                std::abort();
    }
    if (!shared.dialogues.isEmpty()) {
        const QString library = dir.filePath(QStringLiteral("custom.lxp"));
        QFile::remove(library);
        CustomSceneLibrary lib(library);
        if (!lib.addShared(shared.dialogues.mid(0, 8)))
            std::abort();
        QFile::remove(library);
    }
    return 0;
}
