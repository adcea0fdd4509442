// The repeater's mixer set-up over mixer models shaped like real cards: which line becomes
// the recording source at which level, and what the playback lines look like afterwards.
#include "audio/Mixer.h"
#include "tools/repeater/RepeaterMixer.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace talvora;
using namespace talvora::audio;

namespace {

constexpr unsigned kVolumeMute = unsigned(MixerControl::Volume) | unsigned(MixerControl::Mute);
constexpr unsigned kRecordingMaster = kVolumeMute | unsigned(MixerControl::SingleSelect);

struct Line {
    const char* name;
    int volume = 30;
    bool muted = false;
};

std::unique_ptr<MixerDestination> destination(const char* name, unsigned masterControls, std::vector<Line> lines,
                                              int masterVolume = 30)
{
    auto d = std::make_unique<MixerDestination>(QString::fromLatin1(name),
                                                MixerLine(QString::fromLatin1(name), masterControls, LineRole::Other, masterVolume));
    d->master().setMuted(true);
    for (const Line& l : lines) {
        MixerLine& line = d->addSource(MixerLine(QString::fromLatin1(l.name), kVolumeMute, LineRole::Other, l.volume));
        line.setMuted(l.muted);
    }
    return d;
}

template <typename... Destinations>
Mixer card(Destinations... destinations)
{
    auto device = std::make_unique<MixerDevice>(QStringLiteral("card"));
    (device->addDestination(std::move(destinations)), ...);
    std::vector<std::unique_ptr<MixerDevice>> devices;
    devices.push_back(std::move(device));
    return Mixer(std::move(devices));
}

// "destination/line@volume" of every selected recording source.
QStringList selected(Mixer& m)
{
    QStringList out;
    for (int k = 0; k < m.device(0).destinationCount(); ++k) {
        const MixerDestination& d = m.device(0).destination(k);
        for (int i = 0; i < d.sourceCount(); ++i)
            if (d.isSelected(i))
                out.append(d.name() + u'/' + d.source(i).name() + u'@' + QString::number(d.source(i).volume()));
    }
    return out;
}

struct Case {
    const char* card;
    std::function<Mixer()> make;
    QStringList selectedAfter;
};

class SelectMicrophoneCases : public ::testing::TestWithParam<Case> {};

TEST_P(SelectMicrophoneCases, PicksTheMicrophoneLine)
{
    Mixer m = GetParam().make();
    repeater::PreparePlaybackLines(m);
    repeater::SelectMicrophone(m);
    EXPECT_EQ(selected(m), GetParam().selectedAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Cards, SelectMicrophoneCases,
    ::testing::Values(
        // A recording destination by whole name; the microphone line by whole name in any case,
        // at a low level.
        Case{"classic", [] {
                 return card(destination("Volume Control", kVolumeMute, {{"Wave"}, {"Microphone"}}),
                              destination("Recording Control", kRecordingMaster, {{"Stereo Mix"}, {"MICROPHONE"}, {"Line In"}}));
             }, {"Recording Control/MICROPHONE@9"}},
        // M5 before M2: "Mic In" wins over "Mic".
        Case{"hd audio", [] {
                 return card(destination("Master Volume", kVolumeMute, {{"Wave"}}),
                              destination("Recording", kRecordingMaster, {{"Mic"}, {"Mic In"}}));
             }, {"Recording/Mic In@9"}},
        // A recording destination without a microphone line: the search finds one by a word
        // inside its name, at full level.
        Case{"search", [] {
                 return card(destination("Speakers", kVolumeMute, {{"Wave"}}),
                              destination("Capture", kRecordingMaster, {{"Rear Mic Volume"}, {"Line"}}));
             }, {"Capture/Rear Mic Volume@100"}},
        // No recording destination by name: the search takes a destination with a selector.
        Case{"unnamed", [] {
                 return card(destination("Speakers", kVolumeMute, {{"Wave"}}),
                              destination("Input", kRecordingMaster, {{"CD"}, {"Front Mic"}}));
             }, {"Input/Front Mic@100"}},
        // The microphone is found but its destination chooses no source: nothing changes.
        Case{"usb headset", [] {
                 return card(destination("Speaker", kVolumeMute, {{"PCM"}}),
                              destination("Capture", kVolumeMute, {{"Mic"}}));
             }, {}},
        // No microphone anywhere.
        Case{"playback only", [] { return card(destination("Speakers", kVolumeMute, {{"Wave"}, {"Line"}})); }, {}}),
    [](const ::testing::TestParamInfo<Case>& info) {
        std::string name = info.param.card;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST(RepeaterMixerTest, PlaybackStaysAudibleAndTheMicrophoneIsNotHeard)
{
    Mixer m = card(destination("Volume Control", kVolumeMute, {{"Wave", 20}, {"PCM", 70}, {"Front Mic", 60}, {"CD", 40, true}}),
                    destination("Recording Control", kRecordingMaster, {{"Microphone"}}, 90));
    repeater::PreparePlaybackLines(m);
    MixerDestination& playback = m.device(0).destination(0);
    MixerDestination& recording = m.device(0).destination(1);
    EXPECT_EQ(playback.master().volume(), 50);
    EXPECT_FALSE(playback.master().isMuted());
    EXPECT_EQ(playback.source(0).volume(), 100) << "a quiet wave line is raised";
    EXPECT_EQ(playback.source(1).volume(), 70) << "a loud one is left";
    EXPECT_TRUE(playback.source(2).isMuted()) << "the microphone is not heard";
    EXPECT_FALSE(playback.source(3).isMuted());
    EXPECT_EQ(recording.master().volume(), 28);
    EXPECT_FALSE(recording.master().isMuted());
}

TEST(RepeaterMixerTest, TheProgramsOwnMixerRecordsTheMicrophone)
{
    Mixer m;
    MixerDestination& recording = m.device(0).destination(1);
    recording.selectOnly(1); // the output mix, as an export leaves it
    repeater::PreparePlaybackLines(m);
    repeater::SelectMicrophone(m);
    EXPECT_EQ(m.recordingSource(), LineRole::Microphone);
    EXPECT_GT(m.recordingGain(), 0.3f);
    EXPECT_GT(m.playbackGain(LineRole::WavePlayback), 0.0f);
}

} // namespace
