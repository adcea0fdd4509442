// The repeater window with real characters on the virtual clock: the keys drive it without
// the mouse, the buttons show the session's state, the width follows the sentence, and with a
// sound server a real recording lands in the recording file.
#include "RepeaterFakes.h"
#include "reader/RubyLabel.h"
#include "reader/cast/CastFixture.h"
#include "tools/repeater/ReadingPicture.h"
#include "tools/repeater/RepeaterWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QPushButton>
#include <QScreen>
#include <QTest>

using namespace talvora;
using namespace talvora::testing;

namespace {

// Loads speakers A and B under the two agent names from the settings, so every window opened by a
// test has both loaded before it starts.
class RepeaterWindowTest : public CastFixture {
protected:
    RepeaterWindowTest()
    {
        load(Speaker::A, settings.AgentAName);
        load(Speaker::B, settings.AgentBName);
    }
    // The context points at the fixture's own source and cast, and the recording goes into the
    // temporary directory. The window is shown before it is returned, so key clicks and visibility
    // checks act on a live window.
    std::unique_ptr<RepeaterWindow> open(std::unique_ptr<RepeaterDevices> fake, bool microphone = true)
    {
        RepeaterWindow::Context c;
        c.source = &source;
        c.cast = &cast;
        c.recordingFile = dir.filePath(QStringLiteral("repeater.wav"));
        c.microphone = microphone;
        c.devices = std::move(fake);
        auto w = std::make_unique<RepeaterWindow>(std::move(c));
        w->show();
        return w;
    }
    // findChild returns null when no child has that object name, and the tests dereference the
    // result directly, so a renamed button crashes the test instead of failing one expectation.
    QPushButton* button(RepeaterWindow& w, const char* name)
    {
        return w.findChild<QPushButton*>(QString::fromLatin1(name));
    }

    // The directory is removed with the fixture, so each test's recording file is fresh.
    QTemporaryDir dir;
    ThreeSentences source;
};

TEST_F(RepeaterWindowTest, TheKeysDriveRecordingPlaybackComparisonAndNavigation)
{
    auto devices = std::make_unique<LoggingDevices>();
    LoggingDevices& log = *devices;
    auto w = open(std::move(devices));
    // take() hands back the log and empties it, so the later check lists only what the keys
    // caused. Opening the window already speaks the first sentence, and Back and Play stay off
    // because there is nothing before it and nothing recorded.
    EXPECT_EQ(log.take(), QStringList{"speak 一つ目。"});
    EXPECT_FALSE(button(*w, "BackBtn")->isEnabled());
    EXPECT_FALSE(button(*w, "PlayBtn")->isEnabled());
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("EnglishWord"))->text(), QStringLiteral("一つ目。"));

    // Right moves to the second of the three sentences, so the counters read two read and one
    // left.
    QTest::keyClick(w.get(), Qt::Key_Right);
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("AlreadyRead"))->text(), QStringLiteral("已读 2 句"));
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("YuRead"))->text(), QStringLiteral("剩余 1 句"));
    QTest::keyClick(w.get(), Qt::Key_Space);
    EXPECT_EQ(button(*w, "StartReadBtn")->text(), QStringLiteral("停止跟读"));
    EXPECT_FALSE(button(*w, "DuiBiBtn")->isEnabled());
    QTest::keyClick(w.get(), Qt::Key_Space);
    EXPECT_EQ(button(*w, "StartReadBtn")->text(), QStringLiteral("开始跟读"));
    QTest::keyClick(w.get(), Qt::Key_P);
    EXPECT_EQ(button(*w, "PlayBtn")->text(), QStringLiteral("停止播放"));
    // While playing, C does nothing: the log shows no entry between play and stop player.
    QTest::keyClick(w.get(), Qt::Key_C); // disabled while playing
    QTest::keyClick(w.get(), Qt::Key_P);
    EXPECT_EQ(button(*w, "PlayBtn")->text(), QStringLiteral("播放"));
    QTest::keyClick(w.get(), Qt::Key_C);
    EXPECT_EQ(button(*w, "DuiBiBtn")->text(), QStringLiteral("停止对比"));
    EXPECT_FALSE(button(*w, "PlayBtn")->isEnabled());
    // The log traces the key sequence. Right speaks the new sentence, the two Spaces record and
    // stop, and the two Ps play and stop. C speaks the model for the comparison, and R stops that
    // speech and speaks it again.
    QTest::keyClick(w.get(), Qt::Key_R); // the model again ends the comparison
    EXPECT_EQ(button(*w, "DuiBiBtn")->text(), QStringLiteral("声音对比"));
    EXPECT_EQ(log.take(), (QStringList{"speak 二つ目。", "record", "stop recording", "play", "stop player",
                                       "speak 二つ目。", "stop speech", "speak 二つ目。"}));
    EXPECT_FALSE(w->picture().model().empty()) << "the model reading is drawn";
}

