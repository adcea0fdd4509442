// Fuzzes the settings file: any file reads into settings within their ranges (or the
// defaults), and writing them back gives a file that reads the same.
#include "FuzzInput.h"
#include "support/IniFile.h"
#include "support/Settings.h"
#include "support/TextTable.h"

#include <cstdint>
#include <cstdlib>

using namespace talvora;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    TextTable::fill();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = fuzz::inputFile(data, size, QStringLiteral("talvora.ini"));
    IniFile ini(path);
    ini.load();
    Settings settings = Settings::read(ini, true, [] { return 1; });
    settings.write(ini, true);
    if (!ini.flush())
        std::abort();
    IniFile again(path);
    again.load();
    const Settings reread = Settings::read(again, true, [] { return 1; });
    if (reread.AgentRepeat != settings.AgentRepeat || reread.AgentInterval != settings.AgentInterval
        || reread.BigScene != settings.BigScene || reread.SmallScene != settings.SmallScene)
        std::abort();
    return 0;
}
