#include "app/StartChecks.h"

#include "support/TextTable.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace talvora {

QStringList requiredFiles()
{
    return {tx(Text::HelpFile)};
}

QStringList missingFiles(const QString& programDir, const QStringList& required)
{
    QStringList missing;
    for (const QString& name : required)
        if (!QFileInfo(programDir + name).isFile())
            missing.append(name);
    return missing;
}

bool SingleInstance::acquire()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    m_lock = std::make_unique<QLockFile>(folder + u'/' + tx(Text::SingleInstanceLock));
    m_lock->setStaleLockTime(0);
    return m_lock->tryLock(0);
}

} // namespace talvora
