#pragma once
// The mixer set-up before each recording of the repeater, on the program's own mixer model:
// playback audible, the microphone the only recording source and not heard through the
// speakers.
namespace talvora::audio {
class Mixer;
}

namespace talvora::repeater {

void PreparePlaybackLines(audio::Mixer& mixer);
// The recording destination's microphone line (by whole name, any case) becomes the only
// source at a low level; without such a destination or line, FindMicrophone.
void SelectMicrophone(audio::Mixer& mixer);
// The first microphone-like line of any recording destination becomes its only source at full
// level. False when there is none: the recording keeps the selected source.
bool FindMicrophone(audio::Mixer& mixer);

} // namespace talvora::repeater
