// The dictation window with real characters on the virtual clock: input method text counts
// only once committed, the byte limit, automatic scoring, the finished test reaching the
// ranking.
#include "reader/cast/CastFixture.h"
#include "reader/RubyLabel.h"
#include "tools/DictationWindow.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

using namespace talvora;
using namespace talvora::testing;

namespace {

class OneTestSource : public SceneTestSource {
public:
    QStringList sentences{QStringLiteral("はい、そうです。   是的。"), QStringLiteral("Yes.   是。")};
    std::optional<QString> customGroup() const override { return std::nullopt; }
    QStringList bigScenes() const override { return {QStringLiteral("问候")}; }
    QStringList smallScenes(int) const override { return {QStringLiteral("初次见面")}; }
    QStringList customScenes() const override { return {}; }
    QStringList sentenceLines(int, int) override { return sentences; }
    std::optional<QStringList> customSentenceLines(int) override { return std::nullopt; }
};

class DictationWindowTest : public CastFixture {
protected:
    DictationWindowTest()
    {
        load(Speaker::A, settings.AgentAName);
        load(Speaker::B, settings.AgentBName);
    }
    std::unique_ptr<DictationWindow> open()
    {
        DictationWindow::Context c;
        c.source = &source;
        c.cast = &cast;
        c.ranking = {rankingDir.filePath(QStringLiteral("ranking.txt")), QStringLiteral("小王"), {},
                     [this](const QStringList& lines) { ranked = lines; }, [](const QString&) {}};
        c.ask = [this](const QString&) { return answerYes; };
        c.showReading = [this] { return showReading; };
        auto w = std::make_unique<DictationWindow>(std::move(c));
        w->show();
        return w;
    }
    static void compose(QLineEdit* box, const QString& preedit, const QString& commit = {})
    {
        QInputMethodEvent event(preedit, {});
        if (!commit.isEmpty())
            event.setCommitString(commit);
        QApplication::sendEvent(box, &event);
    }
    OneTestSource source;
    QTemporaryDir rankingDir;
    QStringList ranked;
    bool answerYes = false;
    int showReading = 1;
};

} // namespace

TEST_F(DictationWindowTest, OnlyCommittedInputMethodTextIsScored)
{
    auto w = open();
    QLineEdit* box = w->answerBox();
    box->setFocus();
    compose(box, QStringLiteral("はい、そうです"));
    EXPECT_EQ(box->text(), QString());
    EXPECT_EQ(w->test().state(), DictationTest::ButtonState::Answering);
    compose(box, QString(), QStringLiteral("はい、そうです。"));
    EXPECT_EQ(w->test().right(), 1); // scored without a click
    EXPECT_EQ(w->test().state(), DictationTest::ButtonState::Scored);
    EXPECT_EQ(w->scoreButton()->text(), tx(Text::DictationButtonScored));
    EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("ETipEdit"))->text(), QStringLiteral("はい、そうです。"));
}

TEST_F(DictationWindowTest, TheAnswerBoxTakesNoMoreBytesThanTheSentence)
{
    auto w = open();
    QLineEdit* box = w->answerBox();
    box->setFocus();
    // 16 bytes: the sentence's length in the code page; a composition that would pass it is cut
    // at a character boundary once committed.
    compose(box, QString(), QStringLiteral("あいうえおかきくけこ"));
    EXPECT_EQ(box->text(), QStringLiteral("あいうえおかきく"));
    EXPECT_EQ(w->test().state(), DictationTest::ButtonState::Answering);
}

TEST_F(DictationWindowTest, AFinishedTestReachesTheRankingWhenTheLearnerSaysYes)
{
    answerYes = true;
    auto w = open();
    QLineEdit* box = w->answerBox();
    box->setText(QStringLiteral("いいえ"));
    w->NextBtnClick();
    EXPECT_TRUE(w->findChild<QLabel*>(QStringLiteral("DifferenceLabel"))->isVisible());
    w->NextBtnClick(); // the next question
    // The name entry opens modally: confirm it as the learner would.
    QTimer::singleShot(0, [] {
        auto* names = qobject_cast<NameEntryWindow*>(QApplication::activeModalWidget());
        ASSERT_NE(names, nullptr);
        names->OKBtnClick();
    });
    box->setText(QStringLiteral("yes."));
    EXPECT_EQ(w->test().right(), 1);
    EXPECT_EQ(w->test().score(), 50);
    ASSERT_EQ(ranked.size(), 1);
    EXPECT_TRUE(ranked.first().contains(QStringLiteral("小王")));
    EXPECT_TRUE(w->findChild<QPushButton*>(QStringLiteral("PaiHangBtn"))->isEnabled());
}

TEST_F(DictationWindowTest, TheAnswersReadingShowsOnlyOnceScoredOrPeekedAt)
{
    source.sentences = {QStringLiteral("今日は雨です。   今天下雨。"), QStringLiteral("明日も雨です。   明天也下雨。")};
    auto w = open();
    RubyLabel* reading = w->answerReading();
    EXPECT_FALSE(reading->isVisible()); // the question is open
    w->answerBox()->setText(QStringLiteral("きょうはあめです。"));
    w->NextBtnClick();
    ASSERT_TRUE(reading->isVisible());
    EXPECT_EQ(reading->ruby().marked(), QStringLiteral("{今日|きょう}は{雨|あめ}です。"));
    EXPECT_EQ(reading->marks(), ReadingMarks::Kana);
    w->NextBtnClick(); // the next question
    EXPECT_FALSE(reading->isVisible());
    showReading = 2;
    w->peek();
    ASSERT_TRUE(reading->isVisible());
    EXPECT_EQ(reading->ruby().marked(), QStringLiteral("{明日|あした}も{雨|あめ}です。"));
    EXPECT_EQ(reading->marks(), ReadingMarks::KanaAndAccent);
}
