#include "support/SettingsStore.h"

#include "support/FileAside.h"
#include "support/Log.h"
#include "support/TLxJS.h"
#include "support/TextTable.h"

#include <QDir>

namespace talvora {

namespace {

QString unableToWrite(const QString& path)
{
    return QString(tx(Text::UnableToWrite)).replace(QStringLiteral("%s"), QDir::toNativeSeparators(path));
}

} // namespace

SettingsStore::SettingsStore(const UserFiles& files, bool windowEffects)
    : m_files(files)
    , m_windowEffects(windowEffects)
    , m_ini(files.settingsFile(tx(Text::SettingsFileName)))
{
}

Settings SettingsStore::load(const std::function<int()>& randomSkin)
{
    for (const QString& path : {m_ini.path(), m_files.dataFile(tx(Text::PlaylistNamesFile)),
                                m_files.dataFile(tx(Text::PlaylistPathsFile))})
        TLxJS::removeUnfinishedSaves(path);
    m_ini.load();
    if (m_ini.loadedGarbage()) {
        m_setAside = setFileAside(m_ini.path());
        qCWarning(lcApp).noquote() << "the settings file" << m_ini.path() << "holds no settings; kept as"
                                   << m_setAside.value_or(QStringLiteral("(cannot be renamed)"));
        m_ini.load();
    }
    return Settings::read(m_ini, m_windowEffects, randomSkin);
}

QString SettingsStore::save(Settings& settings, const QStringList& playlistNames, const QStringList& playlistPaths,
                            const std::function<void(const QString& path)>& openTarget)
{
    settings.write(m_ini, m_windowEffects);
    const QString section = settingskeys::mainSection();
    if (!settings.FirstExitDone) {
        openTarget(m_files.programDir() + tx(Text::FirstExitTarget));
        settings.FirstExitDone = true;
        m_ini.writeBool(section, settingskeys::firstExitKey(), true);
    }
    m_ini.writeBool(section, QStringLiteral("ShowQMRMBTip"), settings.ShowQMRMBTip);
    // One atomic write instead of a write per key: a refused write then leaves the old file
    // whole rather than half updated.
    if (!m_ini.flush())
        return unableToWrite(m_ini.path());

    const QString playlistFolder = m_files.dataFile(tx(Text::PlaylistFolder));
    if (!QDir().mkpath(playlistFolder))
        return unableToWrite(playlistFolder);
    TLxJS list;
    const std::pair<Text, const QStringList*> files[] = {{Text::PlaylistNamesFile, &playlistNames},
                                                         {Text::PlaylistPathsFile, &playlistPaths}};
    for (const auto& [name, lines] : files) {
        list.Lines = *lines;
        const QString path = m_files.dataFile(tx(name));
        if (!list.saveToFile(path))
            return unableToWrite(path);
    }
    return {};
}

QString SettingsStore::userName() const
{
    return m_ini.readString(settingskeys::sharedSection(), tx(Text::UserNameKey), QString());
}

bool SettingsStore::saveUserName(const QString& name)
{
    m_ini.writeString(settingskeys::sharedSection(), tx(Text::UserNameKey), name);
    return m_ini.flush();
}

} // namespace talvora
