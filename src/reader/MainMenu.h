#pragma once
// The word bar's popup menu XHMenu: every command of the program. Items carry the object
// names, captions and tags of the menu design; radio items under one parent form one group.
// Each item runs one typed command; items that share a command differ by their tag. A command
// without a handler is shown disabled, so a window that does not exist yet is never offered.
#include "support/Settings.h"

#include <QMenu>
#include <QObject>

#include <functional>
#include <map>
#include <optional>

namespace talvora {

class SceneCatalogue;

// What a menu item does. The tag (and the check mark, for checkable items) is the parameter.
enum class MenuCommand {
    OpenTool,           // a tool window, bound by the item's name; the tag is the page it opens on
    AutoSelectScene,
    StepSentence,       // 1 previous, 2 next, 3 first, 4 last
    StepScene,          // as StepSentence, on small scenes
    AgentSwitch,        // 1 balloon, 2 animation, 3 show while reading, 4 save places
    Speed,              // 0..4
    Pitch,              // 0..2
    Interval,           // seconds 1..6
    Repeat,             // readings 1..6
    VoiceA,             // 0 male, 1 female
    VoiceB,
    AutoHide,
    AutoCenter,
    PlayStop,
    ShowChinese,
    ShowJapanese,
    Skin,               // scheme 1..19
    Help,
    RestoreDefaults,
    Exit,
    HideMenu,
    MusicMode,          // 1 auto-play, 2 repeat, 3 random, 4 single track
    MusicPlay,          // 1 previous, 2 play, 3 pause, 4 next
    ShowReading,        // 0 nothing, 1 furigana, 2 furigana and pitch accent
};

class MainMenu : public QObject {
    Q_OBJECT
public:
    explicit MainMenu(QWidget* owner);

    QMenu* menu() const { return m_menu; }
    // The item or submenu action named `objectName` (nullptr when there is none).
    QAction* item(const QString& objectName) const;
    QMenu* submenu(const QString& objectName) const;

    // The character submenus, filled by the characters' code.
    QMenu* characterAMenu() const { return submenu(QStringLiteral("AgentAMenu")); }
    QMenu* characterBMenu() const { return submenu(QStringLiteral("AgentBMenu")); }

    // Appends the big scenes with their small scenes after the scene menu's fixed items.
    void buildSceneMenu(const SceneCatalogue& catalogue);
    // Rebuilds the custom scene submenu: the manager command, then one item per title.
    void buildCustomSceneMenu(const QStringList& titles);
    // Moves the scene check marks to the current scene.
    void markScene(const SceneCatalogue& catalogue);
    // "切换 句子/情景对话" as it opens: which scene steps are possible.
    void updateSceneSteps(const SceneCatalogue& catalogue, bool autoSelectScene);

    // The background music's playlist submenu "播放列表": one radio item per display name, its
    // tag the position; `markPlaylistItem` marks the entry that plays.
    void buildPlaylistMenu(const QStringList& names);
    void markPlaylistItem(int position);
    // The check marks of the music's play modes.
    void markMusicModes(const Settings& settings);

    // Sets every check mark that mirrors a setting.
    void applySettings(const Settings& settings);
    // The start/stop item: Tag 0 "停止朗读", Tag 1 its start caption.
    void setPlayStopTag(int tag);

    // Runs `handler` with the item's tag and check mark whenever an item of `command` is
    // triggered, and enables those items.
    using Handler = std::function<void(int tag, bool checked)>;
    void setHandler(MenuCommand command, Handler handler);
    // Runs `handler` when the tool item `objectName` is triggered and enables it; an item the
    // menu does not have yet is added with `caption` among the study tools.
    void setToolHandler(const QString& objectName, const QString& caption, Handler handler);
    // The command an item runs (empty for submenus, separators and built items).
    static std::optional<MenuCommand> commandOf(const QAction* item);

signals:
    // Any command is about to run (the word bar lets go of the mouse first).
    void commandStarting();
    void smallSceneChosen(int big, int small);
    void customSceneChosen(int index);
    void playlistItemChosen(int position);

private:
    QAction* add(QMenu* parent, const char* name, const QString& caption, MenuCommand command, int tag = 0,
                 QActionGroup* group = nullptr);
    void run(MenuCommand command, QAction* item);
    QMenu* addSubmenu(QMenu* parent, const char* name, const QString& caption);
    // One checkable item per title, a radio group of their own, the tag the position; choosing
    // one runs `chosen` with its position.
    void addRadioItems(QMenu* menu, const QStringList& titles, const std::function<void(int)>& chosen);
    void separator(QMenu* parent, const char* name);
    void check(const char* name, bool on);
    void checkTag(const char* submenu, int tag);

    QMenu* m_menu;
    QMenu* m_sceneMenu = nullptr;
    QMenu* m_customMenu = nullptr;
    QMenu* m_playlistMenu = nullptr;
    QActionGroup* m_bigSceneGroup = nullptr;
    std::map<MenuCommand, Handler> m_handlers;
    std::map<QString, Handler> m_toolHandlers;
};

} // namespace talvora
