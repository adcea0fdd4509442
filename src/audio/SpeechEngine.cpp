#include "audio/SpeechEngine.h"

#include "audio/AudioEngine.h"
#include "audio/AudioSource.h"
#include "audio/SpeechSynthesizer.h"
#include "support/TextTable.h"

#include <QPointer>

namespace talvora::audio {

namespace {

// One utterance speaks at most this many characters: its sound is held in memory whole (about
// 30 MB for a thousand characters), and a text pasted without end must not take all of it.
// The balloon still shows the whole text.
constexpr qsizetype kMaxSpokenChars = 1000;

SpeechText withinSpokenLimit(SpeechText text)
{
    qsizetype left = kMaxSpokenChars;
    for (SpeechPiece& piece : text.pieces) {
        piece.spoken.truncate(left);
        left -= piece.spoken.size();
    }
    text.pieces.removeIf([](const SpeechPiece& piece) { return piece.spoken.isEmpty(); });
    return text;
}

// One utterance in the mix: plays its stream as synthesis fills it and raises its events when
// the mix reaches them.
class SpokenUtterance final : public Utterance, public AudioSource {
public:
    SpokenUtterance(SpeechText text, const QString& voice, QObject* parent)
        : Utterance(parent)
        , m_balloon(text.balloon)
        , m_stream(SpeechSynthesizer::instance().synthesize(std::move(text), voice))
    {
        audioEngine().addSource(this, LineRole::WavePlayback);
    }

    ~SpokenUtterance() override
    {
        if (m_stream)
            m_stream->cancel();
        audioEngine().removeSource(this);
    }

    QString balloonText() const override { return m_balloon; }

    void stop() override
    {
        if (m_finished)
            return;
        m_finished = true;
        m_stream->cancel();
        m_stream.reset();
        audioEngine().removeSource(this);
        QMetaObject::invokeMethod(this, [this] { emit finished(); }, Qt::QueuedConnection);
    }

    bool render(float* mix, int frames) override
    {
        // On a virtual clock no time passes while synthesis runs: wait for it, so every run
        // plays the same audio at the same clock times.
        if (!m_started && audioEngine().isVirtualTime())
            m_stream->waitUntilDone();
        const bool done = m_stream->isDone();
        const int n = static_cast<int>(std::min<qint64>(frames, m_stream->available() - m_played));
        if (!m_started && (n > 0 || done))
            m_started = m_startPending = true;
        if (n > 0) {
            m_stream->addTo(mix, m_played, n);
            m_played += n;
        }
        for (const WordMark& mark : m_stream->marksBefore(m_played, m_nextMark))
            m_pendingWords.push_back(mark);
        m_ended = done && m_played == m_stream->available();
        return !m_ended;
    }

    void afterBlock() override
    {
        // Any handler may stop or delete this utterance.
        const QPointer<SpokenUtterance> self(this);
        const bool start = std::exchange(m_startPending, false);
        const std::vector<WordMark> words = std::exchange(m_pendingWords, {});
        if (start)
            emit started();
        for (const WordMark& mark : words) {
            if (!self || m_finished)
                return;
            emit word(mark.position, mark.length);
        }
        if (self && m_ended && !m_finished) {
            m_finished = true;
            m_stream.reset(); // the utterance may live on with its owner; its audio need not
            emit finished();
        }
    }

private:
    QString m_balloon;
    std::shared_ptr<SpeechStream> m_stream; // until finished
    qint64 m_played = 0;
    size_t m_nextMark = 0;
    std::vector<WordMark> m_pendingWords;
    bool m_started = false;
    bool m_startPending = false;
    bool m_ended = false;
    bool m_finished = false;
};

class EspeakSpeechEngine final : public SpeechEngine {
public:
    Utterance* speak(const QString& taggedText, const QString& modeId, QObject* parent) override
    {
        return new SpokenUtterance(withinSpokenLimit(parseSpeechTags(taggedText)), voiceForMode(modeId), parent);
    }

    QStringList modeIds() const override { return {tx(Text::SpeechModeMale), tx(Text::SpeechModeFemale)}; }
};

} // namespace

SpeechEngine& speechEngine()
{
    static EspeakSpeechEngine engine;
    return engine;
}

} // namespace talvora::audio
