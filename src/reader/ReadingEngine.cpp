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
    if (!reading || speaking)
        return;
    if (sentenceIndex < 0)
        sentenceIndex = 0;
    if (sentenceIndex >= m_catalogue.pairCount()) {
        sentenceIndex = 0;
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
    currentJapanese = m_catalogue.ReadEnglish.Lines.at(sentenceIndex);
    currentChinese = m_catalogue.ReadChinese.Lines.at(sentenceIndex);
    m_host.showCharacters();

    const bool balloon = m_settings.AutoShowBalloon && m_settings.AutoShowAgent;
    m_host.setVoiceMode(balloon);
    const QString tags = m_host.pitchTag() + m_host.speedTag();
    utterance = tags + (balloon ? currentJapanese : mapForm(currentJapanese));

    const Speaker speaker = nextSpeaker;
    const Speaker listener = speaker == Speaker::A ? Speaker::B : Speaker::A;
    ignoreA = speaker != Speaker::A;
    ignoreB = speaker != Speaker::B;
    if (m_settings.AnimateAgent)
        m_host.playSpeakingGesture(speaker);
    lastSpeechRequest = m_host.speak(speaker, utterance);
    nextSpeaker = listener;
    m_host.wait(listener, lastSpeechRequest);

    m_host.showSentence(currentJapanese, currentChinese);
    setPlayStopTag(0);

    if (m_settings.AgentRepeat > 1 && repeatCounter < m_settings.AgentRepeat) {
        if (++repeatCounter == m_settings.AgentRepeat) {
            repeatCounter = 0;
            ++sentenceIndex;
        }
    } else {
        ++sentenceIndex;
    }
}

void ReadingEngine::StartReading()
{
    reading = true;
    ReadTimerTimer();
}

void ReadingEngine::StopReading()
{
    stopAllRequests();
    m_readTimer->stop();
    reading = false;
}

void ReadingEngine::stopAllRequests()
{
    m_host.stopAllRequests();
    allRequestsStopped();
}

void ReadingEngine::allRequestsStopped()
{
    speaking = false;
    setPlayStopTag(1);
}

void ReadingEngine::PlayStopReadClick()
{
    if (playStopTag == 1) {
        reading = true;
        ReadTimerTimer();
        return;
    }
    m_readTimer->stop();
    reading = false;
    speaking = false;
    stopAllRequests();
}

void ReadingEngine::BackSentenceClick(int tag)
{
    stopAllRequests();
    m_readTimer->stop();
    reading = false;
    switch (tag) {
    case 1: sentenceIndex -= 2; break;
    case 3: sentenceIndex = 0; break;
    case 4: sentenceIndex = m_catalogue.pairCount() - 1; break;
    default: break;
    }
    reading = true;
    ReadTimerTimer();
}

void ReadingEngine::N47Click(int tag)
{
    setInterval(tag * 1000);
}

void ReadingEngine::setInterval(int ms)
{
    m_settings.AgentInterval = ms;
    m_readTimer->setInterval(ms);
}

void ReadingEngine::N55Click(int tag)
{
    m_settings.AgentRepeat = tag;
}

ToolReader* ReadingEngine::activeToolReader()
{
    return marks.mp3 ? &mp3Reader : marks.fullText ? &fullTextReader : nullptr;
}

bool ReadingEngine::ignored(Speaker speaker) const
{
    return speaker == Speaker::A ? ignoreA : ignoreB;
}

void ReadingEngine::requestStarted(Speaker speaker)
{
    if (marks.dictation)
        return;
    ToolReader* tool = activeToolReader();
    if (tool) {
        if (!tool->isReading || !tool->isReading() || ignored(speaker))
            return;
        tool->requestStarted();
        speaking = true;
        return;
    }
    if (!reading || ignored(speaker))
        return;
    m_readTimer->stop();
    speaking = true;
}

void ReadingEngine::requestCompleted(Speaker speaker)
{
    if (marks.dictation)
        return;
    if (speaker == Speaker::A && marks.repeater) {
        if (repeaterPlaybackPending && repeaterPlaybackPending())
            repeaterStartPlayback();
        return;
    }
    ToolReader* tool = activeToolReader();
    if (tool) {
        if (!tool->isReading || !tool->isReading() || ignored(speaker))
            return;
        tool->requestCompleted();
        speaking = false;
        return;
    }
    if (!reading || ignored(speaker))
        return;
    m_readTimer->start();
    speaking = false;
}

void ReadingEngine::setPlayStopTag(int tag)
{
    if (playStopTag == tag)
        return;
    playStopTag = tag;
    emit playStopTagChanged(tag);
}

} // namespace talvora
