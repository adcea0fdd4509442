// Fuzzes the ID3 readers: any file (tags at either end, or none) reads without a crash, and a
// tag written back over it reads again.
#include "FuzzInput.h"
#include "export/Id3Tags.h"

#include <cstdint>

using namespace talvora::mp3;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = talvora::fuzz::inputFile(data, size, QStringLiteral("in.mp3"));
    TID3v1 v1;
    if (v1.ReadTag(path))
        (void)v1.WriteTag(path);
    TID3v2 v2;
    if (v2.ReadTag(path)) {
        (void)v2.render();
        (void)v2.WriteTag(path);
        (void)v2.ReadTag(path);
    }
    return 0;
}
