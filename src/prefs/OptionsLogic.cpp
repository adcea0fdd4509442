#include "prefs/OptionsLogic.h"

#include "library/SceneCatalogue.h"
#include "support/IniFile.h"
#include "support/TextTable.h"

#include <QFileInfo>

#include <algorithm>
#include <tuple>

namespace talvora {

namespace {

QColor colorOf(Text id)
{
    QColor c;
    IniFile::parseColor(tx(id), c);
    return c;
}

// A Windows colour number (0x00BBGGRR) as a colour.
QColor fromColorRef(unsigned ref)
{
    return QColor(static_cast<int>(ref & 0xFF), static_cast<int>((ref >> 8) & 0xFF), static_cast<int>((ref >> 16) & 0xFF));
}

// The values a control shows as the setting holds them, in the order OK copies them.
template <typename T>
using Copy = std::pair<T Settings::*, T OptionsLogic::*>;
const Copy<int> kNumbers[] = {
    {&Settings::AgentSuDu, &OptionsLogic::speed},
    {&Settings::AgentYinDiao, &OptionsLogic::pitch},
    {&Settings::AgentRepeat, &OptionsLogic::repeat},
    {&Settings::MusicVolume, &OptionsLogic::musicVolume},
};
const Copy<bool> kSwitches[] = {
    {&Settings::AutoShowAgent, &OptionsLogic::autoShowAgent},
    {&Settings::AnimateAgent, &OptionsLogic::animateAgent},
    {&Settings::AutoShowBalloon, &OptionsLogic::autoShowBalloon},
    {&Settings::RepeatPlay, &OptionsLogic::repeatPlay},
    {&Settings::RandomPlay, &OptionsLogic::randomPlay},
    {&Settings::SinglePlay, &OptionsLogic::singlePlay},
    {&Settings::AutoPlayMusic, &OptionsLogic::autoPlayMusic},
    {&Settings::AutoHide, &OptionsLogic::autoHide},
    {&Settings::AutoSave, &OptionsLogic::autoSave},
    {&Settings::AutoCiXing, &OptionsLogic::autoCiXing},
    {&Settings::ShowFull, &OptionsLogic::showFull},
    {&Settings::AutoSelectScene, &OptionsLogic::autoSelectScene},
    {&Settings::AutoShowCWord, &OptionsLogic::autoShowCWord},
    {&Settings::AutoShowEWord, &OptionsLogic::autoShowEWord},
    {&Settings::AutoCenter, &OptionsLogic::autoCenter},
    {&Settings::AGZFace, &OptionsLogic::agzFace},
    {&Settings::RandomFace, &OptionsLogic::randomFace},
};
// The translucency pairs in the order of Translucent.
const std::pair<bool Settings::*, int Settings::*> kTranslucency[] = {
    {&Settings::MainWindowTM, &Settings::MainWindowTMV},
    {&Settings::MenuTM, &Settings::MenuTMV},
    {&Settings::HintTM, &Settings::HintTMV},
    {&Settings::MessageWindowTM, &Settings::MessageWindowTMV},
};

} // namespace

OptionsLogic::OptionsLogic(OptionsProgram program, OptionsHooks hooks)
    : m_program(std::move(program))
    , m_hooks(std::move(hooks))
{
    fill();
}

OptionsPage OptionsLogic::pageOf(int tag, bool windowEffects)
{
    const int last = windowEffects ? static_cast<int>(OptionsPage::Translucency) : static_cast<int>(OptionsPage::Music);
    return static_cast<OptionsPage>(std::clamp(tag, 0, last));
}

int OptionsLogic::trackIndex(const QStringList& names, const QString& name)
{
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return 0;
}

QStringList OptionsLogic::skinNames()
{
    return {QStringLiteral("Vista 标准版"), QStringLiteral("Vista 之动感"), QStringLiteral("Vista 之变幻"),
            QStringLiteral("Office 2007（默认）"), QStringLiteral("WinXP 蓝色"), QStringLiteral("WinXP 绿色"),
            QStringLiteral("WinXP 银色"), QStringLiteral("银色苹果"), QStringLiteral("白马王子"),
            QStringLiteral("粉领一族"), QStringLiteral("梦幻雪景"), QStringLiteral("动感时代"),
            QStringLiteral("摩登时代"), QStringLiteral("梦幻世界"), QStringLiteral("绿色精灵"),
            QStringLiteral("蓝色精灵"), QStringLiteral("银色金属"), QStringLiteral("苹果电脑 标准版"),
            QStringLiteral("苹果电脑 之清新")};
}

QColor OptionsLogic::automaticColor(bool chinese)
{
    return fromColorRef(chinese ? 4194432u : 4210688u);
}

void OptionsLogic::fill()
{
    const Settings& s = m_program.settings;
    m_rememberedTrack = m_program.musicNames.value(s.MusicIndex);

    for (const auto& [setting, value] : kNumbers)
        this->*value = s.*setting;
    for (const auto& [setting, value] : kSwitches)
        this->*value = s.*setting;
    musicNames = m_program.musicNames;
    musicPaths = m_program.musicPaths;

    fillScenes();

    intervalSeconds = s.AgentInterval / 1000;
    voiceA = m_voiceAtOpenA = s.AgentAFY;
    voiceB = m_voiceAtOpenB = s.AgentBFY;
    m_nameAtOpenA = s.AgentAName;
    m_nameAtOpenB = s.AgentBName;
    const QString extension = tx(Text::CharacterFileExtension);
    auto positionOf = [&](const QString& file) {
        const QString name = file.endsWith(extension, Qt::CaseInsensitive) ? file.chopped(extension.size()) : file;
        return static_cast<int>(m_program.characters.indexOf(name));
    };
    characterA = positionOf(s.AgentAName);
    characterB = positionOf(s.AgentBName);

    japanese = m_program.japanese;
    japanese.size = s.EFontSize;
    chinese = m_program.chinese;
    chinese.size = s.CFontSize;
    skin = std::clamp(s.NFaceIndex, 1, 19) - 1;
    for (size_t i = 0; i < translucency.size(); ++i)
        translucency[i] = {s.*kTranslucency[i].first, s.*kTranslucency[i].second};
}

void OptionsLogic::fillScenes()
{
    const SceneCatalogue& c = m_program.catalogue;
    customGroup = !c.CSceneList.Lines.isEmpty() && c.libraryOpen;
    bigScenes = c.MBigScene.Lines;
    if (customGroup)
        bigScenes.prepend(tx(Text::CustomSceneMenuCaption));
    if (customGroup && c.customMode) {
        bigScene = 0;
        smallScenes = c.CSceneList.Lines;
        smallScene = c.customIndex;
        return;
    }
    bigScene = c.bigScene + (customGroup ? 1 : 0);
    smallScenes = c.smallSceneTitles(c.bigScene);
    smallScene = c.smallScene;
    m_loadedSmallList = c.bigScene;
}

void OptionsLogic::shown()
{
    m_previewedSkin = skin + 1;
    m_rememberedA = characterA;
    m_rememberedB = characterB;
    m_shown = true;
}

QString OptionsLogic::sampleUtterance() const
{
    const QString tags = tx(Text::PitchTags).split(u'|').value(pitch) + tx(Text::SpeedTags).split(u'|').value(speed);
    const QString sample = tx(Text::OptionsSampleSentence);
    return tags + (autoShowBalloon ? sample : ReadingEngine::mapForm(sample));
}

void OptionsLogic::speakSample()
{
    m_hooks.speak(Speaker::A, sampleUtterance());
}

void OptionsLogic::setSpeed(int level)
{
    speed = level;
    if (m_shown)
        speakSample();
}

void OptionsLogic::setPitch(int level)
{
    pitch = level;
    if (m_shown)
        speakSample();
}

QString OptionsLogic::characterFile(int position) const
{
    if (position < 0 || position >= m_program.characters.size())
        return {};
    return m_program.characters[position] + tx(Text::CharacterFileExtension);
}

void OptionsLogic::setCharacter(Speaker who, int position)
{
    int& mine = who == Speaker::A ? characterA : characterB;
    const int theirs = who == Speaker::A ? characterB : characterA;
    int& remembered = who == Speaker::A ? m_rememberedA : m_rememberedB;
    mine = position;
    if (!m_shown)
        return;
    const QString file = characterFile(position);
    if (position == theirs || file.isEmpty() || !QFileInfo(m_program.programDir + file).isFile()) {
        mine = remembered;
        return;
    }
    if (position == remembered)
        return;
    remembered = position;
    m_hooks.loadCharacter(who, file, true, true);
    speakSample();
}

void OptionsLogic::setVoice(Speaker who, int voice)
{
    (who == Speaker::A ? voiceA : voiceB) = voice;
    if (!m_shown)
        return;
    (who == Speaker::A ? m_program.settings.AgentAFY : m_program.settings.AgentBFY) = voice;
    m_hooks.loadCharacter(who, characterFile(who == Speaker::A ? characterA : characterB), false, false);
    speakSample();
}

void OptionsLogic::setLineShown(bool chinese, bool on)
{
    (chinese ? autoShowCWord : autoShowEWord) = on;
    if (!on)
        (chinese ? autoShowEWord : autoShowCWord) = true;
}

void OptionsLogic::defaultFont(bool isChinese)
{
    LineFont& line = isChinese ? chinese : japanese;
    line.name = tx(isChinese ? Text::DefaultChineseFont : Text::DefaultJapaneseFont);
    line.color = colorOf(isChinese ? Text::DefaultChineseColor : Text::DefaultJapaneseColor);
    line.size = isChinese ? 11 : 12;
}

void OptionsLogic::clickSkin(int position)
{
    skin = position;
    if (position + 1 == m_previewedSkin)
        return;
    randomFace = false;
    m_previewedSkin = position + 1;
    m_hooks.previewSkin(m_previewedSkin);
}

void OptionsLogic::setTranslucency(Translucent what, bool on, int value)
{
    translucency[static_cast<size_t>(what)] = {on, value};
    if (m_shown && m_program.windowEffects)
        m_hooks.previewTranslucency(what, on, value);
}

void OptionsLogic::clickBigScene(int position)
{
    bigScene = position;
    if (customGroup && position == 0) {
        smallScenes = m_program.catalogue.CSceneList.Lines;
        m_loadedSmallList = -1;
    } else {
        const int b = position - (customGroup ? 1 : 0);
        if (b != m_loadedSmallList) {
            smallScenes = m_program.catalogue.smallSceneTitles(b);
            m_loadedSmallList = b;
        }
    }
    smallScene = smallScenes.isEmpty() ? -1 : 0;
}

void OptionsLogic::addMusic(const QStringList& paths)
{
    for (const QString& path : paths) {
        musicNames.append(QFileInfo(path).fileName());
        musicPaths.append(path);
    }
}

void OptionsLogic::removeMusic(QList<int> rows)
{
    std::sort(rows.begin(), rows.end(), std::greater<>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (int row : rows) {
        if (row < 0 || row >= musicNames.size())
            continue;
        musicNames.removeAt(row);
        musicPaths.removeAt(row);
    }
}

void OptionsLogic::clearMusic()
{
    musicNames.clear();
    musicPaths.clear();
}

int OptionsLogic::moveMusic(int row, int step)
{
    const int to = row + step;
    if (row < 0 || to < 0 || to >= musicNames.size() || row >= musicNames.size())
        return row;
    musicNames.move(row, to);
    musicPaths.move(row, to);
    return to;
}

void OptionsLogic::setRandomPlay(bool on)
{
    randomPlay = on;
    if (on)
        singlePlay = false;
}

void OptionsLogic::setSinglePlay(bool on)
{
    singlePlay = on;
    if (on)
        randomPlay = false;
}

void OptionsLogic::accept()
{
    Settings& s = m_program.settings;
    for (const auto& [setting, value] : kNumbers)
        s.*setting = this->*value;
    s.AgentInterval = intervalSeconds * 1000;
    for (const auto& [setting, value] : kSwitches)
        s.*setting = this->*value;
    m_musicListChanged = musicPaths.join(u'\n') != m_program.musicPaths.join(u'\n');
    m_program.musicNames = musicNames;
    m_program.musicPaths = musicPaths;
    if (!characterFile(characterA).isEmpty())
        s.AgentAName = characterFile(characterA);
    if (!characterFile(characterB).isEmpty())
        s.AgentBName = characterFile(characterB);
    s.EFontName = japanese.name;
    s.EFontSize = japanese.size;
    s.EFontColor = japanese.color;
    s.CFontName = chinese.name;
    s.CFontSize = chinese.size;
    s.CFontColor = chinese.color;
    if (m_program.windowEffects)
        for (size_t i = 0; i < translucency.size(); ++i)
            std::tie(s.*kTranslucency[i].first, s.*kTranslucency[i].second) = std::tie(translucency[i].on, translucency[i].value);
    s.NFaceIndex = skin + 1;
    applyScene();
    m_hooks.applySettings();
    m_hooks.stopAllRequests();
}

void OptionsLogic::applyScene()
{
    SceneCatalogue& c = m_program.catalogue;
    if (customGroup && bigScene == 0) {
        // Falls back to the first built-in scene when the custom scene has no text.
        c.selectCustomScene(std::max(0, smallScene));
        return;
    }
    const int b = std::max(0, bigScene - (customGroup ? 1 : 0));
    const int s = std::max(0, smallScene);
    if (c.customMode || b != c.bigScene || s != c.smallScene) {
        m_hooks.centreWordBar();
        c.selectSmallScene(b, s);
    }
}

void OptionsLogic::undo()
{
    Settings& s = m_program.settings;
    if (m_previewedSkin != s.NFaceIndex)
        m_hooks.previewSkin(s.NFaceIndex);
    for (Speaker who : {Speaker::A, Speaker::B}) {
        const bool isA = who == Speaker::A;
        int& voice = isA ? s.AgentAFY : s.AgentBFY;
        const int atOpen = isA ? m_voiceAtOpenA : m_voiceAtOpenB;
        const bool voiceSetBack = voice != atOpen;
        voice = atOpen;
        // A preview loaded another file under the role's name: the name at opening comes back.
        const QString& name = isA ? m_nameAtOpenA : m_nameAtOpenB;
        const QString shown = characterFile(isA ? characterA : characterB);
        if ((!shown.isEmpty() && shown != name) || voiceSetBack)
            m_hooks.loadCharacter(who, name, false, true);
    }
    if (m_program.windowEffects)
        for (size_t i = 0; i < std::size(kTranslucency); ++i)
            m_hooks.previewTranslucency(static_cast<Translucent>(i), s.*kTranslucency[i].first, s.*kTranslucency[i].second);
}

} // namespace talvora
