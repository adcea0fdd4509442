/*
 * Implements the mixer model: a line clamps its volume to 0..100 and ignores changes to a control
 * it lacks, a destination keeps a master line plus source lines with a selection flag per source,
 * and a device owns its destinations. The default Mixer builds the program's playback and
 * recording layout and keeps raw pointers to those two destinations. The engine reads
 * playbackGain, recordingSource and recordingGain through them. A Mixer built from given devices
 * leaves both pointers null, so these queries return neutral answers.
 */
#include "audio/Mixer.h"

#include "support/TextTable.h"

#include <algorithm>
#include <cmath>

namespace talvora::audio {

namespace {

constexpr unsigned kVolumeMute = static_cast<unsigned>(MixerControl::Volume) | static_cast<unsigned>(MixerControl::Mute);
constexpr unsigned kVolume = static_cast<unsigned>(MixerControl::Volume);
// The recording master alone carries the single-choice selector, on top of volume and mute.
constexpr unsigned kRecordingMaster = kVolumeMute | static_cast<unsigned>(MixerControl::SingleSelect);

} // namespace

MixerLine::MixerLine(QString name, unsigned controls, LineRole role, int volume)
    : m_name(std::move(name))
    , m_controls(controls)
    , m_role(role)
    , m_volume(has(MixerControl::Volume) ? std::clamp(volume, 0, 100) : 100)
{
}

void MixerLine::setVolume(int percent)
{
    if (has(MixerControl::Volume))
        m_volume = std::clamp(percent, 0, 100);
}

void MixerLine::setMuted(bool muted)
{
    if (has(MixerControl::Mute))
        m_muted = muted;
}

float MixerLine::gain() const
{
    // Worked values: volume 50 gives 0.5^0.25, about 0.84; 100 gives 1; 0 gives 0.
    return m_muted ? 0.0f : static_cast<float>(std::pow(m_volume / 100.0, 0.25));
}

MixerDestination::MixerDestination(QString name, MixerLine master)
    : m_name(std::move(name))
    , m_master(std::move(master))
{
}

MixerLine& MixerDestination::addSource(MixerLine line)
{
    m_sources.push_back(std::move(line));
    // A single-choice selector always has one selected line: the first until told otherwise.
    m_selected.push_back(m_master.has(MixerControl::SingleSelect) && m_sources.size() == 1);
    return m_sources.back();
}

bool MixerDestination::selectOnly(int i)
{
    const bool hasSelector = m_master.has(MixerControl::MultipleSelect) || m_master.has(MixerControl::SingleSelect);
    if (!hasSelector || i < 0 || i >= sourceCount())
        return false;
    // Clearing every flag first keeps exactly one line selected.
    std::fill(m_selected.begin(), m_selected.end(), false);
    m_selected[static_cast<size_t>(i)] = true;
    return true;
}

bool MixerDestination::isSelected(int i) const
{
    return i >= 0 && i < sourceCount() && m_selected[static_cast<size_t>(i)];
}

MixerDevice::MixerDevice(QString name)
    : m_name(std::move(name))
{
}

MixerDestination& MixerDevice::addDestination(std::unique_ptr<MixerDestination> destination)
{
    m_destinations.push_back(std::move(destination));
    // The reference stays valid when more destinations are added: the vector moves only the owning
    // pointers, not the heap objects.
    return *m_destinations.back();
}

Mixer::Mixer()
{
    auto device = std::make_unique<MixerDevice>(tx(Text::MixerDeviceName));

    auto playback = std::make_unique<MixerDestination>(
        tx(Text::MixerPlaybackName), MixerLine(tx(Text::MixerPlaybackName), kVolumeMute, LineRole::PlaybackMaster, 80));
    playback->addSource(MixerLine(tx(Text::MixerWaveLineName), kVolumeMute, LineRole::WavePlayback, 100));
    playback->addSource(MixerLine(tx(Text::MixerMusicLineName), kVolumeMute, LineRole::Music, 50));
    // The pointer is kept before the device moves into m_devices; it stays valid because the
    // destination's heap object never moves.
    m_playback = &device->addDestination(std::move(playback));

    auto recording = std::make_unique<MixerDestination>(
        tx(Text::MixerRecordingName), MixerLine(tx(Text::MixerRecordingName), kRecordingMaster, LineRole::RecordingMaster, 50));
    recording->addSource(MixerLine(tx(Text::MixerMicrophoneLineName), kVolume, LineRole::Microphone, 80));
    recording->addSource(MixerLine(tx(Text::MixerOutputMixLineName), kVolume, LineRole::OutputMix, 80));
    m_recording = &device->addDestination(std::move(recording));

    m_devices.push_back(std::move(device));
}

Mixer::Mixer(std::vector<std::unique_ptr<MixerDevice>> devices)
    : m_devices(std::move(devices))
{
}

float Mixer::playbackGain(LineRole line) const
{
    // With no program layout the gain is neutral.
    if (!m_playback)
        return 1.0f;
    const MixerDestination& d = *m_playback;
    for (int i = 0; i < d.sourceCount(); ++i)
        if (d.source(i).role() == line)
            return d.master().gain() * d.source(i).gain();
    // A role with no line here is silenced.
    return 0.0f;
}

LineRole Mixer::recordingSource() const
{
    if (!m_recording)
        return LineRole::Microphone;
    const MixerDestination& d = *m_recording;
    for (int i = 0; i < d.sourceCount(); ++i)
        if (d.isSelected(i))
            return d.source(i).role();
    // Reached only when no source is flagged.
    return LineRole::Other;
}

float Mixer::recordingGain() const
{
    if (!m_recording)
        return 1.0f;
    const MixerDestination& d = *m_recording;
    for (int i = 0; i < d.sourceCount(); ++i)
        if (d.isSelected(i))
            return d.master().gain() * d.source(i).gain();
    return 0.0f;
}

Mixer& mixer()
{
    // Built on the first call; C++ makes this first initialisation thread-safe.
    static Mixer instance;
    return instance;
}

} // namespace talvora::audio
