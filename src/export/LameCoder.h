#pragma once
// The MP3 encoder: wave files (or raw 16-bit audio) into MP3 files through libmp3lame, in
// chunks of one encoder frame per channel, so memory use does not depend on the file size.
// The settings mirror the classic BladeEnc-style configuration record and are mapped onto
// libmp3lame's own setters when each file starts.
#include <QObject>
#include <QStringList>

#include <memory>
#include <stdexcept>

namespace talvora::mp3 {

enum class TLameMode { STEREO = 0, JSTEREO = 1, DUALCHANNEL = 2, MONO = 3 };
enum class MpegQuality { NORMAL_QUALITY = 0, LOW_QUALITY = 1, HIGH_QUALITY = 2, VOICE_QUALITY = 3 };

// A failure of the encoder: a read or write error, or the library refusing the settings or a
// chunk. Files and the encoder stream are closed before it is thrown.
class ELameError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct LameSettings {
    int SampleRate = 44100;
    int Bitrate = 128;
    int MaxBitrate = 320;
    MpegQuality Quality = MpegQuality::NORMAL_QUALITY;
    bool Private = false;
    bool CRC = true;
    TLameMode Mode = TLameMode::STEREO;
    bool Copyright = false;
    bool Original = false;
    bool WriteVBRHeader = false;
    bool EnableVBR = false;
    int VBRQuality = 4;
};

// One open encoder stream: 16-bit samples in, MP3 bytes out.
class LameStream {
public:
    // Throws ELameError when the library refuses the settings; nothing is encoded then.
    explicit LameStream(const LameSettings& settings);
    ~LameStream();
    LameStream(const LameStream&) = delete;
    LameStream& operator=(const LameStream&) = delete;

    int channels() const { return m_channels; }
    // Samples (all channels) the caller should hand over per chunk: one encoder frame.
    int samplesPerChunk() const { return m_samplesPerChunk; }
    // Encodes `samples` interleaved samples (all channels counted); the MP3 bytes are appended
    // to `out`. Returns the library's error number, 0 on success.
    int encode(const qint16* pcm, int samples, QByteArray& out);
    // Flushes the last frames into `out`.
    void flush(QByteArray& out);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
    int m_channels = 2;
    int m_samplesPerChunk = 0;
};

class TLameCoder : public QObject {
    Q_OBJECT
public:
    explicit TLameCoder(QObject* parent = nullptr);

    LameSettings settings;
    QString DefaultExt = QStringLiteral(".mp3");

    // Also sets the output files: each input with its extension replaced by DefaultExt.
    void setInputFiles(const QStringList& files);
    const QStringList& inputFiles() const { return m_inputFiles; }
    const QStringList& outputFiles() const { return m_outputFiles; }

    // Converts every input file into its output file on the caller's thread, letting the
    // event loop run after each chunk. Throws ELameError; returns early when cancelled (the
    // partial output stays; the caller decides what becomes of it).
    void EncodeFiles();
    // Ends the encoding after the chunk in progress.
    void CancelEncoding() { m_cancel = true; }

signals:
    void beginProcess();
    void beginFile(int num, const QString& inputFile);
    void endFile(int num, const QString& outputFile);
    void endProcess();
    void progress(int percentComplete);

private:
    bool encodeFile(int num);

    QStringList m_inputFiles;
    QStringList m_outputFiles;
    bool m_cancel = false;
};

} // namespace talvora::mp3
