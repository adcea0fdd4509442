#include "library/SceneCatalogue.h"

#include "support/TextTable.h"

namespace talvora {

namespace {
const QString kThreeSpaces = QStringLiteral("   ");
} // namespace

std::optional<SentencePair> parseSentenceLine(const QString& line)
{
    const qsizetype at = line.indexOf(kThreeSpaces);
    if (at < 0)
        return std::nullopt;
    return SentencePair{line.left(at), line.mid(at + kThreeSpaces.size())};
}

void parseSentencePairs(const QStringList& lines, QStringList& japanese, QStringList& chinese)
{
    japanese.clear();
    chinese.clear();
    for (const QString& line : lines) {
        if (const auto pair = parseSentenceLine(line)) {
            japanese.append(pair->japanese);
            chinese.append(pair->chinese);
        }
    }
}

std::optional<QList<SentencePair>> readSentenceEntry(PackageEntries& package, const QString& entry)
{
    if (!package.hasEntry(entry))
        return std::nullopt;
    TLxJS text;
    text.loadFromBytes(package.extract(entry));
    QList<SentencePair> pairs;
    for (const QString& line : std::as_const(text.Lines))
        if (const auto pair = parseSentenceLine(line))
            pairs.append(*pair);
    return pairs;
}

SceneCatalogue::SceneCatalogue(PackageEntries& content, LibraryOpener openLibrary)
    : m_content(content)
    , m_openLibrary(std::move(openLibrary))
{
}

QString SceneCatalogue::smallListEntry(int big)
{
    return QString::number(big) + tx(Text::SmallSceneListSuffix);
}

QString SceneCatalogue::sentenceEntry(int big, int small)
{
    return QString::number(big) + u'-' + QString::number(small) + tx(Text::SentenceFileSuffix);
}

QString SceneCatalogue::customSentenceEntry(int index) const
{
    return FSceneList.Lines.value(index) + tx(Text::CustomSentenceFileSuffix);
}

void SceneCatalogue::LoadPackageList(TLxJS& list, const QString& entryName)
{
    list.Lines.clear();
    list.loadFromBytes(m_content.extract(entryName));
}

void SceneCatalogue::loadCatalogue()
{
    LoadPackageList(MBigScene, tx(Text::BigSceneListEntry));
    m_smallTitles.clear();
    for (int b = 0; b < MBigScene.Lines.size(); ++b) {
        LoadPackageList(MSmallScene, smallListEntry(b));
        m_smallTitles.push_back(MSmallScene.Lines);
    }
}

const QStringList& SceneCatalogue::smallSceneTitles(int big) const
{
    static const QStringList none;
    return big >= 0 && big < static_cast<int>(m_smallTitles.size()) ? m_smallTitles[static_cast<std::size_t>(big)] : none;
}

void SceneCatalogue::OpenCustomLibrary()
{
    if (!m_library)
        m_library = m_openLibrary(false);
    libraryOpen = m_library != nullptr;
    if (libraryOpen)
        ReadCustomLists();
}

void SceneCatalogue::EnsureCustomLibrary()
{
    if (libraryOpen)
        return;
    m_library = m_openLibrary(true);
    libraryOpen = true;
    ReadCustomLists();
}

void SceneCatalogue::ReadCustomLists()
{
    if (!m_library->hasEntry(tx(Text::CustomTitleListEntry))) {
        listsPresent = false;
        return;
    }
    CSceneList.loadFromBytes(m_library->extract(tx(Text::CustomTitleListEntry)));
    FSceneList.loadFromBytes(m_library->extract(tx(Text::CustomNumberListEntry)));
    listsPresent = true;
}

void SceneCatalogue::customLibraryChanged()
{
    const QString reading = customMode ? FSceneList.Lines.value(customIndex) : QString();
    m_library.reset();
    libraryOpen = listsPresent = false;
    CSceneList.Lines.clear();
    FSceneList.Lines.clear();
    OpenCustomLibrary();
    // A built-in scene being read is no business of the library's.
    if (!customMode)
        return;
    // The scene is known by its number: adding, renaming or removing others moves its index.
    const qsizetype index = reading.isEmpty() ? -1 : FSceneList.Lines.indexOf(reading);
    if (index < 0) {
        FallBackToBuiltIn(true);
        return;
    }
    customIndex = static_cast<int>(index);
    if (loadCustomText(customIndex))
        LoadScene(false);
    else
        FallBackToBuiltIn(true);
}

bool SceneCatalogue::customIndexValid() const
{
    return customIndex >= 0 && customIndex < CSceneList.Lines.size();
}

std::optional<QStringList> SceneCatalogue::customSentenceLines(int index)
{
    const QString entry = customSentenceEntry(index);
    if (!m_library || !m_library->hasEntry(entry))
        return std::nullopt;
    TLxJS text;
    text.loadFromBytes(m_library->extract(entry));
    return text.Lines;
}

QStringList SceneCatalogue::sentenceLines(int big, int small)
{
    TLxJS text;
    text.loadFromBytes(m_content.extract(sentenceEntry(big, small)));
    return text.Lines;
}

bool SceneCatalogue::loadCustomText(int index)
{
    ReadText.Lines = customSentenceLines(index).value_or(QStringList());
    return !ReadText.Lines.isEmpty();
}

void SceneCatalogue::restoreAtStartUp()
{
    if (CSceneList.Lines.size() < customIndex + 1)
        customIndex = 0;
    if (customMode && customIndexValid() && libraryOpen && listsPresent && loadCustomText(customIndex)) {
        LoadScene(false);
        return;
    }
    customMode = false;
    LoadScene(true);
}

void SceneCatalogue::LoadScene(bool builtIn)
{
    if (!builtIn)
        customTitle = CSceneList.Lines.value(customIndex);
    if (builtIn) {
        if (!m_content.hasEntry(smallListEntry(bigScene)))
            bigScene = 0;
        LoadPackageList(MSmallScene, smallListEntry(bigScene));
        if (!m_content.hasEntry(sentenceEntry(bigScene, smallScene)))
            smallScene = 0;
        LoadPackageList(ReadText, sentenceEntry(bigScene, smallScene));
    }
    parseSentencePairs(ReadText.Lines, ReadEnglish.Lines, ReadChinese.Lines);
    if (onSceneLoaded)
        onSceneLoaded();
}

void SceneCatalogue::selectSmallScene(int big, int small)
{
    customIndex = 0;
    customMode = false;
    bigScene = big;
    smallScene = small;
    LoadScene(true);
}

void SceneCatalogue::selectCustomScene(int index)
{
    customMode = true;
    customIndex = index;
    if (!loadCustomText(index)) {
        FallBackToBuiltIn(true);
        return;
    }
    LoadScene(false);
    bigScene = 0;
    smallScene = 0;
}

void SceneCatalogue::FallBackToBuiltIn(bool resetBig)
{
    customMode = false;
    customIndex = 0;
    if (resetBig)
        bigScene = 0;
    smallScene = 0;
    LoadScene(true);
}

void SceneCatalogue::StepScene(Step step)
{
    if (customMode && customIndexValid()) {
        const int count = static_cast<int>(CSceneList.Lines.size());
        const int index = step == Step::Previous ? customIndex - 1
            : step == Step::Next                 ? customIndex + 1
            : step == Step::First                ? 0
                                                 : count - 1;
        if (index < 0) {
            // Back before the first custom scene: the first small scene of the last big scene.
            bigScene = static_cast<int>(MBigScene.Lines.size()) - 1;
            FallBackToBuiltIn(false);
        } else if (index >= count) {
            FallBackToBuiltIn(true);
        } else {
            customIndex = index;
            if (loadCustomText(index))
                LoadScene(false);
            else
                FallBackToBuiltIn(true);
        }
        return;
    }

    const int lastSmall = static_cast<int>(MSmallScene.Lines.size()) - 1;
    const int lastBig = static_cast<int>(MBigScene.Lines.size()) - 1;
    int s = step == Step::Previous ? smallScene - 1
        : step == Step::Next       ? smallScene + 1
        : step == Step::First      ? 0
                                   : lastSmall;
    if (s < 0 && bigScene > 0) {
        --bigScene;
        s = 0;
    } else if (s > lastSmall && bigScene != lastBig) {
        ++bigScene;
        s = 0;
    }
    smallScene = std::clamp(s, 0, std::max(0, lastSmall));
    LoadScene(true);
}

void SceneCatalogue::AdvanceScene()
{
    if (!customMode || !customIndexValid()) {
        if (smallScene >= static_cast<int>(MSmallScene.Lines.size()) - 1) {
            smallScene = 0;
            bigScene = bigScene + 1 >= MBigScene.Lines.size() ? 0 : bigScene + 1;
        } else {
            ++smallScene;
        }
        LoadScene(true);
        return;
    }
    if (customIndex == CSceneList.Lines.size() - 1) {
        FallBackToBuiltIn(true);
        return;
    }
    ++customIndex;
    if (loadCustomText(customIndex))
        LoadScene(false);
    else
        FallBackToBuiltIn(true);
}

void SceneCatalogue::validatePosition()
{
    if (bigScene < 0 || bigScene >= MBigScene.Lines.size())
        bigScene = smallScene = 0;
    if (smallScene < 0 || smallScene >= smallSceneTitles(bigScene).size())
        bigScene = smallScene = 0;
}

QString SceneCatalogue::sceneCaption() const
{
    if (customMode)
        return tx(Text::SceneCaptionFormat).arg(tx(Text::CustomSceneMenuCaption), customTitle);
    return tx(Text::SceneCaptionFormat).arg(MBigScene.Lines.value(bigScene), MSmallScene.Lines.value(smallScene));
}

} // namespace talvora
