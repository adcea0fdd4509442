// Fuzzes the names of loose dialogue files: the input's first line (up to a newline byte that
// is not part of the name, or 200 bytes) names a *.dialog.txt file with one sentence pair; the
// rest of the input is a second file's name. Whatever the names hold (line breaks, control
// characters, bytes that are not UTF-8), the library that the import writes reads back whole
// at the next start, and its titles carry no line break or control character.
#include "FuzzScratch.h"
#include "library/CustomSceneLibrary.h"

#include <QFile>

#include <cstdint>
#include <cstdlib>

using namespace talvora;
using talvora::fuzz::scratch;

namespace {

constexpr qsizetype kMaxNameBytes = 200; // with the suffix, within the system's 255

void writeDialogue(const QDir& dir, QByteArray name)
{
    name.replace('/', '_');
    name.replace('\0', '_');
    const QByteArray path = QFile::encodeName(dir.path()) + '/' + name.left(kMaxNameBytes) + ".dialog.txt";
    QFile f(QFile::decodeName(path));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write("おはよう。   早上好。\r\n");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::setUpScratch("names");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QDir dir = fuzz::emptyScratch();
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype split = input.indexOf("\n\n");
    writeDialogue(dir, split < 0 ? input : input.left(split));
    if (split >= 0)
        writeDialogue(dir, input.mid(split + 2));
    const QString library = dir.filePath(QStringLiteral("custom.lxp"));
    {
        CustomSceneLibrary lib(library);
        const DialogueImport report = lib.importDialogueFiles(scratch());
        if (lib.titles() != report.titles() || !dialogueImportMessage(report) != report.files.isEmpty())
            std::abort();
    }
    if (CustomSceneLibrary::setAsideIfDamaged(library))
        std::abort();
    const CustomSceneLibrary again(library);
    if (again.titles().size() != again.numbers().size())
        std::abort();
    for (const QString& title : again.titles()) {
        if (CustomSceneLibrary::titleProblem(title))
            std::abort();
        for (const QChar c : title)
            if (c.category() == QChar::Other_Control)
                std::abort();
    }
    return 0;
}
