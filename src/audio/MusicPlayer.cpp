#include "audio/MusicPlayer.h"

#include "audio/AudioEngine.h"
#include "audio/Decoder.h"
#include "audio/DecoderSource.h"
#include "audio/MidiDecoder.h"
#include "support/TextTable.h"

#include <QFileInfo>

#include <algorithm>

namespace talvora::audio {

MusicPlayer::MusicPlayer(QObject* parent)
    : QObject(parent)
    , m_source(std::make_unique<DecoderSource>(LineRole::Music, [this] { afterBlock(); }))
{
}

MusicPlayer::~MusicPlayer()
{
    m_source->stop(); // before the decoder it reads goes
}

bool MusicPlayer::open(const QString& path)
{
    stop();
    m_decoder.reset();
    m_played = false;
    m_atEnd = false;
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (tx(Text::MidiExtensions).split(u';').contains(suffix)) {
        if (!m_soundFont)
            m_soundFont = SoundFontSynth::load();
        if (m_soundFont)
            m_decoder = openMidiFile(path, *m_soundFont);
    } else {
        m_decoder = openMp3File(path);
    }
    m_error = m_decoder ? QString() : tx(Text::MusicFileOpenError).arg(path);
    return m_decoder != nullptr;
}

void MusicPlayer::play()
{
    if (!m_decoder)
        return;
    m_source->stop();
    m_decoder->rewind();
    m_played = true;
    m_atEnd = false;
    m_source->start(m_decoder.get());
}

void MusicPlayer::setVolume(int percent)
{
    // The square is close to how loudness grows: 50 is about -12 dB, 35 about -18 dB.
    const double level = std::clamp(percent, 0, 100) / 100.0;
    m_source->setGain(static_cast<float>(level * level));
}

void MusicPlayer::stop()
{
    m_source->stop();
}

bool MusicPlayer::isPlaying() const
{
    return m_source->isPlaying();
}

qint64 MusicPlayer::length() const
{
    return m_decoder ? m_decoder->lengthMs() : 0;
}

qint64 MusicPlayer::position() const
{
    if (!m_played)
        return 0;
    if (m_atEnd)
        return length();
    // The decoded length may run a little past the stated one: the end is only reached at the end.
    return std::min(m_source->framesPlayed() * 1000 / kSampleRate, std::max<qint64>(0, length() - 1));
}

void MusicPlayer::afterBlock()
{
    if (!m_source->reachedEnd() || m_atEnd)
        return;
    m_atEnd = true;
    emit finished();
}

} // namespace talvora::audio
