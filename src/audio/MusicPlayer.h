#pragma once
// The background music player: one track at a time into the output mix, on the mixer's music
// line. MP3 files play through libmpg123, MIDI files (by extension) through FluidSynth with
// the General MIDI SoundFont. Position and length are milliseconds; at the end of a track the
// position equals the length.
#include <QObject>
#include <QString>

#include <memory>

namespace talvora::audio {

class Decoder;
class DecoderSource;
class SoundFontSynth;

class MusicPlayer : public QObject {
    Q_OBJECT
public:
    explicit MusicPlayer(QObject* parent = nullptr);
    ~MusicPlayer() override;

    // Opens `path`, closing the track that was open. False, with errorText() naming the file,
    // when it cannot be played; nothing is open then.
    bool open(const QString& path);
    // Plays the open track from its start.
    void play();
    void stop();
    bool isPlaying() const;
    qint64 position() const;
    qint64 length() const;
    // The music's own level, 0 (silent) to 100 (the file as it is), before the mixer's music
    // line. Equal steps are roughly equal steps in loudness.
    void setVolume(int percent);
    QString errorText() const { return m_error; }

signals:
    // The track played to its end.
    void finished();

private:
    void afterBlock();

    std::unique_ptr<SoundFontSynth> m_soundFont;
    std::unique_ptr<Decoder> m_decoder;
    std::unique_ptr<DecoderSource> m_source;
    bool m_played = false; // the open track has been started
    bool m_atEnd = false;
    QString m_error;
};

} // namespace talvora::audio
