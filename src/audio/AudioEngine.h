#pragma once
// The output mix: 44.1 kHz stereo, into which speech, the wave player and the music player
// play at once, paced by the clock service. Every 10 ms of clock time the engine mixes the
// frames that fell due, applies the mixer's playback lines, hands the block to the output
// device and to the recorders of the output mix, then raises the sources' events. So audio
// time is clock time: on a virtual clock, hours of sound pass without waiting, and with no
// sound card the silent device keeps exactly the pace of a real one.
//
// While the wave line carries sound, the music line is lowered a little (ducking).
//
// The engine sleeps while nothing plays or records and wakes when a source or tap arrives.
// A device that fails (unplugged, the sound server gone) is dropped for the silent device;
// every sound or recording that arrives after that tries to open the system's device again.
#include "audio/Mixer.h"

#include <QObject>

#include <memory>
#include <vector>

namespace talvora {
class ClockTimer;
class Clock;
}

namespace talvora::audio {

class AudioSource;
class MixTap;
class OutputDevice;

constexpr int kSampleRate = 44100;
constexpr int kChannels = 2;

class AudioEngine : public QObject {
    Q_OBJECT
public:
    // The silent device is no device at all: the mix is made, recorded and timed exactly
    // the same, and goes nowhere.
    enum class Output {
        Device, // the system's default output device; the silent device when it is missing or fails
        Silent, // the silent device always
    };

    static AudioEngine& instance();

    void setOutput(Output output);
    // True while the mix goes to a real device.
    bool isPlayingToDevice() const { return m_device != nullptr; }
    // True when the engine runs on a virtual clock. Time stands still there between steps, so
    // sources wait for their data (speech synthesis) instead of playing silence.
    bool isVirtualTime() const;

    // For the layer's sources and recorders. `line` is the mixer's playback line it plays on.
    void addSource(AudioSource* source, LineRole line);
    void removeSource(AudioSource* source);
    void addTap(MixTap* tap);
    void removeTap(MixTap* tap);

private:
    AudioEngine();
    ~AudioEngine() override;

    struct Slot {
        AudioSource* source;
        LineRole line;
        bool ended;
    };

    void shutDown();
    void wake();
    void tick();
    void mixBlock(int frames);
    bool isRegistered(const AudioSource* source) const;
    void openDevice();
    void closeDevice();

    Output m_output = Output::Device;
    std::vector<Slot> m_slots;
    std::vector<MixTap*> m_taps;
    std::vector<float> m_lines[2];
    std::vector<float> m_mix;
    ClockTimer* m_timer = nullptr;
    Clock* m_timerClock = nullptr;
    qint64 m_baseMs = 0;
    qint64 m_framesDone = 0;
    // The music's ducking factor and how long it stays down after the wave line fell quiet.
    float m_duck = 1.0f;
    int m_duckHold = 0;
    std::unique_ptr<OutputDevice> m_device;
};

inline AudioEngine& audioEngine()
{
    return AudioEngine::instance();
}

} // namespace talvora::audio
