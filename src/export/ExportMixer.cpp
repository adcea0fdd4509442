#include "export/ExportMixer.h"

#include "audio/Mixer.h"
#include "support/TextTable.h"

namespace talvora::mp3 {

using audio::MixerControl;
using audio::MixerDestination;
using audio::MixerLine;

namespace {

constexpr int kRecordingMasterVolume = 16;
constexpr int kPlaybackFloor = 50;
constexpr int kMixLineVolume = 9;

bool hasSelector(const MixerDestination& d)
{
    return d.master().has(MixerControl::SingleSelect);
}

bool contains(const QString& name, Text word)
{
    return name.contains(tx(word), Qt::CaseSensitive);
}

bool equals(const QString& name, std::initializer_list<Text> words)
{
    return std::any_of(words.begin(), words.end(), [&name](Text w) { return name == tx(w); });
}

// Makes line `i` the destination's only recording source, at a low level.
void selectMixLine(MixerDestination& d, int i)
{
    if (d.master().isMuted())
        d.master().setMuted(false);
    d.selectOnly(i);
    d.source(i).setVolume(kMixLineVolume);
}

template <typename Fn>
void forEachDestination(audio::Mixer& mixer, Fn fn)
{
    for (int dev = 0; dev < mixer.deviceCount(); ++dev)
        for (int k = 0; k < mixer.device(dev).destinationCount(); ++k)
            if (fn(mixer.device(dev).destination(k)))
                return;
}

bool FindMixSource(audio::Mixer& mixer)
{
    bool found = false;
    auto pass = [&](auto matches) {
        forEachDestination(mixer, [&](MixerDestination& d) {
            if (!hasSelector(d))
                return false;
            for (int i = 0; i < d.sourceCount(); ++i) {
                if (matches(d.source(i).name())) {
                    selectMixLine(d, i);
                    return found = true;
                }
            }
            return false;
        });
    };
    pass([](const QString& name) { return contains(name, Text::MixerNameS9); });
    if (!found) {
        pass([](const QString& name) {
            return equals(name, {Text::MixerNameS3, Text::MixerNameS4, Text::MixerNameS5, Text::MixerNameS6,
                                 Text::MixerNameS7, Text::MixerNameS8});
        });
    }
    return found;
}

} // namespace

void PrepareMixLevels(audio::Mixer& mixer)
{
    forEachDestination(mixer, [](MixerDestination& d) {
        const bool named = contains(d.name(), Text::MixerNameR1) || contains(d.name(), Text::MixerNameR2);
        MixerLine& master = d.master();
        const bool volumeAndMute = master.has(MixerControl::Volume) && master.has(MixerControl::Mute);
        if (volumeAndMute) {
            if (hasSelector(d) || named)
                master.setVolume(kRecordingMasterVolume);
            else if (master.volume() < kPlaybackFloor)
                master.setVolume(kPlaybackFloor);
            if (master.isMuted())
                master.setMuted(false);
        }
        if (hasSelector(d))
            return false;
        for (int i = 0; i < d.sourceCount(); ++i) {
            MixerLine& line = d.source(i);
            const QString& name = line.name();
            if ((contains(name, Text::MixerNameP1) || name == tx(Text::MixerNameP2)) && line.volume() < kPlaybackFloor)
                line.setVolume(kPlaybackFloor);
            if (!volumeAndMute)
                continue;
            const bool microphone = contains(name, Text::MixerNameM1)
                || equals(name, {Text::MixerNameM2, Text::MixerNameM3, Text::MixerNameM4});
            if (microphone)
                line.setMuted(true);
            else if (line.isMuted())
                line.setMuted(false);
        }
        return false;
    });
}

bool SelectMixSource(audio::Mixer& mixer)
{
    MixerDestination* recording = nullptr;
    forEachDestination(mixer, [&recording](MixerDestination& d) {
        if (equals(d.name(), {Text::MixerNameR3, Text::MixerNameR4, Text::MixerNameR5})
            || contains(d.name(), Text::MixerNameR6))
            recording = &d;
        return false;
    });
    if (recording) {
        static constexpr Text kMixNames[] = {Text::MixerNameS1, Text::MixerNameS2, Text::MixerNameS3,
                                             Text::MixerNameS4, Text::MixerNameS5, Text::MixerNameS6,
                                             Text::MixerNameS7, Text::MixerNameS8};
        for (Text mixName : kMixNames) {
            for (int i = 0; i < recording->sourceCount(); ++i) {
                if (recording->source(i).name().compare(tx(mixName), Qt::CaseInsensitive) != 0)
                    continue;
                if (hasSelector(*recording))
                    selectMixLine(*recording, i);
                return true;
            }
        }
    }
    return FindMixSource(mixer);
}

} // namespace talvora::mp3
