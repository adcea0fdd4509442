#pragma once
// Sound files for the audio tests and benchmarks, and measures of sound (durations, levels,
// pitch, likeness) - never bytes.
#include <QString>

#include <vector>

namespace talvora::audio::test {

// Interleaved stereo frames at 44.1 kHz.
using Frames = std::vector<float>;

// The writers return false when the file cannot be written.
// A sine tone of `seconds` at `hz` and `amplitude`, as a 16-bit WAV file.
bool writeToneWav(const QString& path, double seconds, double hz, double amplitude, int rate = 44100,
                  int channels = 2);
// The same tone as an MP3 file, encoded by libmp3lame.
bool writeToneMp3(const QString& path, double seconds, double hz);
// A MIDI file with one piano note at 120 beats per minute that ends after `beats` beats.
bool writeMidi(const QString& path, int beats);

// The sound of a file as decoded by SoX: 44.1 kHz stereo float. Empty when SoX fails.
Frames decodeWithSox(const QString& path);

double seconds(const Frames& f);
// Root mean square and peak of frames [from, to) (seconds), both channels.
double rmsLevel(const Frames& f, double from = 0, double to = 1e9);
double peakLevel(const Frames& f);
// Seconds from the first to the last frame above `threshold`.
double soundSpan(const Frames& f, double threshold = 0.02);
// Start of the sound (first frame above `threshold`), in seconds.
double soundStart(const Frames& f, double threshold = 0.02);
// Median fundamental frequency of the voiced parts, Hz.
double fundamentalHz(const Frames& f);
// How alike two sounds are, -1..1: the correlation of their spectrograms (log band energies
// over time), so it hears the same sounds spoken, whatever the waveforms' phases.
double similarity(const Frames& a, const Frames& b);

} // namespace talvora::audio::test
