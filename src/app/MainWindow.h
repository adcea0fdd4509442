#pragma once
// TForm1, the main window: the word bar and the owner of the running state (content package,
// settings, catalogue, characters, reading engine, popup menu). It runs the lifecycle steps
// in their order: FormCreate on construction, FirstShow/StartUp on the first showing,
// FormDestroy at a normal exit.
#include "app/SettingsStore.h"
#include "app/Tools.h"
#include "library/PackageFile.h"
#include "library/SceneCatalogue.h"
#include "reader/BackgroundMusic.h"
#include "reader/MainMenu.h"
#include "reader/ReadingEngine.h"
#include "reader/Skins.h"
#include "reader/ToolFrame.h"
#include "reader/WordBarWindow.h"
#include "reader/cast/CharacterCast.h"
#include "tools/tip/TipWindow.h"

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
        // "open" at the exit (maybe a logout): no message when the desktop cannot; none in tests.
        std::function<void(const QString& path)> openAtExit = [](const QString&) {};
    };

    TForm1(QString programDir, bool windowEffects, Shell shell, audio::SpeechEngine& speech, QWidget* parent = nullptr);
    ~TForm1() override;

    Settings& settings() { return m_settings; }
    MainMenu& menu() { return *m_menu; }
    SceneCatalogue& catalogue() { return *m_catalogue; }
    ReadingEngine& engine() { return *m_engine; }
    CharacterCast& cast() { return *m_cast; }
    ToolFrame& toolFrame() { return *m_toolFrame; }
    BackgroundMusic& music() { return *m_music; }
    TipWindow& tipWindow() { return *m_tip; }

    // Opens a tool window through the tool frame (the options dialog on `page`). False (with
    // one line in the log) when that tool has no window yet or another tool window is open.
    bool openTool(Tool tool, int page = 1);
    // The normal exit, however it was asked for (the menu, the window manager, a signal):
    // the message loop ends and the exit steps run after it.
    void requestExit();

    void ApplySettings();
    void RestoreDefaults();
    // Puts skin scheme `n` on every window (outside 1..19: scheme 4). The options dialog's
    // preview and its Cancel come here too.
    void LoadSkin(int n);
    // The opacity that hints and message boxes get as they show (the options dialog's live
    // previews set it too).
    WindowAlpha& windowAlpha() { return *m_windowAlpha; }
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
    // The custom scene library manager; after changes the custom scene menu and the current
    // scene follow the library.
    void openCustomScenes();
    void setAgentSwitch(int tag, bool on);
    void onSceneLoaded();
    void AgentAClick();
    void AgentADblClick();
    void toggleLabel(bool chinese);
    // A scheme of "界面方案" was chosen.
    void N24Click(int scheme);
    void reloadVoice(Speaker which, int voice);
    void ExitMenuClick();
    void createMusicAndTip();
    void T1Click();
    void PrepareMixer();
    void loadKnownReadings();
    // The options dialog on page `tag`; the player takes its playlist over when it closes.
    void openOptions(int tag);

    QString m_programDir;
    UserFiles m_files;
    bool m_windowEffects;
    Shell m_shell;
    SettingsStore m_store;
    Settings m_settings;
    std::unique_ptr<PackageFile> m_content;
    std::unique_ptr<SceneCatalogue> m_catalogue;
    std::unique_ptr<CharacterCast> m_cast;
    std::unique_ptr<ReadingEngine> m_engine;
    std::unique_ptr<ToolFrame> m_toolFrame;
    std::unique_ptr<BackgroundMusic> m_music;
    // The daily tip window TEveryDayTip, created with the main window and hidden when closed.
    std::unique_ptr<TipWindow> m_tip;
    MainMenu* m_menu = nullptr;
    WindowAlpha* m_windowAlpha = nullptr;
    agent::Request m_lastSpeech;
    bool m_firstShowDone = false;
    bool m_destroyed = false;
};

} // namespace talvora
