#include "export/ExportMixer.h"

#include "audio/MixerSetup.h"
#include "support/TextTable.h"

namespace talvora::mp3 {

using audio::MixerDestination;
using namespace audio::setup;

namespace {

constexpr int kRecordingMasterVolume = 16;
constexpr int kWavePlaybackVolume = 50;
constexpr int kMixLineVolume = 9;

bool FindMixSource(audio::Mixer& mixer)
{
    bool found = false;
    auto pass = [&](auto matches) {
        forEachDestination(mixer, [&](MixerDestination& d) {
            if (!hasSelector(d))
                return false;
            for (int i = 0; i < d.sourceCount(); ++i) {
                if (matches(d.source(i).name())) {
                    selectSource(d, i, kMixLineVolume);
                    return found = true;
                }
            }
            return false;
        });
    };
    pass([](const QString& name) { return contains(name, Text::MixerNameS9); });
    if (!found) {
        pass([](const QString& name) {
            return equalsAny(name, {Text::MixerNameS3, Text::MixerNameS4, Text::MixerNameS5, Text::MixerNameS6,
                                    Text::MixerNameS7, Text::MixerNameS8});
        });
    }
    return found;
}

} // namespace

void PrepareMixLevels(audio::Mixer& mixer)
{
    preparePlaybackLines(mixer, {kRecordingMasterVolume, kWavePlaybackVolume, [](const QString& name) {
                                     return contains(name, Text::MixerNameM1)
                                         || equalsAny(name, {Text::MixerNameM2, Text::MixerNameM3, Text::MixerNameM4});
                                 }});
}

bool SelectMixSource(audio::Mixer& mixer)
{
    if (MixerDestination* recording = recordingDestination(mixer)) {
        static constexpr Text kMixNames[] = {Text::MixerNameS1, Text::MixerNameS2, Text::MixerNameS3,
                                             Text::MixerNameS4, Text::MixerNameS5, Text::MixerNameS6,
                                             Text::MixerNameS7, Text::MixerNameS8};
        for (Text mixName : kMixNames) {
            for (int i = 0; i < recording->sourceCount(); ++i) {
                if (recording->source(i).name().compare(tx(mixName), Qt::CaseInsensitive) != 0)
                    continue;
                if (hasSelector(*recording))
                    selectSource(*recording, i, kMixLineVolume);
                return true;
            }
        }
    }
    return FindMixSource(mixer);
}

} // namespace talvora::mp3
