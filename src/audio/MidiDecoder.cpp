#include "audio/MidiDecoder.h"

#include "audio/AudioEngine.h"
#include "support/TextTable.h"

#include <QFile>
#include <QLibrary>

#include <fluidsynth.h>

#include <algorithm>
#include <map>

namespace talvora::audio {

namespace {

// FluidSynth's default gain (0.2) is far quieter than other music files. At 3.0 the default
// playlist's tunes measure -17 to -20 dB RMS with peaks below -2 dB: about as loud as ordinary
// music files, so one music volume suits both.
constexpr double kSynthGain = 3.0;
constexpr quint32 kHeaderChunk = 0x4D546864; // "MThd"
constexpr quint32 kTrackChunk = 0x4D54726B;  // "MTrk"
constexpr int kDefaultTempo = 500000;        // microseconds per quarter note

// FluidSynth is loaded when the first MIDI file plays, not with the program: the library and
// the many it brings along (JACK, SDL, ALSA, libinstpatch ...) cost resident memory that a
// user who never plays MIDI music does not need. Its header gives the types and signatures.
#define TALVORA_FLUIDSYNTH_FUNCTIONS(X)                                                                            \
    X(new_fluid_settings) X(delete_fluid_settings) X(fluid_settings_setnum) X(fluid_settings_setstr)                \
    X(new_fluid_synth) X(delete_fluid_synth) X(fluid_synth_sfload) X(fluid_synth_system_reset)                     \
    X(fluid_synth_write_float) X(new_fluid_player) X(delete_fluid_player) X(fluid_player_add_mem)                  \
    X(fluid_player_play) X(fluid_player_stop) X(fluid_player_get_status) X(fluid_player_get_current_tick)          \
    X(fluid_player_get_total_ticks)

struct FluidSynth {
#define TALVORA_FLUIDSYNTH_POINTER(name) decltype(&::name) name = nullptr;
    TALVORA_FLUIDSYNTH_FUNCTIONS(TALVORA_FLUIDSYNTH_POINTER)
#undef TALVORA_FLUIDSYNTH_POINTER
};

// The library's functions, loaded on the first call; nullptr when it cannot be loaded. The
// library stays loaded for the rest of the process.
const FluidSynth* fluidSynth()
{
    static const FluidSynth* const loaded = []() -> const FluidSynth* {
        static QLibrary library(QStringLiteral("fluidsynth"), 3);
        static FluidSynth f;
        bool complete = library.load();
#define TALVORA_FLUIDSYNTH_RESOLVE(name)                                                                           \
    f.name = reinterpret_cast<decltype(f.name)>(library.resolve(#name));                                           \
    complete = complete && f.name;
        TALVORA_FLUIDSYNTH_FUNCTIONS(TALVORA_FLUIDSYNTH_RESOLVE)
#undef TALVORA_FLUIDSYNTH_RESOLVE
        return complete ? &f : nullptr;
    }();
    return loaded;
}

class SmfReader {
public:
    explicit SmfReader(const QByteArray& data)
        : m_data(data)
    {
    }
    bool has(qsizetype n) const { return m_pos + n <= m_data.size(); }
    quint8 byte() { return static_cast<quint8>(m_data.at(m_pos++)); }
    quint32 be(int n)
    {
        quint32 v = 0;
        for (int i = 0; i < n; ++i)
            v = v << 8 | byte();
        return v;
    }
    quint32 varLen()
    {
        quint32 v = 0;
        for (int i = 0; i < 4 && has(1); ++i) {
            const quint8 b = byte();
            v = v << 7 | (b & 0x7F);
            if (!(b & 0x80))
                break;
        }
        return v;
    }
    qsizetype pos() const { return m_pos; }
    void seek(qsizetype pos) { m_pos = pos; }

private:
    const QByteArray& m_data;
    qsizetype m_pos = 0;
};

// Walks one track; returns its last tick and adds its tempo changes to `tempos`. -1 when broken.
qint64 scanTrack(SmfReader& r, qsizetype end, std::map<qint64, quint32>& tempos)
{
    qint64 tick = 0;
    quint8 status = 0;
    while (r.pos() < end) {
        tick += r.varLen();
        if (!r.has(1))
            return -1;
        quint8 b = r.byte();
        if (b == 0xFF) {
            const quint8 type = r.byte();
            const quint32 len = r.varLen();
            if (!r.has(len))
                return -1;
            if (type == 0x51 && len == 3) {
                tempos[tick] = r.be(3);
            } else {
                r.seek(r.pos() + len);
            }
            if (type == 0x2F)
                break;
            continue;
        }
        if (b == 0xF0 || b == 0xF7) {
            const quint32 len = r.varLen();
            r.seek(r.pos() + len);
            continue;
        }
        if (b & 0x80) {
            status = b;
        } else {
            if (!status)
                return -1;
            r.seek(r.pos() - 1); // running status: this byte is data
        }
        const quint8 kind = status & 0xF0;
        const int dataBytes = (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
        if (!r.has(dataBytes))
            return -1;
        r.seek(r.pos() + dataBytes);
    }
    return tick;
}

class MidiDecoder final : public Decoder {
public:
    MidiDecoder(SoundFontSynth& synth, QByteArray smf, qint64 lengthMs)
        : m_synth(synth)
        , m_smf(std::move(smf))
        , m_lengthMs(lengthMs)
    {
        rewind();
    }
    ~MidiDecoder() override { dropPlayer(); }

    int read(float* out, int frames) override
    {
        if (m_done)
            return 0;
        m_fs.fluid_synth_write_float(m_synth.synth(), frames, out, 0, kChannels, out, 1, kChannels);
        // The player keeps running a while after the last event: the track ends at its last tick.
        const int total = m_fs.fluid_player_get_total_ticks(m_player);
        m_done = (total > 0 && m_fs.fluid_player_get_current_tick(m_player) >= total)
            || m_fs.fluid_player_get_status(m_player) == FLUID_PLAYER_DONE;
        return frames;
    }

    void rewind() override
    {
        dropPlayer();
        m_fs.fluid_synth_system_reset(m_synth.synth());
        m_player = m_fs.new_fluid_player(m_synth.synth());
        m_fs.fluid_player_add_mem(m_player, m_smf.constData(), static_cast<size_t>(m_smf.size()));
        m_fs.fluid_player_play(m_player);
        m_done = false;
    }

    qint64 lengthMs() const override { return m_lengthMs; }

private:
    void dropPlayer()
    {
        if (!m_player)
            return;
        m_fs.fluid_player_stop(m_player);
        m_fs.delete_fluid_player(m_player);
        m_player = nullptr;
    }

    const FluidSynth& m_fs = *fluidSynth(); // loaded: there is a synthesiser
    SoundFontSynth& m_synth;
    QByteArray m_smf;
    qint64 m_lengthMs;
    fluid_player_t* m_player = nullptr;
    bool m_done = false;
};

} // namespace

std::unique_ptr<SoundFontSynth> SoundFontSynth::load()
{
    const FluidSynth* fs = fluidSynth();
    if (!fs)
        return nullptr;
    std::unique_ptr<SoundFontSynth> s(new SoundFontSynth);
    s->m_settings = fs->new_fluid_settings();
    fs->fluid_settings_setnum(s->m_settings, "synth.sample-rate", kSampleRate);
    fs->fluid_settings_setnum(s->m_settings, "synth.gain", kSynthGain);
    fs->fluid_settings_setstr(s->m_settings, "player.timing-source", "sample");
    s->m_synth = fs->new_fluid_synth(s->m_settings);
    if (!s->m_synth || fs->fluid_synth_sfload(s->m_synth, QFile::encodeName(tx(Text::SoundFontFile)).constData(), 1) == FLUID_FAILED)
        return nullptr;
    return s;
}

SoundFontSynth::~SoundFontSynth()
{
    const FluidSynth& fs = *fluidSynth(); // loaded before this synthesiser was made
    if (m_synth)
        fs.delete_fluid_synth(m_synth);
    fs.delete_fluid_settings(m_settings);
}

qint64 midiLengthMs(const QByteArray& smf)
{
    SmfReader r(smf);
    if (!r.has(14) || r.be(4) != kHeaderChunk || r.be(4) != 6)
        return -1;
    r.be(2); // format
    const quint32 tracks = r.be(2);
    const quint32 division = r.be(2);
    if (division == 0)
        return -1;

    std::map<qint64, quint32> tempos;
    qint64 lastTick = 0;
    for (quint32 t = 0; t < tracks && r.has(8);) {
        const quint32 id = r.be(4);
        const quint32 len = r.be(4);
        const qsizetype end = r.pos() + len;
        if (end > smf.size())
            return -1;
        if (id == kTrackChunk) {
            const qint64 last = scanTrack(r, end, tempos);
            if (last < 0)
                return -1;
            lastTick = std::max(lastTick, last);
            ++t;
        }
        r.seek(end);
    }

    if (division & 0x8000) { // SMPTE time: frames per second and ticks per frame
        const int fps = -static_cast<qint8>(division >> 8);
        const int perFrame = static_cast<int>(division & 0xFF);
        return fps > 0 && perFrame > 0 ? lastTick * 1000 / (fps * perFrame) : -1;
    }
    double us = 0;
    qint64 tick = 0;
    quint32 tempo = kDefaultTempo;
    for (const auto& [at, value] : tempos) {
        if (at >= lastTick)
            break;
        us += double(at - tick) * tempo / division;
        tick = at;
        tempo = value;
    }
    us += double(lastTick - tick) * tempo / division;
    return static_cast<qint64>(us / 1000);
}

std::unique_ptr<Decoder> openMidiFile(const QString& path, SoundFontSynth& synth)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    QByteArray smf = file.readAll();
    const qint64 length = midiLengthMs(smf);
    if (length < 0)
        return nullptr;
    return std::make_unique<MidiDecoder>(synth, std::move(smf), length);
}

} // namespace talvora::audio
