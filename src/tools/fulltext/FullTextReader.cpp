#include "tools/fulltext/FullTextReader.h"

#include "support/Clock.h"
#include "support/Trace.h"

namespace talvora {

FullTextReader::FullTextReader(ReadingEngine& engine, ReadingHost& host, const Settings& settings, QObject* parent)
    : QObject(parent)
    , m_engine(engine)
    , m_host(host)
    , m_settings(settings)
    , m_timer(clock().createTimer(this))
    , m_events(engine, {[this] { return m_shown; }, [this] { m_timer->stop(); },
                        [this] {
                            if (m_shown && looping && !m_pairs.isEmpty())
                                m_timer->start();
                        }})
{
    m_timer->setObjectName(QStringLiteral("ReadTimer"));
    setIntervalSeconds(2);
    connect(m_timer, &ClockTimer::timeout, this, &FullTextReader::ReadTimerTimer);
}

void FullTextReader::setIntervalSeconds(int seconds)
{
    m_timer->setInterval(seconds * 1000);
}

void FullTextReader::startScene(const std::optional<QList<SentencePair>>& pairs)
{
    m_repeatCounter = 0;
    if (pairs)
        m_pairs = *pairs;
    m_shownIndex = 0;
    m_position = 0;
    m_engine.stopAllRequests();
    m_nextSpeaker = Speaker::A;
    if (autoRead)
        ReadTimerTimer();
}

void FullTextReader::clickSentence(int index)
{
    if (index < 0 || index >= m_pairs.size())
        return;
    m_shownIndex = index;
    m_position = index;
    m_engine.stopAllRequests();
    if (autoRead)
        ReadTimerTimer();
}

void FullTextReader::ReadTimerTimer()
{
    m_timer->stop();
    if (!m_shown || m_engine.isSpeaking() || m_pairs.isEmpty())
        return;
    if (m_position < 0 || m_position >= m_pairs.size())
        m_position = 0;
    emit reading(m_position);
    m_host.showCharacters();

    const bool withBalloon = balloon && m_settings.AutoShowAgent;
    m_host.setVoiceMode(withBalloon);
    const QString& sentence = m_pairs.at(m_position).japanese;
    const QString text = m_host.pitchTag() + m_host.speedTag() + (withBalloon ? sentence : ReadingEngine::mapForm(sentence));

    const Speaker speaker = m_nextSpeaker;
    const Speaker other = speaker == Speaker::A ? Speaker::B : Speaker::A;
    m_engine.setCurrentSpeaker(speaker);
    if (m_settings.AnimateAgent)
        m_host.playSpeakingGesture(speaker);
    trace::write(QStringLiteral("fulltext"), QStringLiteral("read"),
                 (speaker == Speaker::A ? QStringLiteral("A ") : QStringLiteral("B ")) + QString::number(m_position));
    const int request = m_host.speak(speaker, text);
    m_nextSpeaker = other;
    m_host.wait(other, request);

    if (repeats <= 1) {
        ++m_position;
    } else if (++m_repeatCounter >= repeats) {
        m_repeatCounter = 0;
        ++m_position;
    }
}

} // namespace talvora
