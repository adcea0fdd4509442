#pragma once
// The options dialog's logic: the values of its controls, filled from the running program,
// the live previews while the dialog is open (sample speech, characters, voices, skin,
// translucency), OK copying the values back in a fixed order and applying them, and Cancel
// undoing every preview. TForm2 shows these values and forwards its input here; tests drive
// this class without a window.
#include "reader/ReadingEngine.h"
#include "support/Settings.h"

#include <QColor>
#include <QList>
#include <QStringList>

#include <functional>

namespace talvora {

class SceneCatalogue;

// The dialog's pages; the opening command names one by its tag.
enum class OptionsPage { Scene = 0, System = 1, Appearance = 2, Music = 3, Translucency = 4 };

// What can be made translucent, in the order of the translucency page.
enum class Translucent { MainWindow, Menu, Hint, MessageWindow };
constexpr int kTranslucentCount = 4;

struct LineFont {
    QString name;
    int size = 11;
    QColor color;
    bool operator==(const LineFont&) const = default;
};

// What the dialog does to the running program.
struct OptionsHooks {
    std::function<void(Speaker who, const QString& utterance)> speak;
    // Unloads `who`, loads character file `file` (the role's voice from the settings) and,
    // when `greet`, plays its greeting.
    std::function<void(Speaker who, const QString& file, bool animated, bool greet)> loadCharacter;
    // Restyles every window with skin `number` (1..19).
    std::function<void(int number)> previewSkin;
    std::function<void(Translucent what, bool on, int value)> previewTranslucency;
    // OK: the program takes the edited preferences and every part reacts to the keys it owns.
    std::function<void(const Settings& edited)> changeSettings;
    std::function<void()> stopAllRequests;
    // A built-in scene other than the current one is about to load: the word bar centres.
    std::function<void()> centreWordBar;
};

// The running program as the dialog sees it.
struct OptionsProgram {
    // The program's settings: the dialog edits a copy; only the live previews (voices,
    // characters) touch these while it is open.
    Settings& settings;
    SceneCatalogue& catalogue;
    // The installed characters' names (file names without extension), in menu order.
    QStringList characters;
    // Ends with a separator.
    QString programDir;
    bool windowEffects = false;
    // The playlist: display names and full paths, line for line.
    QStringList& musicNames;
    QStringList& musicPaths;
    // The word bar's two lines as they are shown now.
    LineFont japanese;
    LineFont chinese;
};

// How the playlist names a track: the title of its ID3 tag (an exported dialogue's
// "大情景-小情景"), else its file name.
QString musicName(const QString& path);

class OptionsLogic {
public:
    OptionsLogic(OptionsProgram program, OptionsHooks hooks);

    // The page an opening command's tag names; the translucency page only with window effects.
    static OptionsPage pageOf(int tag, bool windowEffects);
    // The position of track `name` in the playlist's display names after the dialog closed:
    // the first match in any case, 0 when it is gone.
    static int trackIndex(const QStringList& names, const QString& name);
    // The automatic colours of the two colour buttons.
    static QColor automaticColor(bool chinese);

    // The dialog has been shown: previews and sample speech happen from now on.
    void shown();
    bool isShown() const { return m_shown; }

    // ---- Input, as the controls report it. ----
    void setSpeed(int level);
    void setPitch(int level);
    void setIntervalSeconds(int seconds) { edited.AgentInterval = seconds * 1000; }
    // A position equal to the other role's, or one whose character file is missing, snaps back.
    void setCharacter(Speaker who, int position);
    void setVoice(Speaker who, int voice);
    // At least one of the two lines stays shown.
    void setLineShown(bool chinese, bool on);
    void setLineFont(bool chinese, const LineFont& font);
    // "默认": the line's font, size and colour of a first start.
    void defaultFont(bool chinese);
    void clickSkin(int position);
    void setTranslucency(Translucent what, bool on, int value);
    void clickBigScene(int position);
    void addMusic(const QStringList& paths);
    // Removes the rows (any order) from both lists.
    void removeMusic(QList<int> rows);
    void clearMusic();
    // Moves the entry at `row` one place up (-1) or down (+1); the new row.
    int moveMusic(int row, int step);
    void setRandomPlay(bool on);
    void setSinglePlay(bool on);

    // OK: applies the scene choice, then hands the edited preferences to the program. Cancel:
    // undoes the previews.
    void accept();
    void undo();

    // ---- The values as the controls show them. ----
    int intervalSeconds() const { return edited.AgentInterval / 1000; }
    // The combo position of the role's character (-1: not installed).
    int characterPosition(Speaker who) const;
    // The list position of the skin (number - 1).
    int skinPosition() const { return edited.NFaceIndex - 1; }
    LineFont lineFont(bool chinese) const;
    bool translucent(Translucent what) const;
    int translucency(Translucent what) const;

    // The utterance of the sample sentence with the dialog's own speed, pitch and balloon.
    QString sampleUtterance() const;
    // The character file of a combo position (name + extension); empty for none.
    QString characterFile(int position) const;
    // The display name of the current track when the dialog opened.
    const QString& rememberedTrack() const { return m_rememberedTrack; }
    // After OK: the playlist's paths differ from the program's before.
    bool musicListChanged() const { return m_musicListChanged; }
    const OptionsProgram& program() const { return m_program; }

    // The preferences as the dialog shows them (the word bar's fonts as they are shown, the
    // interval in whole seconds).
    Settings edited;
    // Scene page: with custom scenes, position 0 of bigScenes is the custom group.
    QStringList bigScenes;
    int bigScene = -1;
    QStringList smallScenes;
    int smallScene = -1;
    bool customGroup = false;
    // Music page: the playlist.
    QStringList musicNames;
    QStringList musicPaths;

private:
    void fillScenes();
    void speakSample();
    void applyScene();

    OptionsProgram m_program;
    OptionsHooks m_hooks;
    bool m_shown = false;
    int m_previewedSkin = 4;
    int m_rememberedA = -1;
    int m_rememberedB = -1;
    int m_voiceAtOpenA = 1;
    int m_voiceAtOpenB = 0;
    QString m_nameAtOpenA;
    QString m_nameAtOpenB;
    int m_loadedSmallList = -1;
    QString m_rememberedTrack;
    bool m_musicListChanged = false;
};

} // namespace talvora
