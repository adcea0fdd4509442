#pragma once
// The dictation test without its window: the test menu and the current test (SceneTests),
// the question being asked, the counters and the score, and the four states of the score
// button.
#include "tools/SceneTests.h"

#include <QString>

namespace talvora {

class DictationTest {
public:
    enum class ButtonState { Answering, AnsweringLast, Scored, Finished };
    // What a click of the score button (or Enter, or a matching edit) did.
    enum class Outcome { NoQuestion, Blank, Right, Wrong, RightAndFinished, WrongAndFinished, NextQuestion, NextTest };

    explicit DictationTest(SceneTestSource& source);

    // The test menu.
    const SceneTests& scenes() const { return m_scenes; }

    // Opening: the test of the reader's scene, at its first question.
    void start(const ReaderScene& scene);
    // A test chosen from the menu: its first question; a test other than the current one is
    // loaded with fresh counters, the current one keeps them.
    void choose(int group, int test);

    QString testName() const { return m_scenes.name(); }
    int questionCount() const { return m_scenes.count(); }
    int questionIndex() const { return m_question; }
    bool hasQuestion() const { return m_question < questionCount(); }
    QString sentence() const { return m_scenes.japanese().value(m_question); }
    QString translation() const { return m_scenes.chinese().value(m_question); }
    QString mask() const;
    ButtonState state() const { return m_state; }

    int right() const { return m_right; }
    int wrong() const { return m_wrong; }
    int peeked() const { return m_peeked; }
    int score() const { return m_score; }

    // The answer as typed is the sentence (automatic scoring).
    bool matches(const QString& answer) const;
    // The score button with the answer box's text.
    Outcome click(const QString& answer);
    // "偷看答案" while the answer hint shows `hint`: counts, and gives true, unless the hint
    // already shows the sentence (after scoring or an earlier peek).
    bool peek(const QString& hint);

private:
    void resetCounters();
    void askQuestion(int index);
    bool scoreAnswer(const QString& answer);

    SceneTests m_scenes;
    int m_question = 0;
    int m_right = 0;
    int m_wrong = 0;
    int m_peeked = 0;
    int m_score = 0;
    ButtonState m_state = ButtonState::Answering;
};

} // namespace talvora
