#include "prefs/OptionsLogic.h"

#include "export/Id3Tags.h"
#include "library/SceneCatalogue.h"
#include "support/IniFile.h"
#include "support/TextTable.h"

#include <QFileInfo>

#include <algorithm>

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

// The translucency pairs in the order of Translucent.
const std::pair<bool Settings::*, int Settings::*> kTranslucency[] = {
    {&Settings::MainWindowTM, &Settings::MainWindowTMV},
    {&Settings::MenuTM, &Settings::MenuTMV},
    {&Settings::HintTM, &Settings::HintTMV},
    {&Settings::MessageWindowTM, &Settings::MessageWindowTMV},
};

} // namespace

OptionsLogic::OptionsLogic(OptionsProgram program, OptionsHooks hooks)
    : edited(program.settings)
    , m_program(std::move(program))
    , m_hooks(std::move(hooks))
    , m_voiceAtOpenA(edited.AgentAFY)
    , m_voiceAtOpenB(edited.AgentBFY)
    , m_nameAtOpenA(edited.AgentAName)
    , m_nameAtOpenB(edited.AgentBName)
    , m_rememberedTrack(m_program.musicNames.value(edited.MusicIndex))
{
    // The dialog shows what the word bar shows, and the interval in whole seconds.
    edited.AgentInterval = edited.AgentInterval / 1000 * 1000;
    edited.EFontName = m_program.japanese.name;
    edited.EFontColor = m_program.japanese.color;
    edited.CFontName = m_program.chinese.name;
    edited.CFontColor = m_program.chinese.color;
    edited.NFaceIndex = std::clamp(edited.NFaceIndex, 1, 19);
    musicNames = m_program.musicNames;
    musicPaths = m_program.musicPaths;
    fillScenes();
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

QColor OptionsLogic::automaticColor(bool chinese)
{
    return fromColorRef(chinese ? 4194432u : 4210688u);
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
    m_previewedSkin = edited.NFaceIndex;
    m_rememberedA = characterPosition(Speaker::A);
    m_rememberedB = characterPosition(Speaker::B);
    m_shown = true;
}

int OptionsLogic::characterPosition(Speaker who) const
{
    const QString& file = who == Speaker::A ? edited.AgentAName : edited.AgentBName;
    const QString extension = tx(Text::CharacterFileExtension);
    const QString name = file.endsWith(extension, Qt::CaseInsensitive) ? file.chopped(extension.size()) : file;
    return static_cast<int>(m_program.characters.indexOf(name));
}

LineFont OptionsLogic::lineFont(bool chinese) const
{
    return chinese ? LineFont{edited.CFontName, edited.CFontSize, edited.CFontColor}
                   : LineFont{edited.EFontName, edited.EFontSize, edited.EFontColor};
}

void OptionsLogic::setLineFont(bool chinese, const LineFont& font)
{
    (chinese ? edited.CFontName : edited.EFontName) = font.name;
    (chinese ? edited.CFontSize : edited.EFontSize) = font.size;
    (chinese ? edited.CFontColor : edited.EFontColor) = font.color;
}

bool OptionsLogic::translucent(Translucent what) const
{
    return edited.*kTranslucency[static_cast<size_t>(what)].first;
}

int OptionsLogic::translucency(Translucent what) const
{
    return edited.*kTranslucency[static_cast<size_t>(what)].second;
}

QString OptionsLogic::sampleUtterance() const
{
    const QString tags = tx(Text::PitchTags).split(u'|').value(edited.AgentYinDiao)
        + tx(Text::SpeedTags).split(u'|').value(edited.AgentSuDu);
    const QString sample = tx(Text::OptionsSampleSentence);
    return tags + (edited.AutoShowBalloon ? sample : ReadingEngine::mapForm(sample));
}

void OptionsLogic::speakSample()
{
    m_hooks.speak(Speaker::A, sampleUtterance());
}

void OptionsLogic::setSpeed(int level)
{
    edited.AgentSuDu = level;
    if (m_shown)
        speakSample();
}

void OptionsLogic::setPitch(int level)
{
    edited.AgentYinDiao = level;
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
    QString& name = who == Speaker::A ? edited.AgentAName : edited.AgentBName;
    const QString file = characterFile(position);
    if (!m_shown) {
        if (!file.isEmpty())
            name = file;
        return;
    }
    const int theirs = characterPosition(who == Speaker::A ? Speaker::B : Speaker::A);
    int& remembered = who == Speaker::A ? m_rememberedA : m_rememberedB;
    // A refused choice leaves the role's character as it was.
    if (position == theirs || file.isEmpty() || !QFileInfo(m_program.programDir + file).isFile())
        return;
    if (position == remembered)
        return;
    remembered = position;
    name = file;
    m_hooks.loadCharacter(who, file, true, true);
    speakSample();
}

void OptionsLogic::setVoice(Speaker who, int voice)
{
    (who == Speaker::A ? edited.AgentAFY : edited.AgentBFY) = voice;
    if (!m_shown)
        return;
    // The voice is heard at once: the program's own setting follows until OK or Cancel.
    (who == Speaker::A ? m_program.settings.AgentAFY : m_program.settings.AgentBFY) = voice;
    m_hooks.loadCharacter(who, characterFile(characterPosition(who)), false, false);
    speakSample();
}

void OptionsLogic::setLineShown(bool chinese, bool on)
{
    (chinese ? edited.AutoShowCWord : edited.AutoShowEWord) = on;
    if (!on)
        (chinese ? edited.AutoShowEWord : edited.AutoShowCWord) = true;
}

void OptionsLogic::defaultFont(bool isChinese)
{
    const Settings first = Settings::defaults();
    setLineFont(isChinese, isChinese ? LineFont{first.CFontName, first.CFontSize, first.CFontColor}
                                     : LineFont{first.EFontName, first.EFontSize, first.EFontColor});
}

void OptionsLogic::clickSkin(int position)
{
    edited.NFaceIndex = position + 1;
    if (position + 1 == m_previewedSkin)
        return;
    edited.RandomFace = false;
    m_previewedSkin = position + 1;
    m_hooks.previewSkin(m_previewedSkin);
}

void OptionsLogic::setTranslucency(Translucent what, bool on, int value)
{
    const auto& [flag, level] = kTranslucency[static_cast<size_t>(what)];
    edited.*flag = on;
    edited.*level = value;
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

QString musicName(const QString& path)
{
    mp3::TID3v2 v2;
    if (v2.ReadTag(path) && v2.exists && !v2.title.trimmed().isEmpty())
        return v2.title.trimmed();
    mp3::TID3v1 v1;
    if (v1.ReadTag(path) && v1.exists() && !v1.title().trimmed().isEmpty())
        return v1.title().trimmed();
    return QFileInfo(path).fileName();
}

void OptionsLogic::addMusic(const QStringList& paths)
{
    for (const QString& path : paths) {
        musicNames.append(musicName(path));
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
    edited.RandomPlay = on;
    if (on)
        edited.SinglePlay = false;
}

void OptionsLogic::setSinglePlay(bool on)
{
    edited.SinglePlay = on;
    if (on)
        edited.RandomPlay = false;
}

void OptionsLogic::accept()
{
    m_musicListChanged = musicPaths.join(u'\n') != m_program.musicPaths.join(u'\n');
    m_program.musicNames = musicNames;
    m_program.musicPaths = musicPaths;
    applyScene();
    m_hooks.changeSettings(edited);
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
        const QString shown = characterFile(characterPosition(who));
        if ((!shown.isEmpty() && shown != name) || voiceSetBack)
            m_hooks.loadCharacter(who, name, false, true);
    }
    if (m_program.windowEffects)
        for (size_t i = 0; i < std::size(kTranslucency); ++i)
            m_hooks.previewTranslucency(static_cast<Translucent>(i), s.*kTranslucency[i].first, s.*kTranslucency[i].second);
}

} // namespace talvora
