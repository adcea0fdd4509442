#include "audio/WavePlayer.h"

#include "audio/AudioEngine.h"
#include "audio/Decoder.h"
#include "audio/DecoderSource.h"
#include "support/TextTable.h"

#include <cmath>

namespace talvora::audio {

namespace {

constexpr qint64 kLevelFrames = kSampleRate / 10; // 100 ms buffers

} // namespace

WavePlayer::WavePlayer(QObject* parent)
    : QObject(parent)
    , m_source(std::make_unique<DecoderSource>(LineRole::WavePlayback, [this] { afterBlock(); }))
{
}

WavePlayer::~WavePlayer() = default;

bool WavePlayer::play(const QString& path)
{
    stop();
    m_decoder = openWaveFile(path);
    if (!m_decoder) {
        m_error = tx(Text::WaveFileOpenError).arg(path);
        return false;
    }
    m_error.clear();
    m_levelFrames = 0;
    m_source->start(m_decoder.get());
    return true;
}

void WavePlayer::stop()
{
    if (!m_source->isPlaying())
        return;
    m_source->stop();
    postDeactivated();
}

bool WavePlayer::isActive() const
{
    return m_source->isPlaying();
}

void WavePlayer::postDeactivated()
{
    QMetaObject::invokeMethod(this, [this] { emit deactivated(); }, Qt::QueuedConnection);
}

void WavePlayer::afterBlock()
{
    if (m_source->reachedEnd())
        postDeactivated();
    if (m_source->framesPlayed() - m_levelFrames >= kLevelFrames || m_source->reachedEnd()) {
        m_levelFrames = m_source->framesPlayed();
        emit level(static_cast<int>(std::lround(std::min(1.0f, m_source->takePeak()) * 100)));
    }
}

} // namespace talvora::audio
