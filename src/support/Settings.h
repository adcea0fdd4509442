#pragma once
// The user's preferences and learning position, as the settings file holds them. Field names
// are the file's key names. Reading applies the load rules (ranges, the A/B character rule,
// RandomPlay/SinglePlay); writing follows the file's key order.
#include <QColor>
#include <QString>

#include <functional>

namespace talvora {

class IniFile;

struct Settings {
    // Section Talvora, in the order the file is written.
    int NFaceIndex = 4;
    bool FirstRun = true;
    bool RandomFace = false;
    bool IsCustomScene = false;
    int CSSmallScene = 0;
    bool RepeatPlay = true;
    bool RandomPlay = false;
    bool SinglePlay = false;
    bool AutoPlayMusic = false;
    int MusicIndex = 0;
    bool AutoSelectScene = false;
    int BigScene = 0;
    int SmallScene = 0;
    int AgentAFY = 1;
    int AgentBFY = 0;
    int AgentSuDu = 2;
    int AgentYinDiao = 1;
    int AgentRepeat = 1;
    int AgentInterval = 3000;
    bool AutoShowAgent = true;
    bool AnimateAgent = true;
    bool AgentAutoSaveWZ = false;
    QString AgentAName;
    QString AgentBName;
    int AgentALeft = 42;
    int AgentATop = 398;
    int AgentBLeft = 599;
    int AgentBTop = 414;
    bool AutoShowCWord = true;
    bool AutoShowEWord = true;
    bool AutoCenter = true;
    bool AutoHide = false;
    bool StartTip = true;
    bool AutoSave = false;
    int LoadCurIndex = 0;
    bool AutoCiXing = true;
    bool ShowFull = true;
    bool AutoShowBalloon = true;
    QString EFontName;
    QColor EFontColor;
    // 12, not 11 like the Chinese line: kana and kanji need the larger size, and the options'
    // "默认" and the help say 12.
    int EFontSize = 12;
    QString CFontName;
    QColor CFontColor;
    int CFontSize = 11;

    // Transparency keys: read and written only where window effects are supported.
    bool MainWindowTM = false;
    int MainWindowTMV = 166;
    bool MenuTM = false;
    int MenuTMV = 166;
    bool HintTM = false;
    int HintTMV = 166;
    bool MessageWindowTM = false;
    int MessageWindowTMV = 166;

    // The background music's level under the speech, 0..100.
    int MusicVolume = 35;

    // What the Japanese lines show above the text: 0 nothing, 1 furigana, 2 furigana and the
    // pitch accent as spoken.
    int ShowReading = 1;

    // Section Kelmora.
    bool AGZFace = false;

    // The first-exit flag (its key is a text of the text table) and the start-up usage balloon.
    bool FirstExitDone = false;
    bool ShowQMRMBTip = true;

    // Overrides the built-in content package password when set (key ContentPassword). Read
    // only: the program never writes it.
    QString ContentPassword;

    // Every value at its default (the default characters and fonts come from the text table).
    static Settings defaults();

    // The values "恢复默认设置" resets. It leaves alone StartTip, ShowQMRMBTip, FirstRun, the
    // first-exit flag, the scene position, the playlist, MusicIndex and the character places
    // (the characters are placed anew by the caller).
    void restoreDefaults();
    // Takes the learner's preferences from `edited` (the keys "恢复默认设置" resets) and keeps
    // the program's own state (scene position, places, current track, first-run flags).
    void takePreferences(const Settings& edited);

    // Reads every key with its load rule. `randomSkin` gives a number 1..19 when RandomFace is on.
    static Settings read(const IniFile& ini, bool windowEffects, const std::function<int()>& randomSkin);

    // Writes the Talvora keys in file order, AGZFace, and (with window effects) the
    // transparency keys. The first-exit flag and ShowQMRMBTip are written by the exit sequence.
    void write(IniFile& ini, bool windowEffects) const;
};

// Section names and the keys not named by a field.
namespace settingskeys {
QString mainSection();
QString sharedSection();
QString firstExitKey();
} // namespace settingskeys

} // namespace talvora
