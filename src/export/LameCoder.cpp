/*
 * Wraps libmp3lame for the exporter. LameStream maps LameSettings onto the library's setters once,
 * in its constructor, then turns interleaved 16-bit chunks into MP3 bytes appended to a
 * QByteArray, and flush drains the last frames. TLameCoder builds one LameStream per input file,
 * reads an optional 44-byte wave header to size its chunks, feeds the file chunk by chunk, writes
 * each chunk's output straight to disk, and flushes the stream at the end. Between chunks it lets
 * the event loop run, so a CancelEncoding call made from an event takes effect there.
 */
#include "export/LameCoder.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <lame/lame.h>

#include <cstring>
#include <vector>

namespace talvora::mp3 {

namespace {

// libmp3lame's advice for the output buffer of one call: 1.25 × samples + 7200 bytes.
int outputBound(int samples)
{
    // Integer form of 1.25 × samples, e.g. 1152 samples give 1440 + 7200 = 8640 bytes.
    return samples * 5 / 4 + 7200;
}

MPEG_mode lameMode(TLameMode mode)
{
    switch (mode) {
    case TLameMode::STEREO: return STEREO;
    case TLameMode::JSTEREO: return JOINT_STEREO;
    case TLameMode::DUALCHANNEL: return DUAL_CHANNEL;
    case TLameMode::MONO: return MONO;
    }
    // Reached only for a value outside the four enumerators; such a value falls back to plain
    // stereo.
    return STEREO;
}

// The quality presets as the classic encoder library maps them onto libmp3lame's algorithm
// quality (0 best … 9 fastest).
int lameQuality(MpegQuality quality)
{
    switch (quality) {
    case MpegQuality::HIGH_QUALITY: return 2;
    case MpegQuality::LOW_QUALITY: return 9;
    case MpegQuality::NORMAL_QUALITY:
    // Voice quality shares the normal algorithm quality; what sets it apart is the mono mode
    // chosen in the LameStream constructor.
    case MpegQuality::VOICE_QUALITY: return 5;
    }
    return 5;
}

constexpr int kWaveHeaderBytes = 44;

} // namespace

// Keeps the library handle out of the header; since d is a fully built member, its destructor also
// closes the handle when the constructor throws after lame_init succeeded.
struct LameStream::Impl {
    lame_global_flags* flags = nullptr;
    ~Impl()
    {
        if (flags)
            lame_close(flags);
    }
};

LameStream::LameStream(const LameSettings& s)
    : d(std::make_unique<Impl>())
{
    d->flags = lame_init();
    if (!d->flags)
        throw ELameError("beInitStream failed");
    lame_global_flags* f = d->flags;
    // The channel count below follows s.Mode instead, so the layout of the input samples is the
    // same with or without voice quality.
    const TLameMode mode = s.Quality == MpegQuality::VOICE_QUALITY ? TLameMode::MONO : s.Mode;
    m_channels = s.Mode == TLameMode::MONO ? 1 : 2;
    // Any setter refusing its value refuses the stream, as the library's own check does.
    int refused = 0;
    // Each setter returns 0 on success; OR-ing keeps any non-zero result, so a single refusal
    // fails the whole stream.
    auto set = [&refused](int result) { refused |= result; };
    set(lame_set_num_channels(f, m_channels));
    set(lame_set_in_samplerate(f, s.SampleRate));
    set(lame_set_out_samplerate(f, s.SampleRate));
    set(lame_set_mode(f, lameMode(mode)));
    set(lame_set_quality(f, lameQuality(s.Quality)));
    set(lame_set_error_protection(f, s.CRC ? 1 : 0));
    set(lame_set_original(f, s.Original ? 1 : 0));
    set(lame_set_copyright(f, s.Copyright ? 1 : 0));
    set(lame_set_extension(f, s.Private ? 1 : 0));
    set(lame_set_bWriteVbrTag(f, s.WriteVBRHeader ? 1 : 0));
    // With VBR, Bitrate and MaxBitrate bound the variable rate; without it, Bitrate is the
    // constant rate and MaxBitrate and VBRQuality are not passed on.
    if (s.EnableVBR) {
        set(lame_set_VBR(f, vbr_default));
        set(lame_set_VBR_q(f, s.VBRQuality));
        set(lame_set_VBR_min_bitrate_kbps(f, s.Bitrate));
        set(lame_set_VBR_max_bitrate_kbps(f, s.MaxBitrate));
    } else {
        set(lame_set_VBR(f, vbr_off));
        set(lame_set_brate(f, s.Bitrate));
    }
    // lame_init_params checks the whole combination and has to run before any encode call.
    if (refused != 0 || lame_init_params(f) < 0)
        throw ELameError("beInitStream failed");
    // The library's frame size counts frames per channel, e.g. 1152, so a stereo stream asks for
    // 2304 interleaved samples per chunk.
    m_samplesPerChunk = lame_get_framesize(f) * m_channels;
}

LameStream::~LameStream() = default;

int LameStream::encode(const qint16* pcm, int samples, QByteArray& out)
{
    // The library counts frames, not samples: 2304 stereo samples are 1152 frames.
    const int frames = samples / m_channels;
    const qsizetype at = out.size();
    // Grows out by the output bound so the library writes straight into it, then shrinks it to
    // what was written; bytes before at stay untouched.
    out.resize(at + outputBound(frames));
    auto* dest = reinterpret_cast<unsigned char*>(out.data() + at);
    const int room = static_cast<int>(out.size() - at);
    const int written = m_channels == 2
        ? lame_encode_buffer_interleaved(d->flags, const_cast<short*>(pcm), frames, dest, room)
        : lame_encode_buffer(d->flags, pcm, pcm, frames, dest, room);
    out.resize(at + std::max(written, 0));
    // A negative count is the library's error: nothing is appended and that number is returned.
    return written < 0 ? written : 0;
}

void LameStream::flush(QByteArray& out)
{
    const qsizetype at = out.size();
    // The flush gets the fixed 7200-byte room from outputBound; a negative result appends nothing.
    out.resize(at + 7200);
    const int written = lame_encode_flush(d->flags, reinterpret_cast<unsigned char*>(out.data() + at), 7200);
    out.resize(at + std::max(written, 0));
}

TLameCoder::TLameCoder(QObject* parent)
    : QObject(parent)
{
}

void TLameCoder::setInputFiles(const QStringList& files)
{
    m_inputFiles = files;
    m_outputFiles.clear();
    for (const QString& in : files) {
        const QFileInfo info(in);
        const QString suffix = info.suffix();
        // The output keeps folder and base name: "a/b.wav" has suffix "wav", so left(7 − 3 − 1)
        // gives "a/b" and then "a/b.mp3"; a name without suffix just gets DefaultExt appended.
        m_outputFiles << (suffix.isEmpty() ? in : in.left(in.size() - suffix.size() - 1)) + DefaultExt;
    }
}

void TLameCoder::EncodeFiles()
{
    m_cancel = false;
    emit beginProcess();
    // Stops at the first cancelled file, so endProcess is emitted only when every file was
    // converted; a thrown ELameError skips it too.
    for (int i = 0; i < m_inputFiles.size(); ++i)
        if (!encodeFile(i))
            return;
    emit endProcess();
}

bool TLameCoder::encodeFile(int num)
{
    // Refused settings end here, before any file is touched.
    LameStream stream(settings);
    emit beginFile(num, m_inputFiles.at(num));

    QFile in(m_inputFiles.at(num));
    QFile out(m_outputFiles.at(num));
    if (!in.open(QIODevice::ReadOnly))
        throw ELameError("Read Error");
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw ELameError("Write Error");

    const QByteArray header = in.read(kWaveHeaderBytes);
    qint64 total = 0;
    int chunkBytes = 0;
    // Only a 44-byte header with "WAVE" at offset 8 counts as a wave file; anything else is read
    // again from byte 0 as raw 16-bit samples.
    if (header.size() == kWaveHeaderBytes && header.mid(8, 4) == "WAVE") {
        total = in.size() - kWaveHeaderBytes;
        quint16 blockAlign = 0;
        // Block alignment (bytes per frame, all channels) sits at offset 32, copied in host byte
        // order; stereo 16-bit gives 2304 × 4 = 9216 bytes per chunk.
        std::memcpy(&blockAlign, header.constData() + 32, sizeof blockAlign);
        chunkBytes = static_cast<quint16>(stream.samplesPerChunk() * blockAlign);
    } else {
        total = in.size();
        in.seek(0);
        chunkBytes = static_cast<quint16>(settings.Mode == TLameMode::MONO ? stream.samplesPerChunk()
                                                                            : 2 * stream.samplesPerChunk());
    }
    // A chunk holds whole samples of every channel.
    chunkBytes -= chunkBytes % (2 * stream.channels());

    std::vector<qint16> buffer(static_cast<size_t>(chunkBytes / 2));
    QByteArray mp3;
    mp3.reserve(outputBound(chunkBytes / 2));
    for (qint64 done = 0; done < total;) {
        // The last chunk is whatever remains; n / 2 below drops an odd trailing byte.
        const qint64 n = std::min<qint64>(chunkBytes, total - done);
        if (in.read(reinterpret_cast<char*>(buffer.data()), n) != n)
            throw ELameError("Read Error");
        mp3.clear();
        if (const int error = stream.encode(buffer.data(), static_cast<int>(n / 2), mp3))
            throw ELameError("beEncodeChunk failed " + std::to_string(error));
        if (out.write(mp3) != mp3.size())
            throw ELameError("Write Error");
        done += n;
        emit progress(static_cast<int>(done * 100 / total));
        // Queued events, such as a CancelEncoding call, run here between chunks; on cancel the
        // partial output is closed when out is destroyed.
        QCoreApplication::processEvents();
        if (m_cancel)
            return false;
    }
    mp3.clear();
    stream.flush(mp3);
    // The flush writes the frames still buffered in the encoder; QFile's own flush and the error
    // check after close catch write failures that the buffered writes did not report.
    if (out.write(mp3) != mp3.size() || !out.flush())
        throw ELameError("Write error");
    out.close();
    if (out.error() != QFileDevice::NoError)
        throw ELameError("Write error");
    emit endFile(num, m_outputFiles.at(num));
    return true;
}

} // namespace talvora::mp3
