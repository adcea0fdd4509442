#include "app/StartChecks.h"

#include "app/FatalEnd.h"
#include "package/TLxVP.h"
#include "support/TextTable.h"

#include <QDir>
#include <QFileInfo>

namespace talvora {

QStringList requiredFiles()
{
    return {tx(Text::ContentPackageFile), tx(Text::DefaultCharacterAFile), tx(Text::DefaultCharacterBFile),
            tx(Text::HelpFile)};
}

bool contentPackageHasMarker(const QString& programDir)
{
    TLxVP package;
    if (const package::Status opened = package.OpenArchive(programDir + tx(Text::ContentPackageFile)); !opened)
        endProcess(opened.error());
    const bool found = package.IndexOfEntry(tx(Text::ContentMarkerEntry)) >= 0;
    package.CloseArchive();
    return found;
}

QStringList missingFiles(const QString& programDir, const QStringList& required)
{
    QStringList missing;
    for (const QString& name : required)
        if (!QFileInfo(programDir + name).isFile())
            missing.append(name);
    return missing;
}

} // namespace talvora
