// The repeater's state machine on the virtual clock, with devices that only log: recording,
// playback and comparison, stopping in every phase, the 666 ms wait after the model sentence,
// navigation, and the recording file's life.
#include "../../agent/AgentFixture.h"
#include "RepeaterFakes.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace talvora;
using namespace talvora::testing;
using P = RepeaterSession::Phase;

namespace {

class RepeaterSessionTest : public ::testing::Test {
protected:
    // Every test starts at sentence (0, 0), so the log already holds the first model sentence.
    RepeaterSessionTest() { session.start({0, 0}); }

    // Records `ms` and returns to idle.
    void record(qint64 ms = 1500)
    {
        // stopRecording reports this length, which decides whether the session keeps the
        // recording. The first toggle starts a recording and the second stops it. take() then
        // clears the log so callers see only their own calls.
        devices.recordedMs = ms;
        session.toggleRecording();
        session.toggleRecording();
        devices.take();
    }

    // Declared first so the virtual clock is installed before the session is built; session comes
    // last because it refers to dir, source and devices.
    VirtualClockInstalled virtualClock;
    QTemporaryDir dir;
    ThreeSentences source;
    LoggingDevices devices;
    // true gives the session a microphone; the life test builds one with false.
    RepeaterSession session{source, devices, dir.filePath(QStringLiteral("r.wav")), true};
};

TEST_F(RepeaterSessionTest, OpeningSpeaksTheFirstSentenceAndNavigationStaysInRange)
{
    // Only the Japanese half of "一つ目。   第一句。" is spoken.
    EXPECT_EQ(devices.take(), QStringList{"speak 一つ目。"});
    EXPECT_FALSE(session.canGoBack());
    EXPECT_TRUE(session.canGoNext());
    EXPECT_FALSE(session.canPlay()) << "nothing recorded yet";
    EXPECT_FALSE(session.canCompare());
    session.next();
    session.next();
    EXPECT_EQ(session.index(), 2);
    EXPECT_FALSE(session.canGoNext());
    session.next(); // past the end: back to the first sentence
    EXPECT_EQ(session.index(), 0);
    session.back(); // before the first: the first
    EXPECT_EQ(session.index(), 0);
    // Small scene 1 has a single sentence, so neither direction is possible.
    session.choose(0, 1);
    EXPECT_EQ(std::make_pair(session.index(), session.count()), std::make_pair(0, 1));
    EXPECT_FALSE(session.canGoBack() || session.canGoNext());
}

TEST_F(RepeaterSessionTest, RecordPlayAndCompareFollowTheButtonRules)
{
    devices.take();
    session.toggleRecording();
    EXPECT_EQ(session.phase(), P::Recording);
    EXPECT_FALSE(session.canPlay() || session.canCompare());
    session.next(); // moving on does not stop a recording
    EXPECT_EQ(session.phase(), P::Recording);
    session.toggleRecording();
    // Moving on during a recording still speaks the next sentence, between "record" and "stop
    // recording".
    EXPECT_EQ(devices.take(), (QStringList{"record", "speak 二つ目。", "stop recording"}));
    EXPECT_TRUE(session.canPlay() && session.canCompare() && session.canRecord());

    session.togglePlayback();
    EXPECT_EQ(session.phase(), P::Playing);
    EXPECT_FALSE(session.canRecord() || session.canCompare());
    // Stands for the player reaching the end of the file.
    session.playerStopped(); // end of file
    EXPECT_EQ(session.phase(), P::Idle);
    EXPECT_TRUE(session.canRecord() && session.canPlay() && session.canCompare());
    EXPECT_EQ(devices.take(), QStringList{"play"});
}

TEST_F(RepeaterSessionTest, CompareSpeaksTheModelThenWaitsThenPlaysTheRecording)
{
    record();
    session.toggleCompare();
    EXPECT_EQ(session.phase(), P::ComparingSpeech);
    EXPECT_TRUE(session.playbackPending());
    EXPECT_FALSE(session.canRecord() || session.canPlay());
    EXPECT_EQ(devices.take(), QStringList{"speak 一つ目。"});

    // The wait is timed from modelFinished, not from the compare toggle, so 5 s of continued
    // speech starts nothing.
    virtualClock.clock.advance(5000); // A still speaks: nothing plays
    EXPECT_TRUE(devices.log.isEmpty());
    session.modelFinished();
    EXPECT_FALSE(session.playbackPending());
    // kCompareWaitMs - 1 plays nothing; the next millisecond starts playback.
    virtualClock.clock.advance(RepeaterSession::kCompareWaitMs - 1);
    EXPECT_TRUE(devices.log.isEmpty());
    virtualClock.clock.advance(1);
    EXPECT_EQ(devices.take(), QStringList{"play"});
    EXPECT_EQ(session.phase(), P::ComparingPlayback);
    session.modelFinished(); // a late completion changes nothing
    session.playerStopped();
    EXPECT_EQ(session.phase(), P::Idle);
    EXPECT_TRUE(session.canRecord() && session.canPlay() && session.canCompare());
}

TEST_F(RepeaterSessionTest, StoppingInEveryPhaseReturnsToIdle)
{
    record();
    struct Case {
        const char* name;
        std::function<void()> reach;
        std::function<void()> stop;
        QStringList devicesAfterStop;
    };
    auto& s = session;
    auto& clock = virtualClock.clock;
    // The cases run in turn on one session, so each must leave it idle for the next. In
    // "comparing, wait", stopping still stops speech. 666 is the wait after the model sentence.
    const std::vector<Case> cases = {
        {"recording", [&] { s.toggleRecording(); }, [&] { s.toggleRecording(); }, {"stop recording"}},
        {"playing", [&] { s.togglePlayback(); }, [&] { s.togglePlayback(); }, {"stop player"}},
        {"playing, then navigation", [&] { s.togglePlayback(); }, [&] { s.readModel(); }, {"stop player", "speak 一つ目。"}},
        {"comparing, model", [&] { s.toggleCompare(); }, [&] { s.toggleCompare(); }, {"stop speech"}},
        {"comparing, wait", [&] { s.toggleCompare(); s.modelFinished(); }, [&] { s.toggleCompare(); }, {"stop speech"}},
        {"comparing, playback", [&] { s.toggleCompare(); s.modelFinished(); clock.advance(666); },
         [&] { s.toggleCompare(); }, {"stop speech", "stop player"}},
        {"comparing, then next", [&] { s.toggleCompare(); }, [&] { s.next(); s.back(); },
         {"stop speech", "speak 二つ目。", "speak 一つ目。"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.reach();
        devices.take();
        c.stop();
        EXPECT_EQ(s.phase(), P::Idle);
        EXPECT_EQ(devices.take(), c.devicesAfterStop);
        // Advancing 2000 ms shows no delayed playback is still scheduled after the stop.
        clock.advance(2000); // no playback left waiting
        EXPECT_TRUE(devices.take().isEmpty());
        EXPECT_TRUE(s.canRecord() && s.canPlay() && s.canCompare());
    }
}

TEST_F(RepeaterSessionTest, ALateStopOfThePlayerEndsNothingBegunSince)
{
    record();
    session.togglePlayback();
    // The first playerStopped arrives after a compare has begun and the second after a recording
    // has begun; neither may end them.
    session.togglePlayback(); // stopped; the player reports it later
    session.toggleCompare();
    session.playerStopped();
    EXPECT_EQ(session.phase(), P::ComparingSpeech);
    session.toggleCompare();
    session.toggleRecording();
    session.playerStopped();
    EXPECT_EQ(session.phase(), P::Recording);
}

TEST_F(RepeaterSessionTest, ATooShortOrFailedRecordingLeavesNothingToPlay)
{
    // One millisecond short leaves nothing playable and a non-empty status; exactly
    // kShortestRecordingMs is kept.
    record(RepeaterSession::kShortestRecordingMs - 1);
    EXPECT_FALSE(session.hasRecording());
    EXPECT_FALSE(session.canPlay() || session.canCompare());
    EXPECT_NE(session.status(), QString());

    record(RepeaterSession::kShortestRecordingMs);
    EXPECT_TRUE(session.canPlay());
    // A new recording replaces the last one from its start.
    session.toggleRecording();
    EXPECT_FALSE(session.hasRecording());

    // This toggle stops the recording begun above. The next start fails, leaving the session idle
    // with the device's error as its status.
    session.toggleRecording();
    devices.recordingStarts = false;
    session.toggleRecording();
    EXPECT_EQ(session.phase(), P::Idle);
    EXPECT_EQ(session.status(), QStringLiteral("no microphone"));
}

TEST_F(RepeaterSessionTest, ARecordingCutByTheSoundServerSaysSoAndKeepsWhatItHolds)
{
    struct Case {
        qint64 ms;     // recorded before the cut
        bool playable;
    };
    // A cut ends the recording and shows its message. What was recorded stays playable only if it
    // reaches kShortestRecordingMs, and stopRecording is still the last device call.
    for (const Case c : {Case{1500, true}, Case{RepeaterSession::kShortestRecordingMs - 1, false}}) {
        devices.recordedMs = c.ms;
        session.toggleRecording();
        session.recordingCut(QStringLiteral("cut short"));
        EXPECT_EQ(session.phase(), P::Idle) << c.ms;
        EXPECT_EQ(session.status(), QStringLiteral("cut short")) << c.ms;
        EXPECT_EQ(session.canPlay(), c.playable) << c.ms;
        EXPECT_EQ(devices.take().last(), QStringLiteral("stop recording"));
    }
    // A cut reported after the recording was stopped changes nothing.
    record();
    session.recordingCut(QStringLiteral("late"));
    EXPECT_NE(session.status(), QStringLiteral("late"));
}

TEST(RepeaterSessionLifeTest, WithoutAMicrophoneOnlyTheRecordingIsOffAndTheFileGoesWithTheSession)
{
    VirtualClockInstalled virtualClock;
    QTemporaryDir dir;
    ThreeSentences source;
    LoggingDevices devices;
    const QString file = dir.filePath(QStringLiteral("r.wav"));
    {
        // Without a microphone only recording is off; navigation still speaks each sentence.
        RepeaterSession withoutMicrophone(source, devices, file, false);
        withoutMicrophone.start({0, 0});
        EXPECT_FALSE(withoutMicrophone.canRecord());
        withoutMicrophone.toggleRecording();
        EXPECT_EQ(withoutMicrophone.phase(), P::Idle);
        withoutMicrophone.next();
        EXPECT_EQ(devices.take(), (QStringList{"speak 一つ目。", "speak 二つ目。"}));
    }
    {
        RepeaterSession session(source, devices, file, true);
        session.start({0, 0});
        session.toggleRecording();
        ASSERT_TRUE(QFile::exists(file));
        // Clearing the log here leaves only what the destructor does: stopping the recording and
        // removing its file.
        devices.take();
    } // closed while recording
    EXPECT_EQ(devices.take(), QStringList{"stop recording"});
    EXPECT_FALSE(QFile::exists(file));
}

} // namespace
