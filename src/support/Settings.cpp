#include "support/Settings.h"

#include "support/IniFile.h"
#include "support/TextTable.h"

#include <algorithm>
#include <type_traits>
#include <variant>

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

namespace {

// How a key is read, written and restored.
enum KeyFlag : unsigned {
    Restored = 1,   // "恢复默认设置" sets it back to its default
    Shared = 2,     // in the shared section, not the program's own
    Effects = 4,    // read and written only where window effects are supported
    ReadOnly = 8,   // read, but written by the exit sequence rather than with the others
    AtLeastZero = 16, // a negative value becomes 0
};

using Field = std::variant<bool Settings::*, int Settings::*, QString Settings::*, QColor Settings::*>;

// One key of the settings file: its name, the field that holds it (whose initial value in
// Settings::defaults() is the default) and its load rule. An int with a range takes its
// default when the file's value lies outside lo..hi.
struct Key {
    const char* name;
    Field field;
    unsigned flags = 0;
    int lo = 0;
    int hi = 0;
};

// Every key, in the order the file is written.
const Key kKeys[] = {
    {"NFaceIndex", &Settings::NFaceIndex, Restored, 1, 19},
    {"FirstRun", &Settings::FirstRun},
    {"RandomFace", &Settings::RandomFace, Restored},
    {"IsCustomScene", &Settings::IsCustomScene},
    {"CSSmallScene", &Settings::CSSmallScene, AtLeastZero},
    {"RepeatPlay", &Settings::RepeatPlay, Restored},
    {"RandomPlay", &Settings::RandomPlay, Restored},
    {"SinglePlay", &Settings::SinglePlay, Restored},
    {"AutoPlayMusic", &Settings::AutoPlayMusic, Restored},
    {"MusicIndex", &Settings::MusicIndex},
    {"AutoSelectScene", &Settings::AutoSelectScene, Restored},
    {"BigScene", &Settings::BigScene},
    {"SmallScene", &Settings::SmallScene},
    {"AgentAFY", &Settings::AgentAFY, Restored, 0, 1},
    {"AgentBFY", &Settings::AgentBFY, Restored, 0, 1},
    {"AgentSuDu", &Settings::AgentSuDu, Restored, 0, 4},
    {"AgentYinDiao", &Settings::AgentYinDiao, Restored, 0, 2},
    {"AgentRepeat", &Settings::AgentRepeat, Restored, 1, 10},
    {"AgentInterval", &Settings::AgentInterval, Restored, 1000, 10000},
    {"AutoShowAgent", &Settings::AutoShowAgent, Restored},
    {"AnimateAgent", &Settings::AnimateAgent, Restored},
    {"AgentAutoSaveWZ", &Settings::AgentAutoSaveWZ, Restored},
    {"AgentAName", &Settings::AgentAName, Restored},
    {"AgentBName", &Settings::AgentBName, Restored},
    {"AgentALeft", &Settings::AgentALeft},
    {"AgentATop", &Settings::AgentATop},
    {"AgentBLeft", &Settings::AgentBLeft},
    {"AgentBTop", &Settings::AgentBTop},
    {"AutoShowCWord", &Settings::AutoShowCWord, Restored},
    {"AutoShowEWord", &Settings::AutoShowEWord, Restored},
    {"AutoCenter", &Settings::AutoCenter, Restored},
    {"AutoHide", &Settings::AutoHide, Restored},
    {"StartTip", &Settings::StartTip},
    {"AutoSave", &Settings::AutoSave, Restored},
    {"LoadCurIndex", &Settings::LoadCurIndex},
    {"AutoCiXing", &Settings::AutoCiXing, Restored},
    {"ShowFull", &Settings::ShowFull, Restored},
    {"AutoShowBalloon", &Settings::AutoShowBalloon, Restored},
    {"EFontName", &Settings::EFontName, Restored},
    {"EFontColor", &Settings::EFontColor, Restored},
    {"EFontSize", &Settings::EFontSize, Restored, 9, 16},
    {"CFontName", &Settings::CFontName, Restored},
    {"CFontColor", &Settings::CFontColor, Restored},
    {"CFontSize", &Settings::CFontSize, Restored, 9, 16},
    {"AGZFace", &Settings::AGZFace, Restored | Shared},
    {"MainWindowTM", &Settings::MainWindowTM, Restored | Effects},
    {"MainWindowTMV", &Settings::MainWindowTMV, Restored | Effects, 128, 255},
    {"MenuTM", &Settings::MenuTM, Restored | Effects},
    {"MenuTMV", &Settings::MenuTMV, Restored | Effects, 128, 255},
    {"HintTM", &Settings::HintTM, Restored | Effects},
    {"HintTMV", &Settings::HintTMV, Restored | Effects, 128, 255},
    {"MessageWindowTM", &Settings::MessageWindowTM, Restored | Effects},
    {"MessageWindowTMV", &Settings::MessageWindowTMV, Restored | Effects, 128, 255},
    {"MusicVolume", &Settings::MusicVolume, Restored, 0, 100},
    {"ShowReading", &Settings::ShowReading, Restored, 0, 2},
    {"ShowQMRMBTip", &Settings::ShowQMRMBTip, ReadOnly},
};

QString sectionOf(const Key& k)
{
    return k.flags & Shared ? settingskeys::sharedSection() : settingskeys::mainSection();
}

void readKey(const Key& k, const IniFile& ini, Settings& s)
{
    const QString section = sectionOf(k);
    const QString name = QString::fromLatin1(k.name);
    std::visit(
        [&](auto member) {
            using T = std::remove_reference_t<decltype(s.*member)>;
            T& value = s.*member;
            if constexpr (std::is_same_v<T, bool>) {
                value = ini.readBool(section, name, value);
            } else if constexpr (std::is_same_v<T, int>) {
                const int v = ini.readInt(section, name, value);
                if (k.flags & AtLeastZero)
                    value = std::max(0, v);
                else if (k.lo == k.hi || (v >= k.lo && v <= k.hi))
                    value = v;
            } else if constexpr (std::is_same_v<T, QString>) {
                value = ini.readString(section, name, value);
            } else {
                value = ini.readColor(section, name, value);
            }
        },
        k.field);
}

void writeKey(const Key& k, IniFile& ini, const Settings& s)
{
    const QString section = sectionOf(k);
    const QString name = QString::fromLatin1(k.name);
    std::visit(
        [&](auto member) {
            const auto& value = s.*member;
            using T = std::remove_cvref_t<decltype(value)>;
            if constexpr (std::is_same_v<T, bool>)
                ini.writeBool(section, name, value);
            else if constexpr (std::is_same_v<T, int>)
                ini.writeInt(section, name, value);
            else if constexpr (std::is_same_v<T, QString>)
                ini.writeString(section, name, value);
            else
                ini.writeColor(section, name, value);
        },
        k.field);
}

} // namespace

