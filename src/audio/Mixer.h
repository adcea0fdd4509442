#pragma once
// The program's own sound mixer: the model of a sound card's mixer, over the program's own
// signal. It never touches the system's mixer.
//
// One device with two destinations (names from the text table):
//   playback  - master line, source lines "wave playback" (speech and the wave player) and
//               "music" (the music player); volume and mute on every line;
//   recording - master line with volume, mute and a single-choice source selector; source
//               lines "microphone" and "output mix" (what the program plays), with volume.
// Volume and mute act on the real signal; the selected recording source is what a recorder
// records. Use it from the UI thread only.
#include <QString>

#include <memory>
#include <vector>

namespace talvora::audio {

enum class MixerControl : unsigned {
    Volume = 1,
    Mute = 2,
    SingleSelect = 4,   // exactly one source line of the destination is selected
    MultipleSelect = 8, // any set of source lines is selected
};

// What a line carries in the program's signal.
enum class LineRole { PlaybackMaster, WavePlayback, Music, RecordingMaster, Microphone, OutputMix, Other };

class MixerLine {
public:
    MixerLine(QString name, unsigned controls, LineRole role = LineRole::Other, int volume = 100);

    const QString& name() const { return m_name; }
    LineRole role() const { return m_role; }
    bool has(MixerControl control) const { return (m_controls & static_cast<unsigned>(control)) != 0; }

    // Percent 0..100; lines without a volume control stay at 100.
    int volume() const { return m_volume; }
    void setVolume(int percent);
    bool isMuted() const { return m_muted; }
    void setMuted(bool muted);

    // The factor this line applies to its signal: 0 when muted. The curve is gentle (fourth
    // root), so the low levels mixer set-ups choose for recording lines stay clearly audible.
    float gain() const;

private:
    QString m_name;
    unsigned m_controls;
    LineRole m_role;
    int m_volume;
    bool m_muted = false;
};

class MixerDestination {
public:
    MixerDestination(QString name, MixerLine master);

    const QString& name() const { return m_name; }
    MixerLine& master() { return m_master; }
    const MixerLine& master() const { return m_master; }
    int sourceCount() const { return static_cast<int>(m_sources.size()); }
    MixerLine& source(int i) { return m_sources.at(static_cast<size_t>(i)); }
    const MixerLine& source(int i) const { return m_sources.at(static_cast<size_t>(i)); }
    MixerLine& addSource(MixerLine line);

    // Makes source line `i` the only selected item of the master's source selector (the
    // multiple-choice selector when the master has one, else the single-choice one).
    // False, and nothing changes, without a selector or with `i` out of range.
    bool selectOnly(int i);
    bool isSelected(int i) const;

private:
    QString m_name;
    MixerLine m_master;
    std::vector<MixerLine> m_sources;
    std::vector<bool> m_selected;
};

class MixerDevice {
public:
    explicit MixerDevice(QString name);

    const QString& name() const { return m_name; }
    int destinationCount() const { return static_cast<int>(m_destinations.size()); }
    MixerDestination& destination(int k) { return *m_destinations.at(static_cast<size_t>(k)); }
    MixerDestination& addDestination(std::unique_ptr<MixerDestination> destination);

private:
    QString m_name;
    std::vector<std::unique_ptr<MixerDestination>> m_destinations;
};

class Mixer {
public:
    // The program's layout with its starting levels: microphone selected for recording.
    Mixer();
    // A model of other sound cards (their names and controls as a system shows them), for the
    // set-up steps; it carries no signal: its gains are neutral and it records the microphone.
    explicit Mixer(std::vector<std::unique_ptr<MixerDevice>> devices);

    int deviceCount() const { return static_cast<int>(m_devices.size()); }
    MixerDevice& device(int d) { return *m_devices.at(static_cast<size_t>(d)); }

    // For the engine: the gain of a playback line after the playback master, and the
    // selected recording source with its gain after the recording master.
    float playbackGain(LineRole line) const;
    LineRole recordingSource() const;
    float recordingGain() const;

private:
    std::vector<std::unique_ptr<MixerDevice>> m_devices;
    MixerDestination* m_playback = nullptr;
    MixerDestination* m_recording = nullptr;
};

// The mixer of this process's output mix.
Mixer& mixer();

} // namespace talvora::audio
