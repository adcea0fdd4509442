#pragma once
// The running reader: the content package, the word bar with its popup menu, the scene
// catalogue, the two characters, the reading engine, the tool frame and the background music,
// built in that order from settings read before. It is what the reading engine asks of the
// characters and of the bar, opens the tool windows of the registry, and runs the start-up
// steps on the bar's first showing and the exit steps after the message loop.
#include "library/PackageFile.h"
#include "library/SceneCatalogue.h"
#include "reader/BackgroundMusic.h"
#include "reader/ReadingEngine.h"
#include "reader/Shell.h"
#include "reader/ToolFrame.h"
#include "reader/ToolRegistry.h"
#include "reader/WordBarWindow.h"
#include "reader/cast/CharacterCast.h"
#include "support/SettingsChange.h"
#include "support/SettingsStore.h"
#include "support/UserFiles.h"

#include <QDialog>
#include <QObject>

#include <map>
#include <memory>

namespace talvora {

class MainMenu;
class WindowAlpha;

class ReaderSession : public QObject, public ReadingHost {
    Q_OBJECT
public:
    // What the session is built over; `settings` were read from `settingsFile` before, the
    // content package opened with them.
    struct Setup {
        const UserFiles& files;
        SettingsStore& settingsFile;
        Settings settings;
        std::unique_ptr<PackageFile> content;
        bool windowEffects = false;
        Shell shell;
        audio::SpeechEngine& speech;
        const ToolRegistry& tools;
        // Sets the sound card's mixer for speech and music at start-up.
        std::function<void()> prepareMixer;
    };

    explicit ReaderSession(Setup setup);
    ~ReaderSession() override;

    Settings& settings() { return m_settings; }
    WordBarWindow& wordBar() { return m_bar; }
    MainMenu& menu() { return *m_menu; }
    PackageEntries& content() { return *m_content; }
    SceneCatalogue& catalogue() { return m_catalogue; }
    CharacterCast& cast() { return m_cast; }
    ReadingEngine& engine() { return m_engine; }
    ToolFrame& toolFrame() { return m_frame; }
    BackgroundMusic& music() { return m_music; }
    const UserFiles& files() const { return m_files; }
    const Shell& shell() const { return m_shell; }
    const ToolRegistry& tools() const { return m_tools; }
    bool windowEffects() const { return m_windowEffects; }

    // Opens tool `id` of the registry (the options dialog on `page`). False (with one line in
    // the log) for an unknown id, or when another tool window is open.
    bool openTool(const QString& id, int page = 1);
    // The window of a modeless tool once it has been opened (the daily tip), else nullptr.
    QDialog* modelessWindow(const QString& id) const;
    // The normal exit, however it was asked for (the menu, the window manager, a signal):
    // the message loop ends and the exit steps run after it.
    void requestExit();
    // Runs the exit steps: timers off, package closed, settings saved. Called once, after the
    // message loop.
    void shutDown();

    // The program takes the learner's edited preferences (the options dialog's OK); every part
    // hears what changed.
    void changeSettings(const Settings& edited);
    // "恢复默认设置".
    void restoreDefaults();
    // Puts skin scheme `n` on every window (outside 1..19: scheme 4).
    void loadSkin(int n);
    // The opacity that hints and message boxes get as they show.
    WindowAlpha& windowAlpha() { return *m_windowAlpha; }
    // Unloads `which`, loads its character file (`animated`: with the showing animation) and
    // greets when `greet`; a refusal reaches the error box.
    void reloadCharacter(Speaker which, bool animated, bool greet = true);
    // The custom scene library changed: the menu and the scene being read follow it.
    void customLibraryChanged();
    // "听写分数排行榜" is offered while the ranking file exists.
    void showRankingCommand();
    QString rankingFile() const;

    // ReadingHost.
    void showCharacters() override;
    void setVoiceMode(bool showBalloon) override;
    QString speedTag() const override;
    QString pitchTag() const override;
    void playSpeakingGesture(Speaker speaker) override;
    int speak(Speaker speaker, const QString& utterance) override;
    void wait(Speaker waiter, int request) override;
    void stopAllRequests() override;
    void hideSceneLabel() override;
    void showSentence(const QString& japanese, const QString& chinese) override;

signals:
    // The settings changed: each part reacts to the keys it owns.
    void settingsChanged(const SettingsChange& change);

private:
    void announce(const SettingsChange& change);
    // The session's own keys: the translucency of the bar, the menus, hints and boxes.
    void applyTranslucency(const SettingsChange& change);
    void buildCatalogue();
    void buildCast();
    void connectReader();
    void connectCharacterEvents();
    void bindToolCommands();
    void startUp();
    void onSceneLoaded();
    void characterClicked();
    void characterDoubleClicked();
    // Once: the readings the content builder stored for the built-in sentences.
    void loadKnownReadings();

    const UserFiles& m_files;
    SettingsStore& m_settingsFile;
    Settings m_settings;
    const bool m_windowEffects;
    const Shell m_shell;
    const ToolRegistry& m_tools;
    const std::function<void()> m_prepareMixer;
    std::unique_ptr<PackageFile> m_content;
    WordBarWindow m_bar;
    WindowAlpha* m_windowAlpha;
    MainMenu* m_menu;
    SceneCatalogue m_catalogue;
    CharacterCast m_cast;
    ReadingEngine m_engine;
    ToolFrame m_frame;
    BackgroundMusic m_music;
    const ToolContext m_toolContext;
    std::map<QString, std::unique_ptr<QDialog>> m_modeless;
    agent::Request m_lastSpeech;
    bool m_shutDown = false;
    bool m_knownReadingsLoaded = false;
};

} // namespace talvora
