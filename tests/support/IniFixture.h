#pragma once
// An INI file on disk holding `content` (any line ends), loaded.
#include "support/IniFile.h"
#include "support/TLxJS.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace talvora::testing {

inline IniFile loadedIni(const QTemporaryDir& dir, const QByteArray& content)
{
    const QString path = dir.filePath(QStringLiteral("t.ini"));
    TLxJS text;
    text.loadFromBytes(content);
    EXPECT_TRUE(text.saveToFile(path));
    IniFile ini(path);
    ini.load();
    return ini;
}

} // namespace talvora::testing
