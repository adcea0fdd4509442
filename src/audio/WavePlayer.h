#pragma once
// Plays a WAV file into the output mix on the mixer's wave playback line.
#include <QObject>
#include <QString>

#include <memory>

namespace talvora::audio {

class Decoder;
class DecoderSource;

class WavePlayer : public QObject {
    Q_OBJECT
public:
    explicit WavePlayer(QObject* parent = nullptr);
    ~WavePlayer() override;

    // Plays `path` from its start, ending what played before. False, with errorText(), when
    // the file does not open.
    bool play(const QString& path);
    // Ends the playback; `deactivated` follows.
    void stop();
    bool isActive() const;
    QString errorText() const { return m_error; }

signals:
    // The highest level of each 100 ms played, 0..100.
    void level(int percent);
    // At the end of the file or after stop(), through the event loop.
    void deactivated();

private:
    void afterBlock();
    void postDeactivated();

    std::unique_ptr<Decoder> m_decoder;
    std::unique_ptr<DecoderSource> m_source;
    qint64 m_levelFrames = 0;
    QString m_error;
};

} // namespace talvora::audio
