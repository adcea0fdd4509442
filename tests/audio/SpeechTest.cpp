#include "AudioTestSupport.h"

#include "audio/AudioEngine.h"
#include "audio/Mixer.h"
#include "audio/Recorder.h"
#include "audio/SpeechEngine.h"
#include "audio/SpeechSynthesizer.h"

#include <QPointer>

namespace talvora::audio::test {

namespace {

QString male()
{
    return speechEngine().modeIds().at(0);
}

QString female()
{
    return speechEngine().modeIds().at(1);
}

Frames render(const char* tagged, const QString& mode)
{
    return renderSpeech(QString::fromUtf8(tagged), mode).frames;
}

struct Word {
    qint64 at;
    int position;
    int length;
};

// One utterance spoken through the engine on the virtual clock, with its events' times.
struct Spoken {
    QString balloon;
    qint64 startedAt = -1;
    qint64 finishedAt = -1;
    int finishedCount = 0;
    std::vector<Word> words;
    qint64 durationMs() const { return finishedAt - startedAt; }
};

class SpeechTest : public VirtualClockTest {
protected:
    Spoken speak(const char* tagged, const QString& mode) { return speak(QString::fromUtf8(tagged), mode); }
    Spoken speak(const QString& tagged, const QString& mode)
    {
        Spoken s;
        QObject owner;
        Utterance* u = speechEngine().speak(tagged, mode, &owner);
        s.balloon = u->balloonText();
        QObject::connect(u, &Utterance::started, [&] { s.startedAt = m_clock.nowMs(); });
        QObject::connect(u, &Utterance::word, [&](int position, int length) {
            s.words.push_back({m_clock.nowMs(), position, length});
        });
        QObject::connect(u, &Utterance::finished, [&] {
            s.finishedAt = m_clock.nowMs();
            ++s.finishedCount;
        });
        EXPECT_TRUE(m_clock.advanceUntil([&] { return s.finishedCount > 0; }, 600000));
        m_clock.advance(100);
        return s;
    }
};

TEST(SpeechEngineTest, TwoModeIdsFromTheTextTable)
{
    const QStringList ids = speechEngine().modeIds();
    ASSERT_EQ(ids.size(), 2);
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_FALSE(ids[0].isEmpty());
}

TEST_F(SpeechTest, SlowSpeedLastsClearlyLongerThanFast)
{
    const Spoken slow = speak("\\Spd=80\\ 私は毎朝七時に起きます。", female());
    const Spoken normal = speak("私は毎朝七時に起きます。", female());
    const Spoken fast = speak("\\Spd=190\\ 私は毎朝七時に起きます。", female());
    EXPECT_GT(slow.durationMs(), fast.durationMs() * 3 / 2);
    EXPECT_GT(slow.durationMs(), normal.durationMs());
    EXPECT_GT(normal.durationMs(), fast.durationMs());
}

TEST(SpeechPitchTest, HighPitchHasAClearlyHigherFundamental)
{
    for (const QString& mode : {male(), female()}) {
        const double low = fundamentalHz(render("\\Pit=50\\ 今日はいい天気ですね。", mode));
        const double normal = fundamentalHz(render("今日はいい天気ですね。", mode));
        const double high = fundamentalHz(render("\\Pit=150\\ 今日はいい天気ですね。", mode));
        EXPECT_GT(high, low * 1.3) << mode.toStdString();
        EXPECT_GT(high, normal) << mode.toStdString();
        EXPECT_GT(normal, low) << mode.toStdString();
    }
    EXPECT_GT(fundamentalHz(render("今日はいい天気ですね。", female())),
              fundamentalHz(render("今日はいい天気ですね。", male())) * 1.5);
}

TEST(SpeechReadingTest, KanjiSentencesSpeakTheirReadings)
{
    const Frames kanji = render("私は学生です。", male());
    const Frames spokenWa = render("ワタシワガクセーデス。", male());
    const Frames spokenHa = render("ワタシハガクセーデス。", male());
    EXPECT_NEAR(seconds(kanji), seconds(spokenWa), 0.03);
    EXPECT_GT(similarity(kanji, spokenWa), 0.9);
    EXPECT_GT(similarity(kanji, spokenWa), similarity(kanji, spokenHa) + 0.1) << "the particle は is read ワ";
}

TEST(SpeechReadingTest, SymbolsAreNotSpelledOut)
{
    // espeak-ng would name ・ and 〜 and say "Chinese letter" for kanji without a reading.
    const double plain = seconds(render("ジョン、スミスです。ヨロシクー", male()));
    EXPECT_LT(seconds(render("ジョン・スミスです。ヨロシク〜", male())), plain * 1.2);
    EXPECT_LT(seconds(render("ジョン・スミスです。ヨロシク〜♪", male())), plain * 1.2);
}

TEST_F(SpeechTest, TheMapFormSpeaksItsFirstTextAndShowsTheSecond)
{
    const Spoken plain = speak("ワタシワマイアサシチジニオキマス。", male());
    const Spoken mapped = speak(" \\map=\"私は毎朝七時に起きます。\"=\"起床\"\\", male());
    const Spoken shown = speak("キショー", male());
    EXPECT_EQ(mapped.balloon, QStringLiteral("起床"));
    EXPECT_NEAR(static_cast<double>(mapped.durationMs()), static_cast<double>(plain.durationMs()), plain.durationMs() * 0.05);
    EXPECT_GT(mapped.durationMs(), shown.durationMs() * 2);
    for (const Word& w : mapped.words) {
        EXPECT_GE(w.position, 0);
        EXPECT_LE(w.position + w.length, 2);
    }
    const Spoken silentBalloon = speak("\\Spd=130\\  \\map=\"はい、そうです。\"=\"\"\\", female());
    EXPECT_TRUE(silentBalloon.balloon.isEmpty());
    EXPECT_GT(silentBalloon.durationMs(), 500);
}

TEST_F(SpeechTest, WordEventsPointIntoTheBalloonInSpeakingOrder)
{
    const Spoken s = speak("\\Spd=130\\ 私は、学校へ行きます。", female());
    ASSERT_EQ(s.balloon, QStringLiteral("私は、学校へ行きます。"));
    ASSERT_GE(s.words.size(), 4u);
    EXPECT_EQ(s.words.front().position, 0);
    EXPECT_EQ(s.words.front().length, 1) << "私";
    int lastEnd = 0;
    qint64 lastAt = s.startedAt;
    bool sawSchool = false;
    for (const Word& w : s.words) {
        EXPECT_GE(w.position, lastEnd);
        EXPECT_LE(w.position + w.length, s.balloon.size());
        EXPECT_GE(w.at, lastAt);
        EXPECT_LT(w.at, s.finishedAt);
        sawSchool |= s.balloon.mid(w.position, w.length) == u"学校";
        lastEnd = w.position + w.length;
        lastAt = w.at;
    }
    EXPECT_TRUE(sawSchool);
    // The clause after the comma starts after a pause, not at an even share of the time.
    EXPECT_GT(s.words.back().at - s.startedAt, s.durationMs() / 2);
}

TEST_F(SpeechTest, StopEndsTheUtteranceOnce)
{
    QObject owner;
    Utterance* u = speechEngine().speak(QStringLiteral("ワタシワマイアサシチジニオキマス。"), male(), &owner);
    int finished = 0;
    int wordsAfterStop = 0;
    bool stopped = false;
    QObject::connect(u, &Utterance::finished, [&] { ++finished; });
    QObject::connect(u, &Utterance::word, [&] { wordsAfterStop += stopped; });
    m_clock.advance(300);
    u->stop();
    stopped = true;
    u->stop();
    EXPECT_EQ(finished, 0) << "finished follows through the event loop";
    m_clock.advance(3000);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(wordsAfterStop, 0);
}

TEST_F(SpeechTest, AnEndlessSentenceSpeaksOnlyItsBeginningAndShowsItWhole)
{
    // A sentence of 300,000 characters, as a pasted file can hold, would need gigabytes of
    // sound: only its first thousand characters are spoken.
    const QString endless = QStringLiteral("はい、") + QString(300000, u'あ');
    const Spoken capped = speak(endless, female());
    const Spoken thousand = speak(endless.left(1000), female());
    EXPECT_EQ(capped.balloon, endless);
    EXPECT_EQ(capped.finishedCount, 1);
    EXPECT_LE(capped.durationMs(), thousand.durationMs() * 11 / 10);
    EXPECT_GE(capped.durationMs(), thousand.durationMs() * 9 / 10);
}

TEST_F(SpeechTest, EmptyTextStartsAndFinishes)
{
    const Spoken s = speak("\\Spd=130\\ ", male());
    EXPECT_GE(s.startedAt, 0);
    EXPECT_EQ(s.finishedCount, 1);
}

TEST_F(SpeechTest, DeletingAnUtteranceInItsOwnEventIsSafe)
{
    auto* owner = new QObject;
    Utterance* u = speechEngine().speak(QStringLiteral("はい、そうです。"), male(), owner);
    const QPointer<QObject> alive(owner);
    QObject::connect(u, &Utterance::word, [&] { delete owner; });
    m_clock.advance(3000);
    EXPECT_TRUE(alive.isNull());
}

TEST_F(SpeechTest, BothVoicesSpeakAtOnceAndTheOutputMixRecordsThem)
{
    MixerDestination& recording = mixer().device(0).destination(1);
    for (int i = 0; i < recording.sourceCount(); ++i)
        if (recording.source(i).role() == LineRole::OutputMix)
            recording.selectOnly(i);
    Recorder recorder;
    const QString out = tempPath(QStringLiteral("speech.wav"));
    ASSERT_TRUE(recorder.recordToFile(out));
    m_clock.advance(100);

    QObject owner;
    int finished = 0;
    for (const QString& mode : {male(), female()}) {
        Utterance* u = speechEngine().speak(QStringLiteral("ドーゾヨロシクオネガイシマス。"), mode, &owner);
        QObject::connect(u, &Utterance::finished, [&] { ++finished; });
    }
    const qint64 start = m_clock.nowMs();
    ASSERT_TRUE(m_clock.advanceUntil([&] { return finished == 2; }, 30000));
    const double spokenSeconds = static_cast<double>(m_clock.nowMs() - start) / 1000;
    m_clock.advance(100);
    recorder.stop();
    m_clock.advance(0);

    const Frames rec = decodeWithSox(out);
    EXPECT_NEAR(soundStart(rec), 0.1, 0.03);
    EXPECT_NEAR(soundSpan(rec), spokenSeconds, 0.15);
    EXPECT_GT(peakLevel(rec), 0.1);
}

} // namespace

} // namespace talvora::audio::test
