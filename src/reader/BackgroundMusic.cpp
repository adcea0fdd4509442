#include "reader/BackgroundMusic.h"

#include "support/Clock.h"
#include "support/TLxJS.h"
#include "support/Trace.h"

#include <QFileInfo>

namespace talvora {

namespace {

constexpr int kEndOfTrackPollMs = 330;

} // namespace

BackgroundMusic::BackgroundMusic(Settings& settings, Hooks hooks, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_hooks(std::move(hooks))
    , m_timer(clock().createTimer(this))
{
    m_timer->setInterval(kEndOfTrackPollMs);
    connect(m_timer, &ClockTimer::timeout, this, &BackgroundMusic::endOfTrackTimer);
    m_player.setVolume(m_settings.MusicVolume);
}

BackgroundMusic::~BackgroundMusic() = default;

void BackgroundMusic::startUp(const QString& namesFile, const QString& pathsFile)
{
    if (m_settings.FirstRun) {
        m_settings.FirstRun = false;
        LoadDefaultPlaylist();
    } else if (QFileInfo(namesFile).isFile() && QFileInfo(pathsFile).isFile()) {
        TLxJS names;
        TLxJS paths;
        (void)names.loadFromFile(namesFile);
        (void)paths.loadFromFile(pathsFile);
        m_names = names.Lines;
        m_paths = paths.Lines;
    }
    if (m_names.isEmpty()) {
        LoadDefaultPlaylist();
        m_settings.MusicIndex = 0;
    }
    emit playlistChanged();
    if (!m_paths.isEmpty() && !m_names.isEmpty() && m_settings.AutoPlayMusic)
        PlayCurrent();
}

void BackgroundMusic::LoadDefaultPlaylist()
{
    m_names = m_hooks.defaultNames();
    m_paths.clear();
    for (const QString& name : std::as_const(m_names))
        m_paths.append(m_hooks.defaultFolder + name);
}

void BackgroundMusic::PlayCurrent()
{
    if (m_paths.isEmpty())
        return;
    DropMissingTracks();
    int& index = m_settings.MusicIndex;
    if (index < 0 || index >= m_paths.size())
        index = 0;
    m_playing = false;
    if (m_paths.isEmpty() || index >= m_names.size()) {
        m_timer->stop();
        return;
    }
    const QString path = m_paths.at(index);
    if (!QFileInfo::exists(path)) {
        m_player.stop();
        return;
    }
    if (!m_player.open(path)) {
        m_timer->stop();
        m_hooks.showError(m_player.errorText());
        return;
    }
    m_player.play();
    m_playing = true;
    trace::write(QStringLiteral("music"), QStringLiteral("play"), QFileInfo(path).fileName());
    emit started(index);
    m_timer->start();
}

void BackgroundMusic::DropMissingTracks()
{
    m_currentDropped = false;
    bool dropped = false;
    int& index = m_settings.MusicIndex;
    for (qsizetype i = m_paths.size() - 1; i >= 0; --i) {
        if (QFileInfo::exists(m_paths.at(i)))
            continue;
        m_paths.removeAt(i);
        if (i < m_names.size())
            m_names.removeAt(i);
        dropped = true;
        // MusicIndex keeps naming the same track, or the one after it when it was this one.
        if (i < index)
            --index;
        else if (i == index)
            m_currentDropped = true;
    }
    if (dropped)
        emit playlistChanged();
}

void BackgroundMusic::endOfTrackTimer()
{
    if (!m_playing || m_player.position() != m_player.length())
        return;
    DropMissingTracks();
    const Settings& s = m_settings;
    if (!s.RepeatPlay && !s.SinglePlay) {
        stopPlaying();
        return;
    }
    int& index = m_settings.MusicIndex;
    if (s.RandomPlay) {
        // Any entry but the one that just ended (that one is gone when it was dropped); with
        // a single entry, that entry again.
        const int count = static_cast<int>(m_paths.size());
        const bool excludeCurrent = !m_currentDropped && index >= 0 && index < count && count > 1;
        if (excludeCurrent) {
            const int drawn = m_hooks.draw(count - 1);
            index = drawn >= index ? drawn + 1 : drawn;
        } else if (count > 1) {
            index = m_hooks.draw(count);
        }
    } else if (!s.SinglePlay && !m_currentDropped) {
        ++index;
    }
    PlayCurrent();
}

void BackgroundMusic::stopPlaying()
{
    m_playing = false;
    m_timer->stop();
    trace::write(QStringLiteral("music"), QStringLiteral("stop"));
}

void BackgroundMusic::SinglePlayMenuClick(int tag, bool checked)
{
    Settings& s = m_settings;
    switch (tag) {
    case 1: s.AutoPlayMusic = checked; break;
    case 2: s.RepeatPlay = checked; break;
    case 3:
        s.RandomPlay = checked;
        if (checked)
            s.SinglePlay = false;
        break;
    case 4:
        s.SinglePlay = checked;
        if (checked)
            s.RandomPlay = false;
        break;
    default: return;
    }
    if (s.AutoPlayMusic && !m_playing)
        PlayCurrent();
}

void BackgroundMusic::BackPlayMenuClick(int tag)
{
    switch (tag) {
    case 1:
        --m_settings.MusicIndex;
        PlayCurrent();
        break;
    case 2: PlayCurrent(); break;
    case 3:
        m_player.stop();
        stopPlaying();
        break;
    case 4:
        ++m_settings.MusicIndex;
        PlayCurrent();
        break;
    default: break;
    }
}

void BackgroundMusic::PlayListItemClick(int position)
{
    if (m_playing && position == m_settings.MusicIndex)
        return;
    m_settings.MusicIndex = position;
    PlayCurrent();
}

QString BackgroundMusic::currentName() const
{
    const int index = m_settings.MusicIndex;
    return index >= 0 && index < m_names.size() ? m_names.at(index) : QString();
}

bool BackgroundMusic::setPlaylist(QStringList names, QStringList paths)
{
    const bool changed = paths != m_paths;
    m_names = std::move(names);
    m_paths = std::move(paths);
    return changed;
}

void BackgroundMusic::afterOptions(const QString& rememberedName, bool listChanged)
{
    int& index = m_settings.MusicIndex;
    index = 0;
    for (int i = 0; i < m_names.size(); ++i) {
        if (m_names.at(i).compare(rememberedName, Qt::CaseInsensitive) == 0) {
            index = i;
            break;
        }
    }
    if (listChanged) {
        if (m_names.isEmpty()) {
            LoadDefaultPlaylist();
            index = 0;
        }
        emit playlistChanged();
        emit marked(index);
    }
    if (currentName() != rememberedName)
        PlayCurrent();
}

void BackgroundMusic::settingsChanged(const SettingsChange& change)
{
    if (change.changed(&Settings::MusicVolume))
        m_player.setVolume(m_settings.MusicVolume);
}

void BackgroundMusic::shutDown()
{
    m_player.stop();
    m_playing = false;
    m_timer->stop();
}

} // namespace talvora
