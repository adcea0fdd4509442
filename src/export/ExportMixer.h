#pragma once
// The mixer set-up of a real-time export, on the program's own mixer model: playback lines
// audible, microphones silenced, and the output mix as the only recording source at a low
// level. The settings stay as they are after the export.
namespace talvora::audio {
class Mixer;
}

namespace talvora::mp3 {

void PrepareMixLevels(audio::Mixer& mixer);
// False when no output-mix line was found; the recording then uses the selected source.
bool SelectMixSource(audio::Mixer& mixer);

} // namespace talvora::mp3
