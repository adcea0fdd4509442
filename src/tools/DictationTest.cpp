#include "tools/DictationTest.h"

#include "support/TextTable.h"
#include "tools/DictationRules.h"

namespace talvora {

std::optional<QString> CatalogueDictationSource::customGroup() const
{
    const SceneCatalogue& c = m_catalogue;
    if (c.libraryOpen && c.listsPresent && !c.CSceneList.Lines.isEmpty())
        return tx(Text::CustomSceneMenuCaption);
    return std::nullopt;
}

QStringList CatalogueDictationSource::bigScenes() const
{
    return m_catalogue.MBigScene.Lines;
}

QStringList CatalogueDictationSource::smallScenes(int big) const
{
    return m_catalogue.smallSceneTitles(big);
}

QStringList CatalogueDictationSource::customScenes() const
{
    return m_catalogue.CSceneList.Lines;
}

QStringList CatalogueDictationSource::sentenceLines(int big, int small)
{
    return m_catalogue.sentenceLines(big, small);
}

std::optional<QStringList> CatalogueDictationSource::customSentenceLines(int index)
{
    return m_catalogue.customSentenceLines(index);
}

DictationTest::DictationTest(DictationSource& source)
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

void DictationTest::start(int bigScene, int smallScene)
{
    m_group = bigScene + (m_custom ? 1 : 0);
    m_test = smallScene;
    if (m_group >= m_groups.size() || m_test >= tests(m_group).size()) {
        m_group = m_custom ? 1 : 0;
        m_test = 0;
    }
    load();
    askQuestion(0);
}

void DictationTest::choose(int group, int test)
{
    if (group != m_group || test != m_test) {
        m_group = group;
        m_test = test;
        load();
    }
    askQuestion(0);
}

void DictationTest::load()
{
    QStringList lines;
    bool loaded = false;
    if (m_custom && m_group == 0) {
        if (const auto custom = m_source.customSentenceLines(m_test)) {
            lines = *custom;
            m_testName = *m_custom + u'-' + tests(0).value(m_test);
            loaded = true;
        } else {
            // The custom scene's sentences are gone: the first built-in test stands in (its
            // menu position, so the check marks agree).
            m_group = 1;
            m_test = 0;
        }
    }
    if (!loaded && m_group < m_groups.size()) {
        const int big = m_group - (m_custom ? 1 : 0);
        lines = m_source.sentenceLines(big, m_test);
        m_testName = m_groups.at(m_group) + u'-' + tests(m_group).value(m_test);
    }
    parseSentencePairs(lines, m_japanese, m_chinese);
    m_right = m_wrong = m_peeked = m_score = 0;
}

void DictationTest::askQuestion(int index)
{
    m_question = index;
    m_state = index == questionCount() - 1 ? ButtonState::AnsweringLast : ButtonState::Answering;
}

QString DictationTest::mask() const
{
    return dictation::answerMask(sentence());
}

bool DictationTest::matches(const QString& answer) const
{
    return hasQuestion() && dictation::answerMatches(answer, sentence());
}

bool DictationTest::scoreAnswer(const QString& answer)
{
    const int n = questionCount();
    if (dictation::answerMatches(answer, sentence())) {
        m_right = std::min(n, m_right + 1);
        m_score = dictation::score(n, m_right);
        return true;
    }
    m_wrong = std::min(n, m_wrong + 1);
    return false;
}

DictationTest::Outcome DictationTest::click(const QString& answer)
{
    if (!hasQuestion())
        return Outcome::NoQuestion;
    // Blanks and control characters alone are no answer.
    bool blank = true;
    for (const QChar c : answer)
        blank = blank && (c.isSpace() || c.category() == QChar::Other_Control);
    if (blank)
        return Outcome::Blank;
    switch (m_state) {
    case ButtonState::Answering:
        m_state = ButtonState::Scored;
        return scoreAnswer(answer) ? Outcome::Right : Outcome::Wrong;
    case ButtonState::AnsweringLast:
        m_state = ButtonState::Finished;
        return scoreAnswer(answer) ? Outcome::RightAndFinished : Outcome::WrongAndFinished;
    case ButtonState::Scored:
        askQuestion(m_question + 1);
        return Outcome::NextQuestion;
    case ButtonState::Finished:
        advanceTest();
        load();
        askQuestion(0);
        return Outcome::NextTest;
    }
    return Outcome::NoQuestion;
}

bool DictationTest::peek(const QString& hint)
{
    if (!hasQuestion() || hint == sentence())
        return false;
    ++m_peeked;
    return true;
}

void DictationTest::advanceTest()
{
    // Menu order, wrapping from the last test of the last group to the first of the menu;
    // groups without tests are passed over.
    for (qsizetype tries = 0; tries <= m_groups.size(); ++tries) {
        if (++m_test < tests(m_group).size())
            return;
        m_test = -1;
        m_group = (m_group + 1) % static_cast<int>(m_groups.size());
    }
    m_test = 0;
}

} // namespace talvora
