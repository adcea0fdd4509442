#include "tools/repeater/RepeaterMixer.h"

#include "audio/MixerSetup.h"
#include "support/TextTable.h"

namespace talvora::repeater {

using audio::MixerDestination;
using namespace audio::setup;

namespace {
constexpr int kRecordingMasterVolume = 28;
constexpr int kWavePlaybackVolume = 100;
constexpr int kSelectedMicrophoneVolume = 9;
constexpr int kFoundMicrophoneVolume = 100;
} // namespace

void PreparePlaybackLines(audio::Mixer& mixer)
{
    preparePlaybackLines(mixer, {kRecordingMasterVolume, kWavePlaybackVolume, [](const QString& name) {
                                     return contains(name, Text::MixerNameM1) || contains(name, Text::MixerNameM2)
                                         || equalsAny(name, {Text::MixerNameM3, Text::MixerNameM4});
                                 }});
}

void SelectMicrophone(audio::Mixer& mixer)
{
    if (MixerDestination* recording = recordingDestination(mixer)) {
        for (Text microphone : {Text::MixerNameM1, Text::MixerNameM5, Text::MixerNameM2, Text::MixerNameM4}) {
            for (int i = 0; i < recording->sourceCount(); ++i) {
                if (recording->source(i).name().compare(tx(microphone), Qt::CaseInsensitive) != 0)
                    continue;
                if (hasSelector(*recording))
                    selectSource(*recording, i, kSelectedMicrophoneVolume);
                return;
            }
        }
    }
    FindMicrophone(mixer);
}

bool FindMicrophone(audio::Mixer& mixer)
{
    bool found = false;
    forEachDestination(mixer, [&found](MixerDestination& d) {
        if (!hasSelector(d) && !namedRecording(d))
            return false;
        for (int i = 0; i < d.sourceCount(); ++i) {
            const QString& name = d.source(i).name();
            if (contains(name, Text::MixerNameM1) || contains(name, Text::MixerNameM2)
                || contains(name, Text::MixerNameM3) || name == tx(Text::MixerNameM4)) {
                selectSource(d, i, kFoundMicrophoneVolume);
                return found = true;
            }
        }
        return false;
    });
    return found;
}

} // namespace talvora::repeater
