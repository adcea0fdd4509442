#include "tools/DictationTest.h"

#include "tools/DictationRules.h"

namespace talvora {

DictationTest::DictationTest(SceneTestSource& source)
    : m_scenes(source)
{
}

void DictationTest::start(const ReaderScene& scene)
{
    m_scenes.start(scene);
    resetCounters();
    askQuestion(0);
}

void DictationTest::choose(int group, int test)
{
    if (m_scenes.choose(group, test))
        resetCounters();
    askQuestion(0);
}

void DictationTest::resetCounters()
{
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
        m_scenes.advance();
        resetCounters();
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

} // namespace talvora