TEST_F(RepeaterWindowTest, TheSentenceShowsItsReadingsAndTheModelItsTargetMelody)
{
    // A dialogue line holds the sentence, three spaces, then its translation.
    source.dialogue = {QStringLiteral("雨が好きです。   我喜欢下雨。")};
    auto w = open(std::make_unique<LoggingDevices>());
    const auto* ruby = w->findChild<RubyLabel*>(QStringLiteral("RubyWord"));
    ASSERT_NE(ruby, nullptr);
    EXPECT_TRUE(ruby->isVisible());
    EXPECT_EQ(ruby->ruby().marked(), QStringLiteral("{雨|あめ}が{好|す}きです。"));
    // ア'メガ/スキ'デス: the melody the voice was given, within the model's time.
    const std::vector<TargetStep>& target = w->picture().target();
    // The first six steps are checked against the expected levels. The times must rise strictly,
    // may start up to one hop before zero, and must end inside the model reading.
    ASSERT_GE(target.size(), 6u);
    const int levels[] = {1, -1, -1, -1, 1, -1};
    for (size_t k = 0; k < std::size(levels); ++k)
        EXPECT_EQ(target[k].startLevel, levels[k]) << k;
    for (size_t k = 1; k < target.size(); ++k)
        EXPECT_GT(target[k].ms, target[k - 1].ms);
    EXPECT_GE(target.front().ms, -ReadingContour::kHopMs);
    EXPECT_LT(target.back().ms, w->picture().model().durationMs());
}

TEST_F(RepeaterWindowTest, WithoutAMicrophoneTheRecordButtonIsOffAndSaysWhy)
{
    auto w = open(std::make_unique<LoggingDevices>(), false);
    QPushButton* record = button(*w, "StartReadBtn");
    EXPECT_FALSE(record->isEnabled());
    EXPECT_FALSE(record->toolTip().isEmpty());
    const QLabel* status = w->findChild<QLabel*>(QStringLiteral("StatusLabel"));
    EXPECT_EQ(status->text(), tx(Text::RepeaterNoMicrophone));
    // A label shorter than heightForWidth at its width would cut off the last lines of the reason.
    EXPECT_GE(status->height(), status->heightForWidth(status->width())) << "the reason shows whole";
    QTest::keyClick(w.get(), Qt::Key_Right);
    EXPECT_TRUE(button(*w, "BackBtn")->isEnabled());
}

TEST_F(RepeaterWindowTest, TheWindowWidensWithTheSentenceUpToTheScreen)
{
    // The short first sentence gives the 466 width. The 200-character second one would overflow,
    // so the window, frame included, is clamped to exactly the screen width.
    source.dialogue = {QStringLiteral("はい。   是。"), QString(200, QChar(u'あ')) + QStringLiteral("   很长。")};
    auto w = open(std::make_unique<LoggingDevices>());
    EXPECT_EQ(w->width(), 466);
    QTest::keyClick(w.get(), Qt::Key_Right);
    const int frame = w->frameGeometry().width() - w->width();
    EXPECT_EQ(w->width() + frame, w->screen()->geometry().width());
}

TEST_F(RepeaterWindowTest, ARealRecordingHasTheRecordersFormatAndLength)
{
    if (QMediaDevices::defaultAudioInput().isNull())
        GTEST_SKIP() << "no sound input";
    const QString file = dir.filePath(QStringLiteral("repeater.wav"));
    {
        // A null devices pointer makes the window use the real sound devices, which is why the
        // test is skipped without an input.
        auto w = open(nullptr);
        QTest::keyClick(w.get(), Qt::Key_Space);
        QElapsedTimer t;
        t.start();
        // The microphone runs in real time (a sound server takes a moment to start the stream);
        // the audio engine's timers run on the test's clock.
        while (t.elapsed() < 2500) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            clock.advance(20);
        }
        QTest::keyClick(w.get(), Qt::Key_Space);
        const qint64 ms = w->session().recordedMs();
        EXPECT_GT(ms, 300);
        QFile wav(file);
        ASSERT_TRUE(wav.open(QIODevice::ReadOnly));
        const QByteArray header = wav.read(44);
        // Each byte is cast to quint8 first so that bytes above 127 do not sign-extend. Values are
        // read little-endian, as WAV stores them.
        auto u16 = [&](int at) { return quint8(header[at]) | quint8(header[at + 1]) << 8; };
        auto u32 = [&](int at) { return quint32(u16(at)) | quint32(u16(at + 2)) << 16; };
        // In the 44-byte WAV header, offset 22 holds the channel count, 24 the sample rate and 34
        // the bits per sample.
        EXPECT_EQ(u16(22), 2);
        EXPECT_EQ(u32(24), 44100u);
        EXPECT_EQ(u16(34), 16);
        // Stereo 16-bit audio at 44100 Hz takes 44100 × 4 bytes a second, so a one-second take is
        // 176400 data bytes after the header, which must match recordedMs within 5 ms.
        EXPECT_NEAR(double(wav.size() - 44) / (44100 * 4) * 1000, double(ms), 5);
    }
    EXPECT_FALSE(QFile::exists(file)) << "closing the window deletes the recording";
}

} // namespace
