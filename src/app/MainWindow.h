#pragma once
// TForm1, the main window: the word bar and the owner of the running state (content package,
// settings, catalogue, characters, reading engine, popup menu). It runs the lifecycle steps
// in their order: FormCreate on construction, FirstShow/StartUp on the first showing,
// FormDestroy at a normal exit.
#include "app/SettingsStore.h"
#include "app/Tools.h"
#include "library/PackageFile.h"
#include "library/SceneCatalogue.h"
#include "reader/MainMenu.h"
#include "reader/ReadingEngine.h"
#include "reader/ToolFrame.h"
#include "reader/WordBarWindow.h"
#include "reader/cast/CharacterCast.h"

#include <memory>

namespace talvora {

class TForm1 : public WordBarWindow, public ReadingHost {
    Q_OBJECT
public:
    // Hooks that tests replace: the shell's "open", the error box and the yes/no question.
    struct Shell {
        std::function<void(const QString& path)> open;
        std::function<void(const QString& message)> showError;
        std::function<bool(const QString& question)> ask;
        std::function<void(const QString& message)> inform;
    };

    TForm1(QString programDir, bool windowEffects, Shell shell, audio::SpeechEngine& speech, QWidget* parent = nullptr);
    ~TForm1() override;

    Settings& settings() { return m_settings; }
    MainMenu& menu() { return *m_menu; }
    SceneCatalogue& catalogue() { return *m_catalogue; }
    ReadingEngine& engine() { return *m_engine; }
    CharacterCast& cast() { return *m_cast; }
    ToolFrame& toolFrame() { return *m_toolFrame; }

    // Opens a tool window through the tool frame (the options dialog on `page`). False (with
    // one line in the log) when that tool has no window yet or another tool window is open.
    bool openTool(Tool tool, int page = 1);
    // The normal exit, however it was asked for (the menu, the window manager, a signal):
    // the message loop ends and the exit steps run after it.
    void requestExit();

    void ApplySettings();
    void RestoreDefaults();
    // Runs the exit steps: timers off, package closed, settings saved. Called once, after the
    // message loop.
    void FormDestroy();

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

protected:
    void showEvent(QShowEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void FirstShow();
    void StartUp();
    void connectCharacterEvents();
    void bindCommands();
    QString rankingFile() const;
    // "听写分数排行榜" is offered while the ranking file exists.
    void showRankingCommand();
    void openDictation();
    bool openRanking();
    void setAgentSwitch(int tag, bool on);
    void onSceneLoaded();
    void AgentAClick();
    void AgentADblClick();
    void toggleLabel(bool chinese);
    void reloadVoice(Speaker which, int voice);
    void ExitMenuClick();
    void loadPlaylist();
    void LoadDefaultPlaylist();
    void loadKnownReadings();
    // The options dialog on page `tag`, and the playlist's after-steps when it has closed:
    // MusicIndex follows the track that was current, an emptied playlist is refilled, and a
    // different track at MusicIndex starts.
    void openOptions(int tag);
    void playlistChanged(const QString& rememberedName, bool changed);
    void playCurrentTrack();

    QString m_programDir;
    bool m_windowEffects;
    Shell m_shell;
    SettingsStore m_store;
    Settings m_settings;
    std::unique_ptr<PackageFile> m_content;
    std::unique_ptr<SceneCatalogue> m_catalogue;
    std::unique_ptr<CharacterCast> m_cast;
    std::unique_ptr<ReadingEngine> m_engine;
    std::unique_ptr<ToolFrame> m_toolFrame;
    // The playlist (display names and full paths), kept for the music player.
    TLxJS m_musicList;
    TLxJS m_musicPath;
    MainMenu* m_menu = nullptr;
    agent::Request m_lastSpeech;
    bool m_firstShowDone = false;
    bool m_destroyed = false;
};

} // namespace talvora
