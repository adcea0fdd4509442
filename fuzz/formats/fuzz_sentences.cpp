// Fuzzes the sentence file parser: any bytes, read as the program reads a sentence file
// (GB18030 text, any line ends), give parallel lists of pairs and never a crash.
#include "library/SceneCatalogue.h"
#include "support/TLxJS.h"

#include <cstdint>
#include <cstdlib>

using namespace talvora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TLxJS text;
    text.loadFromBytes(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    QStringList japanese, chinese;
    parseSentencePairs(text.Lines, japanese, chinese);
    if (japanese.size() != chinese.size() || japanese.size() > text.Lines.size())
        std::abort();
    return 0;
}
