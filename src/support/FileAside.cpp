#include "support/FileAside.h"

#include "support/TextTable.h"

#include <QFile>
#include <QFileInfo>

namespace talvora {

QString freeFileName(const QDir& dir, const QString& base, const QString& suffix)
{
    QString name = base + suffix;
    for (int k = 2; QFileInfo::exists(dir.filePath(name)); ++k)
        name = QStringLiteral("%1 (%2)%3").arg(base).arg(k).arg(suffix);
    return dir.filePath(name);
}

std::optional<QString> setFileAside(const QString& path)
{
    const QFileInfo info(path);
    const QString aside = freeFileName(info.dir(), info.fileName(), tx(Text::DamagedFileSuffix));
    if (!QFile::rename(path, aside))
        return std::nullopt;
    return aside;
}

} // namespace talvora
