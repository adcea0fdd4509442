// Fuzzes the settings loader on any file: it loads in time linear in the file's size (the
// fuzzer's timeout catches a quadratic one), and the file written back from what was loaded
// loads to the same file again.
#include "FuzzInput.h"
#include "support/IniFile.h"
#include "support/TLxJS.h"

#include <cstdint>
#include <cstdlib>

using namespace talvora;

namespace {

QStringList linesOf(const QString& path)
{
    TLxJS text;
    return text.loadFromFile(path) ? text.Lines : QStringList{QStringLiteral("unreadable")};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = fuzz::inputFile(data, size, QStringLiteral("loader.ini"));
    IniFile ini(path);
    ini.load();
    // A key of the first section, changed, reads back as written.
    ini.writeString(QStringLiteral("Fuzz"), QStringLiteral("Key"), QStringLiteral("value"));
    if (ini.readString(QStringLiteral("fuzz"), QStringLiteral("KEY"), {}) != QStringLiteral("value"))
        std::abort();
    if (!ini.flush())
        std::abort();
    const QStringList first = linesOf(path);
    IniFile again(path);
    again.load();
    if (!again.flush() || linesOf(path) != first)
        std::abort();
    return 0;
}
