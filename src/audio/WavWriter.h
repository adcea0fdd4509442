#pragma once
// Writes sound in the mix format (44.1 kHz stereo float) into a WAV file: PCM 16-bit, samples
// beyond full scale clipped.
#include <QString>
#include <QtGlobal>

struct sf_private_tag;

namespace talvora::audio {

class WavWriter {
public:
    WavWriter() = default;
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;
    ~WavWriter();

    // Creates or truncates `path`; false when it cannot be written.
    bool open(const QString& path);
    bool write(const float* frames, qint64 count);
    // Finishes the file; false when its end could not be written.
    bool close();
    bool isOpen() const { return m_file != nullptr; }

private:
    sf_private_tag* m_file = nullptr;
};

} // namespace talvora::audio
