#pragma once
// MIDI files through FluidSynth with the General MIDI SoundFont, rendered in step with the mix
// (the player's clock is the rendered samples, not the wall clock).
#include "audio/Decoder.h"

#include <QByteArray>

#include <memory>

struct _fluid_hashtable_t;
struct _fluid_synth_t;

namespace talvora::audio {

// A synthesiser with the SoundFont loaded. Loading takes a noticeable moment (~0.2 s), so a
// music player keeps one for all the MIDI files it plays.
class SoundFontSynth {
public:
    // Loads FluidSynth itself on the first call. nullptr when the library or the SoundFont is
    // missing.
    static std::unique_ptr<SoundFontSynth> load();
    ~SoundFontSynth();

    _fluid_synth_t* synth() const { return m_synth; }
    _fluid_hashtable_t* settings() const { return m_settings; }

private:
    SoundFontSynth() = default;
    _fluid_hashtable_t* m_settings = nullptr;
    _fluid_synth_t* m_synth = nullptr;
};

// The playing time of a Standard MIDI File from its tempo map, in milliseconds; -1 when the
// data is not one.
qint64 midiLengthMs(const QByteArray& smf);

// nullptr when the file is not a Standard MIDI File. `synth` must outlive the decoder.
std::unique_ptr<Decoder> openMidiFile(const QString& path, SoundFontSynth& synth);

} // namespace talvora::audio
