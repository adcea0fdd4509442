#pragma once
// The dictation test without its window: which tests there are (groups in menu order, the
// custom group first when present), the current test and its sentence pairs, the question
// being asked, the counters and the score, and the four states of the score button.
#include "library/SceneCatalogue.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace talvora {

// Where the tests come from.
class DictationSource {
public:
    virtual ~DictationSource() = default;
    // The custom group's caption when the custom library holds scenes, else nothing.
    virtual std::optional<QString> customGroup() const = 0;
    virtual QStringList bigScenes() const = 0;
    virtual QStringList smallScenes(int big) const = 0;
    virtual QStringList customScenes() const = 0;
    virtual QStringList sentenceLines(int big, int small) = 0;
    // Nothing when the custom library lacks the scene's sentences.
    virtual std::optional<QStringList> customSentenceLines(int index) = 0;
};

// The catalogue of the running program as a source of tests.
class CatalogueDictationSource : public DictationSource {
public:
    explicit CatalogueDictationSource(SceneCatalogue& catalogue) : m_catalogue(catalogue) {}
    std::optional<QString> customGroup() const override;
    QStringList bigScenes() const override;
    QStringList smallScenes(int big) const override;
    QStringList customScenes() const override;
    QStringList sentenceLines(int big, int small) override;
    std::optional<QStringList> customSentenceLines(int index) override;

private:
    SceneCatalogue& m_catalogue;
};

class DictationTest {
public:
    enum class ButtonState { Answering, AnsweringLast, Scored, Finished };
    // What a click of the score button (or Enter, or a matching edit) did.
    enum class Outcome { NoQuestion, Blank, Right, Wrong, RightAndFinished, WrongAndFinished, NextQuestion, NextTest };

    explicit DictationTest(DictationSource& source);

    // The test menu: group captions in menu order and the tests of each.
    const QStringList& groups() const { return m_groups; }
    const QStringList& tests(int group) const { return m_tests.at(group); }
    bool hasCustomGroup() const { return m_custom.has_value(); }

    // Opening: the test of the reader's scene, at its first question.
    void start(int bigScene, int smallScene);
    // A test chosen from the menu: its first question; a test other than the current one is
    // loaded with fresh counters, the current one keeps them.
    void choose(int group, int test);

    int group() const { return m_group; }
    int test() const { return m_test; }
    QString testName() const { return m_testName; }
    int questionCount() const { return static_cast<int>(m_japanese.size()); }
    int questionIndex() const { return m_question; }
    bool hasQuestion() const { return m_question < questionCount(); }
    QString sentence() const { return m_japanese.value(m_question); }
    QString translation() const { return m_chinese.value(m_question); }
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
    void load();
    void askQuestion(int index);
    bool scoreAnswer(const QString& answer);
    void advanceTest();

    DictationSource& m_source;
    std::optional<QString> m_custom;
    QStringList m_groups;
    std::vector<QStringList> m_tests;
    int m_group = 0;
    int m_test = 0;
    QString m_testName;
    QStringList m_japanese;
    QStringList m_chinese;
    int m_question = 0;
    int m_right = 0;
    int m_wrong = 0;
    int m_peeked = 0;
    int m_score = 0;
    ButtonState m_state = ButtonState::Answering;
};

} // namespace talvora
