#include "support/Settings.h"

#include "support/IniFile.h"
#include "support/TextTable.h"

namespace talvora {

namespace settingskeys {
QString mainSection() { return tx(Text::SettingsSection); }
QString sharedSection() { return tx(Text::SharedSettingsSection); }
QString firstExitKey() { return tx(Text::FirstExitKey); }
} // namespace settingskeys

namespace {

QColor defaultColor(Text id)
{
    QColor c;
    IniFile::parseColor(tx(id), c);
    return c;
}

// Reads int `key`; a value outside lo..hi gives the default.
int readRanged(const IniFile& ini, const QString& section, const QString& key, int def, int lo, int hi)
{
    const int v = ini.readInt(section, key, def);
    return v < lo || v > hi ? def : v;
}

} // namespace

Settings Settings::defaults()
{
    Settings s;
    s.AgentAName = tx(Text::DefaultCharacterAFile);
    s.AgentBName = tx(Text::DefaultCharacterBFile);
    s.EFontName = tx(Text::DefaultJapaneseFont);
    s.EFontColor = defaultColor(Text::DefaultJapaneseColor);
    s.CFontName = tx(Text::DefaultChineseFont);
    s.CFontColor = defaultColor(Text::DefaultChineseColor);
    return s;
}

void Settings::restoreDefaults()
{
    const Settings d = defaults();
    NFaceIndex = d.NFaceIndex;
    RandomFace = d.RandomFace;
    AutoSelectScene = d.AutoSelectScene;
    AgentAFY = d.AgentAFY;
    AgentBFY = d.AgentBFY;
    AgentSuDu = d.AgentSuDu;
    AgentYinDiao = d.AgentYinDiao;
    AgentRepeat = d.AgentRepeat;
    AgentAName = d.AgentAName;
    AgentBName = d.AgentBName;
    AgentInterval = d.AgentInterval;
    AnimateAgent = AutoShowCWord = AutoShowEWord = AutoCenter = true;
    AutoHide = AutoSave = false;
    ShowFull = AutoCiXing = AutoShowBalloon = AutoShowAgent = true;
    AgentAutoSaveWZ = false;
    RepeatPlay = true;
    RandomPlay = SinglePlay = AutoPlayMusic = false;
    EFontName = d.EFontName;
    EFontColor = d.EFontColor;
    EFontSize = d.EFontSize;
    CFontName = d.CFontName;
    CFontColor = d.CFontColor;
    CFontSize = d.CFontSize;
    AGZFace = false;
    MainWindowTM = MenuTM = HintTM = MessageWindowTM = false;
    MainWindowTMV = MenuTMV = HintTMV = MessageWindowTMV = d.MainWindowTMV;
}

Settings Settings::read(const IniFile& ini, bool windowEffects, const std::function<int()>& randomSkin)
{
    Settings s = defaults();
    const QString t = settingskeys::mainSection();
    auto b = [&](const char* key, bool def) { return ini.readBool(t, QString::fromLatin1(key), def); };
    auto i = [&](const char* key, int def) { return ini.readInt(t, QString::fromLatin1(key), def); };
    auto r = [&](const char* key, int def, int lo, int hi) {
        return readRanged(ini, t, QString::fromLatin1(key), def, lo, hi);
    };

    s.FirstExitDone = ini.readBool(t, settingskeys::firstExitKey(), false);
    s.ShowQMRMBTip = b("ShowQMRMBTip", true);
    s.IsCustomScene = b("IsCustomScene", false);
    s.CSSmallScene = std::max(0, i("CSSmallScene", 0));
    s.NFaceIndex = r("NFaceIndex", 4, 1, 19);
    s.FirstRun = b("FirstRun", true);
    s.RandomFace = b("RandomFace", false);
    if (s.RandomFace)
        s.NFaceIndex = randomSkin();

    s.RepeatPlay = b("RepeatPlay", true);
    s.RandomPlay = b("RandomPlay", false);
    s.SinglePlay = b("SinglePlay", false);
    if (s.RandomPlay && s.SinglePlay)
        s.RandomPlay = s.SinglePlay = false;
    s.AutoPlayMusic = b("AutoPlayMusic", false);
    s.MusicIndex = i("MusicIndex", 0);
    s.AutoSelectScene = b("AutoSelectScene", false);
    s.BigScene = i("BigScene", 0);
    s.SmallScene = i("SmallScene", 0);

    s.AgentAFY = r("AgentAFY", 1, 0, 1);
    s.AgentBFY = r("AgentBFY", 0, 0, 1);
    s.AgentSuDu = r("AgentSuDu", 2, 0, 4);
    s.AgentYinDiao = r("AgentYinDiao", 1, 0, 2);
    s.AgentRepeat = r("AgentRepeat", 1, 1, 10);
    s.AgentInterval = r("AgentInterval", 3000, 1000, 10000);
    s.AutoShowAgent = b("AutoShowAgent", true);
    s.AnimateAgent = b("AnimateAgent", true);
    s.AgentAutoSaveWZ = b("AgentAutoSaveWZ", false);

    s.AgentAName = ini.readString(t, QStringLiteral("AgentAName"), s.AgentAName);
    s.AgentBName = ini.readString(t, QStringLiteral("AgentBName"), s.AgentBName);
    if (s.AgentAName.isEmpty() || s.AgentAName == s.AgentBName)
        s.AgentAName = tx(Text::DefaultCharacterAFile);
    if (s.AgentBName.isEmpty() || s.AgentBName == s.AgentAName)
        s.AgentBName = tx(Text::DefaultCharacterBFile);

    s.AgentALeft = i("AgentALeft", 42);
    s.AgentATop = i("AgentATop", 398);
    s.AgentBLeft = i("AgentBLeft", 599);
    s.AgentBTop = i("AgentBTop", 414);
    s.AutoShowCWord = b("AutoShowCWord", true);
    s.AutoShowEWord = b("AutoShowEWord", true);
    s.AutoCenter = b("AutoCenter", true);
    s.AutoHide = b("AutoHide", false);
    s.StartTip = b("StartTip", true);
    s.AutoSave = b("AutoSave", false);
    s.LoadCurIndex = i("LoadCurIndex", 0);
    s.AutoCiXing = b("AutoCiXing", true);
    s.ShowFull = b("ShowFull", true);
    s.AutoShowBalloon = b("AutoShowBalloon", true);
    s.EFontName = ini.readString(t, QStringLiteral("EFontName"), s.EFontName);
    s.EFontColor = ini.readColor(t, QStringLiteral("EFontColor"), s.EFontColor);
    s.EFontSize = r("EFontSize", 11, 9, 16);
    s.CFontName = ini.readString(t, QStringLiteral("CFontName"), s.CFontName);
    s.CFontColor = ini.readColor(t, QStringLiteral("CFontColor"), s.CFontColor);
    s.CFontSize = r("CFontSize", 11, 9, 16);

    s.AGZFace = ini.readBool(settingskeys::sharedSection(), QStringLiteral("AGZFace"), false);
    if (windowEffects) {
        s.MainWindowTM = b("MainWindowTM", false);
        s.MainWindowTMV = r("MainWindowTMV", 166, 128, 255);
        s.MenuTM = b("MenuTM", false);
        s.MenuTMV = r("MenuTMV", 166, 128, 255);
        s.HintTM = b("HintTM", false);
        s.HintTMV = r("HintTMV", 166, 128, 255);
        s.MessageWindowTM = b("MessageWindowTM", false);
        s.MessageWindowTMV = r("MessageWindowTMV", 166, 128, 255);
    }
    s.ContentPassword = ini.readString(t, tx(Text::ContentPasswordKey), QString());
    return s;
}

void Settings::write(IniFile& ini, bool windowEffects) const
{
    const QString t = settingskeys::mainSection();
    auto b = [&](const char* key, bool v) { ini.writeBool(t, QString::fromLatin1(key), v); };
    auto i = [&](const char* key, int v) { ini.writeInt(t, QString::fromLatin1(key), v); };
    auto s = [&](const char* key, const QString& v) { ini.writeString(t, QString::fromLatin1(key), v); };
    auto c = [&](const char* key, const QColor& v) { ini.writeColor(t, QString::fromLatin1(key), v); };

    i("NFaceIndex", NFaceIndex);
    b("FirstRun", FirstRun);
    b("RandomFace", RandomFace);
    b("IsCustomScene", IsCustomScene);
    i("CSSmallScene", CSSmallScene);
    b("RepeatPlay", RepeatPlay);
    b("RandomPlay", RandomPlay);
    b("SinglePlay", SinglePlay);
    b("AutoPlayMusic", AutoPlayMusic);
    i("MusicIndex", MusicIndex);
    b("AutoSelectScene", AutoSelectScene);
    i("BigScene", BigScene);
    i("SmallScene", SmallScene);
    i("AgentAFY", AgentAFY);
    i("AgentBFY", AgentBFY);
    i("AgentSuDu", AgentSuDu);
    i("AgentYinDiao", AgentYinDiao);
    i("AgentRepeat", AgentRepeat);
    i("AgentInterval", AgentInterval);
    b("AutoShowAgent", AutoShowAgent);
    b("AnimateAgent", AnimateAgent);
    b("AgentAutoSaveWZ", AgentAutoSaveWZ);
    s("AgentAName", AgentAName);
    s("AgentBName", AgentBName);
    i("AgentALeft", AgentALeft);
    i("AgentATop", AgentATop);
    i("AgentBLeft", AgentBLeft);
    i("AgentBTop", AgentBTop);
    b("AutoShowCWord", AutoShowCWord);
    b("AutoShowEWord", AutoShowEWord);
    b("AutoCenter", AutoCenter);
    b("AutoHide", AutoHide);
    b("StartTip", StartTip);
    b("AutoSave", AutoSave);
    i("LoadCurIndex", LoadCurIndex);
    b("AutoCiXing", AutoCiXing);
    b("ShowFull", ShowFull);
    b("AutoShowBalloon", AutoShowBalloon);
    s("EFontName", EFontName);
    c("EFontColor", EFontColor);
    i("EFontSize", EFontSize);
    s("CFontName", CFontName);
    c("CFontColor", CFontColor);
    i("CFontSize", CFontSize);

    ini.writeBool(settingskeys::sharedSection(), QStringLiteral("AGZFace"), AGZFace);
    if (windowEffects) {
        b("MainWindowTM", MainWindowTM);
        i("MainWindowTMV", MainWindowTMV);
        b("MenuTM", MenuTM);
        i("MenuTMV", MenuTMV);
        b("HintTM", HintTM);
        i("HintTMV", HintTMV);
        b("MessageWindowTM", MessageWindowTM);
        i("MessageWindowTMV", MessageWindowTMV);
    }
}

} // namespace talvora
