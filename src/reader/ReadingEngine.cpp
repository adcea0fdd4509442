#include "reader/ReadingEngine.h"

#include "support/Clock.h"

namespace talvora {

ReadingEngine::ReadingEngine(SceneCatalogue& catalogue, ReadingHost& host, Settings& settings, QObject* parent)
    : QObject(parent)
    , m_catalogue(catalogue)
    , m_host(host)
    , m_settings(settings)
    , m_readTimer(clock().createTimer(this))
{
    m_readTimer->setObjectName(QStringLiteral("ReadTimer"));
    m_readTimer->setInterval(m_settings.AgentInterval);
    connect(m_readTimer, &ClockTimer::timeout, this, &ReadingEngine::ReadTimerTimer);
}

QString ReadingEngine::mapForm(const QString& sentence)
{
    return QStringLiteral(" \\map=\"") + sentence + QStringLiteral("\"=\"\"\\");
}

void ReadingEngine::ReadTimerTimer()
{
    m_readTimer->stop();
    if (!m_reading || m_speaking)
        return;
    if (m_sentenceIndex < 0)
        m_sentenceIndex = 0;
    if (m_sentenceIndex >= m_catalogue.pairCount()) {
        m_sentenceIndex = 0;
        if (m_settings.AutoSelectScene)
            m_catalogue.AdvanceScene();
    }
    // A scene without sentence pairs has nothing to say: wait a pause and look again, so an
    // automatic scene change can move on.
    if (m_catalogue.pairCount() == 0) {
        m_readTimer->start();
        return;
    }
    m_host.hideSceneLabel();
    const QString japanese = m_catalogue.ReadEnglish.Lines.at(m_sentenceIndex);
    const QString chinese = m_catalogue.ReadChinese.Lines.at(m_sentenceIndex);
    m_host.showCharacters();

    const bool balloon = m_settings.AutoShowBalloon && m_settings.AutoShowAgent;
    m_host.setVoiceMode(balloon);
    const QString tags = m_host.pitchTag() + m_host.speedTag();
    const QString utterance = tags + (balloon ? japanese : mapForm(japanese));

    const Speaker speaker = m_nextSpeaker;
    const Speaker listener = speaker == Speaker::A ? Speaker::B : Speaker::A;
    setCurrentSpeaker(speaker);
    if (m_settings.AnimateAgent)
        m_host.playSpeakingGesture(speaker);
    const int request = m_host.speak(speaker, utterance);
    m_nextSpeaker = listener;
    m_host.wait(listener, request);

    m_host.showSentence(japanese, chinese);
    setPlayStopTag(0);

    if (m_settings.AgentRepeat > 1 && m_repeatCounter < m_settings.AgentRepeat) {
        if (++m_repeatCounter == m_settings.AgentRepeat) {
            m_repeatCounter = 0;
            ++m_sentenceIndex;
        }
    } else {
        ++m_sentenceIndex;
    }
}

void ReadingEngine::StartReading()
{
    m_reading = true;
    ReadTimerTimer();
}

void ReadingEngine::StopReading()
{
    stopAllRequests();
    m_readTimer->stop();
    m_reading = false;
}

void ReadingEngine::stopAllRequests()
{
    m_host.stopAllRequests();
    allRequestsStopped();
}

void ReadingEngine::allRequestsStopped()
{
    m_speaking = false;
    setPlayStopTag(1);
}

void ReadingEngine::PlayStopReadClick()
{
    if (m_playStopTag == 1) {
        m_reading = true;
        ReadTimerTimer();
        return;
    }
    m_readTimer->stop();
    m_reading = false;
    m_speaking = false;
    stopAllRequests();
}

void ReadingEngine::stepSentence(SentenceStep step)
{
    stopAllRequests();
    m_readTimer->stop();
    m_reading = false;
    switch (step) {
    // The index already points past the sentence on the bar (it moved on when that sentence
    // was spoken), so the one before it is two back.
    case SentenceStep::Back: m_sentenceIndex -= 2; break;
    case SentenceStep::First: m_sentenceIndex = 0; break;
    case SentenceStep::Last: m_sentenceIndex = m_catalogue.pairCount() - 1; break;
    case SentenceStep::Next: break; // the index points at the next sentence already
    }
    m_reading = true;
    ReadTimerTimer();
}

void ReadingEngine::startAt(int sentence)
{
    m_sentenceIndex = sentence;
    m_nextSpeaker = Speaker::A;
    m_sink = nullptr;
    m_reading = true;
    ReadTimerTimer();
}

void ReadingEngine::pauseForTool()
{
    m_readTimer->stop();
    m_reading = false;
    m_speaking = false;
    stopAllRequests();
}

void ReadingEngine::chooseIntervalSeconds(int tag)
{
    setInterval(tag * 1000);
}

void ReadingEngine::setInterval(int ms)
{
    m_settings.AgentInterval = ms;
    m_readTimer->setInterval(ms);
}

void ReadingEngine::settingsChanged(const SettingsChange& change)
{
    if (change.changed(&Settings::AgentInterval))
        m_readTimer->setInterval(m_settings.AgentInterval);
}

void ReadingEngine::chooseRepeats(int tag)
{
    m_settings.AgentRepeat = tag;
}

void ReadingEngine::setCurrentSpeaker(Speaker speaker)
{
    m_ignoreA = speaker != Speaker::A;
    m_ignoreB = speaker != Speaker::B;
}

bool ReadingEngine::ignored(Speaker speaker) const
{
    return speaker == Speaker::A ? m_ignoreA : m_ignoreB;
}

void ReadingEngine::requestStarted(Speaker speaker)
{
    if (m_sink) {
        m_sink->requestStarted(speaker);
        return;
    }
    if (!m_reading || ignored(speaker))
        return;
    m_readTimer->stop();
    m_speaking = true;
}

void ReadingEngine::requestCompleted(Speaker speaker)
{
    if (m_sink) {
        m_sink->requestCompleted(speaker);
        return;
    }
    if (!m_reading || ignored(speaker))
        return;
    m_readTimer->start();
    m_speaking = false;
}

void ReadingEngine::setPlayStopTag(int tag)
{
    if (m_playStopTag == tag)
        return;
    m_playStopTag = tag;
    emit playStopTagChanged(tag);
}

} // namespace talvora
