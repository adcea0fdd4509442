#pragma once
// The building blocks of the mixer set-ups (recording from the microphone, recording the
// output mix): walking the destinations, recognising lines by the name lists of the text
// table, and the common preparation of the playback lines.
#include "audio/Mixer.h"
#include "support/TextIds.h"

#include <QString>

#include <functional>
#include <initializer_list>

namespace talvora::audio::setup {

// `word` of the text table inside `name`, case-sensitive.
bool contains(const QString& name, Text word);
// `name` equals one of `words`, case-sensitive.
bool equalsAny(const QString& name, std::initializer_list<Text> words);
// The master chooses one recording source: a recording destination.
bool hasSelector(const MixerDestination& d);
// The destination's name says it records (R1, R2 inside it).
bool namedRecording(const MixerDestination& d);

// Calls `visit` for every destination of every device, in order, until it returns true.
void forEachDestination(Mixer& mixer, const std::function<bool(MixerDestination&)>& visit);
// The last destination whose name is R3, R4 or R5 or holds R6; nothing when none is.
MixerDestination* recordingDestination(Mixer& mixer);
// Makes line `i` the destination's only recording source at `volume`, the master unmuted.
void selectSource(MixerDestination& d, int i, int volume);

struct PlaybackLevels {
    // Masters of recording destinations.
    int recordingMaster;
    // A wave playback line below half volume is raised to this.
    int wavePlayback;
    // Which playback source lines are microphones (muted, so they are not heard).
    std::function<bool(const QString& name)> isMicrophone;
};
// Recording masters to their level, playback masters to at least half, muted masters
// unmuted; on playback destinations the wave line audible and the microphones muted.
void preparePlaybackLines(Mixer& mixer, const PlaybackLevels& levels);

} // namespace talvora::audio::setup
