#pragma once
// TForm5, the dictation window: character A speaks a sentence, the learner types it, the
// window scores it. The test itself lives in DictationTest; this window shows it, speaks
// through the cast and opens the ranking.
#include "tools/DictationTest.h"
#include "tools/RankingWindows.h"

#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace talvora {

class CharacterCast;
class LxBalloonHint;
class RubyLabel;

class DictationWindow : public QDialog {
    Q_OBJECT
public:
    struct Context {
        SceneTestSource* source = nullptr;
        CharacterCast* cast = nullptr;
        // The reader's scene: the test to start with.
        ReaderScene scene;
        NameEntryWindow::Storage ranking;
        // The final-score question (Yes/No, Yes the default).
        std::function<bool(const QString& question)> ask;
        // Prepares a ranking window opened from here (translucency).
        std::function<void(QWidget& window)> prepare;
        // What is shown above a scored or peeked answer (ShowReading): its reading, its accent.
        std::function<int()> showReading = [] { return 1; };
    };

    explicit DictationWindow(Context context, QWidget* parent = nullptr);
    ~DictationWindow() override;

    DictationTest& test() { return m_test; }
    QLineEdit* answerBox() const { return m_answer; }
    // The answer's reading, shown once the question is scored or peeked at.
    RubyLabel* answerReading() const { return m_reading; }
    QPushButton* scoreButton() const { return m_next; }
    QMenu* testMenu() const { return m_testMenu; }

    void NextBtnClick();
    void sayAgain();
    void peek();
    void ChooseTest(int group, int test);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowQuestion();
    void showCounters();
    void showScored(bool right);
    // The answer with its reading, once nothing is given away by it.
    void showAnswerReading();
    void finish();
    void markTest();
    void onAnswerEdited();
    void openRanking();
    void speak();

    Context m_context;
    DictationTest m_test;
    bool m_shown = false;
    bool m_settingText = false;

    QToolButton* m_chooseTest;
    QMenu* m_testMenu;
    QLabel* m_testLabel;
    QLabel* m_totalScore;
    QPushButton* m_rankingButton;
    QCheckBox* m_showChinese;
    QCheckBox* m_showAnswer;
    QLabel* m_status;
    QLabel* m_chinese;
    QLineEdit* m_tip;
    RubyLabel* m_reading;
    QLabel* m_difference;
    QLineEdit* m_answer;
    QPushButton* m_sayAgain;
    QPushButton* m_next;
    QPushButton* m_peek;
    QLabel* m_total;
    QLabel* m_rightLabel;
    QLabel* m_wrongLabel;
    QLabel* m_peekLabel;
    QProgressBar* m_rightGauge;
    QProgressBar* m_wrongGauge;
    LxBalloonHint* m_balloon;
};

} // namespace talvora
