/*
 * Helpers for the mixer set-up steps: they match destination and line names against text-table
 * entries, walk every destination of every device, and prepare the playback lines. In
 * preparePlaybackLines the visitor always returns false, so every destination is visited. It first
 * adjusts each master, then the source lines of destinations that have no selector.
 */
#include "audio/MixerSetup.h"

#include "support/TextTable.h"

#include <algorithm>

namespace talvora::audio::setup {

namespace {
// Playback masters below this are raised to it, and wave lines below it are raised to
// levels.wavePlayback.
constexpr int kPlaybackFloor = 50;
}

bool contains(const QString& name, Text word)
{
    return name.contains(tx(word), Qt::CaseSensitive);
}

bool equalsAny(const QString& name, std::initializer_list<Text> words)
{
    return std::any_of(words.begin(), words.end(), [&name](Text w) { return name == tx(w); });
}

bool hasSelector(const MixerDestination& d)
{
    return d.master().has(MixerControl::SingleSelect);
}

bool namedRecording(const MixerDestination& d)
{
    return contains(d.name(), Text::MixerNameR1) || contains(d.name(), Text::MixerNameR2);
}

void forEachDestination(Mixer& mixer, const std::function<bool(MixerDestination&)>& visit)
{
    for (int dev = 0; dev < mixer.deviceCount(); ++dev)
        for (int k = 0; k < mixer.device(dev).destinationCount(); ++k)
            if (visit(mixer.device(dev).destination(k)))
                return;
}

MixerDestination* recordingDestination(Mixer& mixer)
{
    MixerDestination* found = nullptr;
    forEachDestination(mixer, [&found](MixerDestination& d) {
        if (equalsAny(d.name(), {Text::MixerNameR3, Text::MixerNameR4, Text::MixerNameR5})
            || contains(d.name(), Text::MixerNameR6))
            found = &d;
        // Returning false keeps the walk going, so a later match overwrites an earlier one: the
        // last match wins.
        return false;
    });
    return found;
}

void selectSource(MixerDestination& d, int i, int volume)
{
    // The master is unmuted first, so the chosen source is heard through it.
    if (d.master().isMuted())
        d.master().setMuted(false);
    d.selectOnly(i);
    // `i` must be a valid index: source() uses at(), which throws for an index out of range.
    d.source(i).setVolume(volume);
}

void preparePlaybackLines(Mixer& mixer, const PlaybackLevels& levels)
{
    forEachDestination(mixer, [&levels](MixerDestination& d) {
        MixerLine& master = d.master();
        const bool volumeAndMute = master.has(MixerControl::Volume) && master.has(MixerControl::Mute);
        if (volumeAndMute) {
            // Recording masters are set to the given level whether that raises or lowers them;
            // playback masters are only ever raised.
            if (hasSelector(d) || namedRecording(d))
                master.setVolume(levels.recordingMaster);
            else if (master.volume() < kPlaybackFloor)
                master.setVolume(kPlaybackFloor);
            if (master.isMuted())
                master.setMuted(false);
        }
        // Destinations with a selector are recording destinations, so their source lines are left
        // alone.
        if (hasSelector(d))
            return false;
        for (int i = 0; i < d.sourceCount(); ++i) {
            MixerLine& line = d.source(i);
            const QString& name = line.name();
            // A wave line at 30 is set to levels.wavePlayback; at 50 or more it is kept.
            if ((contains(name, Text::MixerNameP1) || name == tx(Text::MixerNameP2)) && line.volume() < kPlaybackFloor)
                line.setVolume(levels.wavePlayback);
            // Without both volume and mute on the master, mute states are not touched.
            if (!volumeAndMute)
                continue;
            if (levels.isMicrophone(name))
                line.setMuted(true);
            else if (line.isMuted())
                line.setMuted(false);
        }
        return false;
    });
}

} // namespace talvora::audio::setup