void Settings::restoreDefaults()
{
    takePreferences(defaults());
}

void Settings::takePreferences(const Settings& edited)
{
    for (const Key& k : kKeys)
        if (k.flags & Restored)
            std::visit([&](auto member) { this->*member = edited.*member; }, k.field);
}

Settings Settings::read(const IniFile& ini, bool windowEffects, const std::function<int()>& randomSkin)
{
    Settings s = defaults();
    for (const Key& k : kKeys)
        if (windowEffects || !(k.flags & Effects))
            readKey(k, ini, s);
    // The keys named by the text table.
    const QString t = settingskeys::mainSection();
    s.FirstExitDone = ini.readBool(t, settingskeys::firstExitKey(), false);
    s.ContentPassword = ini.readString(t, tx(Text::ContentPasswordKey), QString());

    // Rules across keys.
    if (s.RandomFace)
        s.NFaceIndex = randomSkin();
    if (s.RandomPlay && s.SinglePlay)
        s.RandomPlay = s.SinglePlay = false;
    if (s.AgentAName.isEmpty() || s.AgentAName == s.AgentBName)
        s.AgentAName = tx(Text::DefaultCharacterAFile);
    if (s.AgentBName.isEmpty() || s.AgentBName == s.AgentAName)
        s.AgentBName = tx(Text::DefaultCharacterBFile);
    return s;
}

void Settings::write(IniFile& ini, bool windowEffects) const
{
    for (const Key& k : kKeys)
        if (!(k.flags & ReadOnly) && (windowEffects || !(k.flags & Effects)))
            writeKey(k, ini, *this);
}

} // namespace talvora
