#include "audio/Decoder.h"

#include "audio/AudioEngine.h"

#include <QFile>

#include <mpg123.h>
#include <sndfile.h>

#include <algorithm>
#include <cstring>

namespace talvora::audio {

// ---- ResamplingDecoder ----

void ResamplingDecoder::setFormat(int rate, int channels)
{
    m_rate = rate;
    m_channels = channels;
    m_resampler.emplace(rate, channels);
}

int ResamplingDecoder::read(float* out, int frames)
{
    const size_t wanted = static_cast<size_t>(frames) * kChannels;
    while (m_pending.size() - m_offset < wanted && !m_end) {
        m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(m_offset));
        m_offset = 0;
        m_chunk.clear();
        m_end = !decode(m_chunk);
        m_resampler->push(m_chunk.data(), static_cast<int>(m_chunk.size() / static_cast<size_t>(m_channels)), m_pending);
    }
    const size_t n = std::min(wanted, m_pending.size() - m_offset);
    std::copy_n(m_pending.begin() + static_cast<std::ptrdiff_t>(m_offset), n, out);
    m_offset += n;
    return static_cast<int>(n / kChannels);
}

void ResamplingDecoder::rewind()
{
    seekToStart();
    setFormat(m_rate, m_channels);
    m_pending.clear();
    m_offset = 0;
    m_end = false;
}

namespace {

constexpr int kChunkFrames = 4096;

// ---- WAV through libsndfile ----

class WaveDecoder final : public ResamplingDecoder {
public:
    explicit WaveDecoder(SNDFILE* file, const SF_INFO& info)
        : m_file(file)
        , m_info(info)
    {
        setFormat(info.samplerate, info.channels);
    }
    ~WaveDecoder() override { sf_close(m_file); }

    qint64 lengthMs() const override { return m_info.frames * 1000 / m_info.samplerate; }

protected:
    bool decode(std::vector<float>& chunk) override
    {
        chunk.resize(static_cast<size_t>(kChunkFrames) * static_cast<size_t>(m_info.channels));
        const sf_count_t n = sf_readf_float(m_file, chunk.data(), kChunkFrames);
        chunk.resize(static_cast<size_t>(n) * static_cast<size_t>(m_info.channels));
        return n == kChunkFrames;
    }
    void seekToStart() override { sf_seek(m_file, 0, SEEK_SET); }

private:
    SNDFILE* m_file;
    SF_INFO m_info;
};

// ---- MP3 through libmpg123 ----

class Mp3Decoder final : public ResamplingDecoder {
public:
    explicit Mp3Decoder(mpg123_handle* handle)
        : m_handle(handle)
    {
    }
    ~Mp3Decoder() override
    {
        mpg123_close(m_handle);
        mpg123_delete(m_handle);
    }

    bool start()
    {
        long rate = 0;
        int channels = 0;
        int encoding = 0;
        if (mpg123_getformat(m_handle, &rate, &channels, &encoding) != MPG123_OK || rate <= 0)
            return false;
        // Fix the format so the stream never changes it midway.
        mpg123_format_none(m_handle);
        mpg123_format(m_handle, rate, channels, MPG123_ENC_FLOAT_32);
        mpg123_scan(m_handle);
        const off_t samples = mpg123_length(m_handle);
        m_lengthMs = samples > 0 ? static_cast<qint64>(samples) * 1000 / rate : 0;
        setFormat(static_cast<int>(rate), channels);
        return true;
    }

    qint64 lengthMs() const override { return m_lengthMs; }

protected:
    bool decode(std::vector<float>& chunk) override
    {
        chunk.resize(static_cast<size_t>(kChunkFrames) * static_cast<size_t>(channels()));
        size_t bytes = 0;
        const int rc = mpg123_read(m_handle, reinterpret_cast<unsigned char*>(chunk.data()),
                                   chunk.size() * sizeof(float), &bytes);
        chunk.resize(bytes / sizeof(float));
        return rc == MPG123_OK || rc == MPG123_NEW_FORMAT;
    }
    void seekToStart() override { mpg123_seek(m_handle, 0, SEEK_SET); }

private:
    mpg123_handle* m_handle;
    qint64 m_lengthMs = 0;
};

} // namespace

std::unique_ptr<Decoder> openWaveFile(const QString& path)
{
    SF_INFO info;
    std::memset(&info, 0, sizeof info);
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return nullptr;
    if (info.samplerate <= 0 || info.channels <= 0) {
        sf_close(file);
        return nullptr;
    }
    return std::make_unique<WaveDecoder>(file, info);
}

std::unique_ptr<Decoder> openMp3File(const QString& path)
{
    mpg123_init(); // a no-op on current libmpg123, needed by older ones
    mpg123_handle* handle = mpg123_new(nullptr, nullptr);
    if (!handle)
        return nullptr;
    // Float output at whatever rate and channel count the file has.
    mpg123_format_none(handle);
    const long* rates = nullptr;
    size_t count = 0;
    mpg123_rates(&rates, &count);
    for (size_t i = 0; i < count; ++i)
        mpg123_format(handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
    auto decoder = std::make_unique<Mp3Decoder>(handle);
    if (mpg123_open(handle, QFile::encodeName(path).constData()) != MPG123_OK || !decoder->start())
        return nullptr;
    return decoder;
}

} // namespace talvora::audio
