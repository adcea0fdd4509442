#pragma once
// The background music behind the reading: the playlist (display names and full paths, line
// for line), the current entry (Settings::MusicIndex) and the play modes of the settings
// (RepeatPlay, RandomPlay, SinglePlay, AutoPlayMusic, MusicVolume). One track plays at a time
// through the music player; a 330 ms clock timer watches for the end of a track and then goes
// on as the modes say: the next entry (wrapping), another entry at random (never the same
// twice in a row), the same entry again, or nothing.
//
// Files that disappear leave the playlist the next time a track starts or ends. A file the
// player cannot open gives one error message and nothing plays.
#include "audio/MusicPlayer.h"
#include "support/Settings.h"
#include "support/SettingsChange.h"

#include <QObject>
#include <QStringList>

#include <functional>

namespace talvora {

class ClockTimer;

class BackgroundMusic : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // The display names of the default playlist; its files lie in `defaultFolder`
        // (with a trailing separator).
        std::function<QStringList()> defaultNames;
        QString defaultFolder;
        // Reports a file the player cannot open.
        std::function<void(const QString& message)> showError;
        // A number from 0 to bound - 1, each equally likely: the random order.
        std::function<int(int bound)> draw;
    };

    BackgroundMusic(Settings& settings, Hooks hooks, QObject* parent = nullptr);
    ~BackgroundMusic() override;

    const QStringList& names() const { return m_names; }
    const QStringList& paths() const { return m_paths; }
    // A track was started here and has neither ended nor been stopped.
    bool isPlaying() const { return m_playing; }
    audio::MusicPlayer& player() { return m_player; }

    // The playlist at start-up: on the first run the default playlist, else the two playlist
    // files when both exist; an empty playlist becomes the default one at entry 0. Then the
    // submenu is built and, with AutoPlayMusic, the current entry plays.
    void startUp(const QString& namesFile, const QString& pathsFile);
    void LoadDefaultPlaylist();
    // Plays entry MusicIndex from its start (entry 0 when MusicIndex lies outside the list).
    void PlayCurrent();
    // Removes the entries whose file no longer exists.
    void DropMissingTracks();

    // The "背景音乐" submenu: the mode items (1 auto-play, 2 repeat, 3 random, 4 single
    // track) with their new check mark, the play items (1 previous, 2 play, 3 pause, 4 next)
    // and an entry of the playlist submenu by its position.
    void SinglePlayMenuClick(int tag, bool checked);
    void BackPlayMenuClick(int tag);
    void PlayListItemClick(int position);

    // For the options dialog. The display name of entry MusicIndex (empty when there is none),
    // to remember before the dialog opens.
    QString currentName() const;
    // Replaces the playlist; true when the paths differ from the ones before.
    bool setPlaylist(QStringList names, QStringList paths);
    void setIndex(int index) { m_settings.MusicIndex = index; }
    // After the dialog has closed: MusicIndex follows the remembered name (0 when it is gone);
    // a changed list is refilled with the default playlist when empty and its submenu rebuilt;
    // when the name at MusicIndex is not the remembered one, that entry plays.
    void afterOptions(const QString& rememberedName, bool listChanged);

    // The player's level follows MusicVolume.
    void settingsChanged(const SettingsChange& change);
    // At exit: the player and the timer stop.
    void shutDown();

signals:
    // The playlist's entries changed: the submenu is built again from names().
    void playlistChanged();
    // Entry `position` started playing.
    void started(int position);
    // The submenu, built again after the options dialog, marks entry `position`.
    void marked(int position);

private:
    void endOfTrackTimer();
    void stopPlaying();

    Settings& m_settings;
    Hooks m_hooks;
    QStringList m_names;
    QStringList m_paths;
    audio::MusicPlayer m_player;
    ClockTimer* m_timer;
    bool m_playing = false;
    // The last DropMissingTracks removed the entry at MusicIndex, which now holds the next one.
    bool m_currentDropped = false;
};

} // namespace talvora
