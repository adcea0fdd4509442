#include "audio/WavWriter.h"

#include "audio/AudioEngine.h"

#include <QFile>

#include <sndfile.h>

#include <cstring>

namespace talvora::audio {

WavWriter::~WavWriter()
{
    close();
}

bool WavWriter::open(const QString& path)
{
    close();
    SF_INFO info;
    std::memset(&info, 0, sizeof info);
    info.samplerate = kSampleRate;
    info.channels = kChannels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    m_file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (m_file)
        sf_command(m_file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    return m_file != nullptr;
}

bool WavWriter::write(const float* frames, qint64 count)
{
    return m_file && sf_writef_float(m_file, frames, count) == count;
}

bool WavWriter::close()
{
    if (!m_file)
        return true;
    const bool ok = sf_close(m_file) == 0;
    m_file = nullptr;
    return ok;
}

} // namespace talvora::audio
