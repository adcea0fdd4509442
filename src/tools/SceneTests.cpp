#include "tools/SceneTests.h"

#include "support/TextTable.h"

namespace talvora {

ReaderScene readerScene(const SceneCatalogue& catalogue)
{
    ReaderScene scene{catalogue.bigScene, catalogue.smallScene, std::nullopt};
    if (catalogue.customMode)
        scene.customScene = catalogue.customIndex;
    return scene;
}

std::optional<QString> CatalogueTestSource::customGroup() const
{
    const SceneCatalogue& c = m_catalogue;
    if (c.libraryOpen && c.listsPresent && !c.CSceneList.Lines.isEmpty())
        return tx(Text::CustomSceneMenuCaption);
    return std::nullopt;
}

QStringList CatalogueTestSource::bigScenes() const
{
    return m_catalogue.MBigScene.Lines;
}

QStringList CatalogueTestSource::smallScenes(int big) const
{
    return m_catalogue.smallSceneTitles(big);
}

QStringList CatalogueTestSource::customScenes() const
{
    return m_catalogue.CSceneList.Lines;
}

QStringList CatalogueTestSource::sentenceLines(int big, int small)
{
    return m_catalogue.sentenceLines(big, small);
}

std::optional<QStringList> CatalogueTestSource::customSentenceLines(int index)
{
    return m_catalogue.customSentenceLines(index);
}

SceneTests::SceneTests(SceneTestSource& source)
    : m_source(source)
    , m_custom(source.customGroup())
{
    if (m_custom) {
        m_groups.append(*m_custom);
        m_tests.push_back(source.customScenes());
    }
    const QStringList big = source.bigScenes();
    for (int b = 0; b < big.size(); ++b) {
        m_groups.append(big.at(b));
        m_tests.push_back(source.smallScenes(b));
    }
}

void SceneTests::start(const ReaderScene& scene)
{
    const bool custom = m_custom && scene.customScene;
    m_group = custom ? 0 : scene.bigScene + (m_custom ? 1 : 0);
    m_test = custom ? *scene.customScene : scene.smallScene;
    if (m_group >= m_groups.size() || m_test < 0 || m_test >= tests(m_group).size()) {
        m_group = m_custom ? 1 : 0;
        m_test = 0;
    }
    load();
}

bool SceneTests::choose(int group, int test)
{
    if (group == m_group && test == m_test)
        return false;
    m_group = group;
    m_test = test;
    load();
    return true;
}

void SceneTests::advance()
{
    for (qsizetype tries = 0; tries <= m_groups.size(); ++tries) {
        if (++m_test < tests(m_group).size()) {
            load();
            return;
        }
        m_test = -1;
        m_group = (m_group + 1) % static_cast<int>(m_groups.size());
    }
    m_test = 0;
    load();
}

void SceneTests::load()
{
    QStringList lines;
    bool loaded = false;
    if (m_custom && m_group == 0) {
        if (const auto custom = m_source.customSentenceLines(m_test)) {
            lines = *custom;
            m_name = *m_custom + u'-' + tests(0).value(m_test);
            loaded = true;
        } else {
            // The custom scene's sentences are gone: the first built-in dialogue stands in (its
            // menu position, so the check marks agree).
            m_group = 1;
            m_test = 0;
        }
    }
    if (!loaded && m_group < m_groups.size()) {
        const int big = m_group - (m_custom ? 1 : 0);
        lines = m_source.sentenceLines(big, m_test);
        m_name = m_groups.at(m_group) + u'-' + tests(m_group).value(m_test);
    }
    parseSentencePairs(lines, m_japanese, m_chinese);
}

} // namespace talvora
