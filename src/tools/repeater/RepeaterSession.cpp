#include "tools/repeater/RepeaterSession.h"

#include "support/Clock.h"
#include "support/TextTable.h"
#include "support/Trace.h"

#include <QFile>

namespace talvora {

namespace {

void traceRepeater(const QString& event, const QString& detail)
{
    trace::write(QStringLiteral("repeater"), event, detail);
}

} // namespace

RepeaterSession::RepeaterSession(SceneTestSource& source, RepeaterDevices& devices, QString recordingFile,
                                 bool microphone, QObject* parent)
    : QObject(parent)
    , m_scenes(source)
    , m_devices(devices)
    , m_recordingFile(std::move(recordingFile))
    , m_microphone(microphone)
    , m_waitAPlay(clock().createTimer(this))
    , m_status(tx(microphone ? Text::RepeaterStart : Text::RepeaterNoMicrophone))
{
    m_waitAPlay->setSingleShot(true);
    m_waitAPlay->setInterval(kCompareWaitMs);
    connect(m_waitAPlay, &ClockTimer::timeout, this, [this] {
        if (m_phase != Phase::ComparingWait)
            return;
        QString error;
        if (!m_devices.play(m_recordingFile, error)) {
            setPhase(Phase::Idle, error);
            return;
        }
        traceRepeater(QStringLiteral("compare"), QStringLiteral("playback"));
        setPhase(Phase::ComparingPlayback, m_status);
    });
}

RepeaterSession::~RepeaterSession()
{
    m_waitAPlay->stop();
    if (m_phase == Phase::Recording)
        m_devices.stopRecording();
    else if (m_phase == Phase::Playing || m_phase == Phase::ComparingPlayback)
        m_devices.stopPlayer();
    QFile::remove(m_recordingFile);
}

void RepeaterSession::start(const ReaderScene& scene)
{
    m_scenes.start(scene);
    m_index = 0;
    ShowSentence();
}

void RepeaterSession::choose(int group, int test)
{
    endNavigation();
    m_scenes.choose(group, test);
    m_index = 0;
    ShowSentence();
}

void RepeaterSession::readModel()
{
    endNavigation();
    ShowSentence();
}

void RepeaterSession::back()
{
    endNavigation();
    --m_index;
    ShowSentence();
}

void RepeaterSession::next()
{
    endNavigation();
    ++m_index;
    ShowSentence();
}

void RepeaterSession::endNavigation()
{
    if (m_phase == Phase::Playing)
        StopPlayback();
    else if (comparing())
        StopCompare();
}

void RepeaterSession::ShowSentence()
{
    if (m_index < 0 || m_index > count() - 1)
        m_index = 0;
    emit sentenceShown();
    if (count() > 0)
        m_devices.speakModel(sentence());
    else
        m_devices.stopSpeech();
}

void RepeaterSession::toggleRecording()
{
    if (m_phase == Phase::Recording) {
        m_recordedMs = m_devices.stopRecording();
        traceRepeater(QStringLiteral("record"), QStringLiteral("stop ") + QString::number(m_recordedMs));
        setPhase(Phase::Idle, tx(hasRecording() ? Text::RepeaterIdle : Text::RepeaterTooShort));
        if (hasRecording())
            emit recorded();
        return;
    }
    if (!canRecord())
        return;
    QString error;
    if (!m_devices.startRecording(m_recordingFile, error)) {
        setPhase(Phase::Idle, error);
        return;
    }
    // The new recording replaces the last one from its first moment.
    m_recordedMs = 0;
    traceRepeater(QStringLiteral("record"), QStringLiteral("start"));
    setPhase(Phase::Recording, tx(Text::RepeaterRecording));
}

void RepeaterSession::recordingCut(const QString& message)
{
    if (m_phase != Phase::Recording)
        return;
    m_recordedMs = m_devices.stopRecording();
    traceRepeater(QStringLiteral("record"), QStringLiteral("cut ") + QString::number(m_recordedMs));
    setPhase(Phase::Idle, message);
    if (hasRecording())
        emit recorded();
}

void RepeaterSession::togglePlayback()
{
    if (m_phase == Phase::Playing) {
        StopPlayback();
        return;
    }
    if (!canPlay())
        return;
    QString error;
    if (!m_devices.play(m_recordingFile, error)) {
        setPhase(Phase::Idle, error);
        return;
    }
    traceRepeater(QStringLiteral("play"), QStringLiteral("start"));
    setPhase(Phase::Playing, tx(Text::RepeaterPlaying));
}

void RepeaterSession::StopPlayback()
{
    traceRepeater(QStringLiteral("play"), QStringLiteral("stop"));
    idle();
    m_devices.stopPlayer();
}

void RepeaterSession::toggleCompare()
{
    if (comparing()) {
        StopCompare();
        return;
    }
    if (!canCompare())
        return;
    // The model first: the requests it interrupts report their end before the comparison
    // waits for one.
    ShowSentence();
    traceRepeater(QStringLiteral("compare"), QStringLiteral("speech"));
    setPhase(Phase::ComparingSpeech, tx(Text::RepeaterComparing));
}

void RepeaterSession::StopCompare()
{
    const bool playing = m_phase == Phase::ComparingPlayback;
    traceRepeater(QStringLiteral("compare"), QStringLiteral("stop"));
    m_waitAPlay->stop();
    idle();
    m_devices.stopSpeech();
    if (playing)
        m_devices.stopPlayer();
}

void RepeaterSession::requestCompleted(Speaker speaker)
{
    if (speaker == Speaker::A && playbackPending())
        modelFinished();
}

void RepeaterSession::modelFinished()
{
    if (m_phase != Phase::ComparingSpeech)
        return;
    setPhase(Phase::ComparingWait, m_status);
    m_waitAPlay->start();
}

void RepeaterSession::playerStopped()
{
    // Only the end of the playback under way counts: a stop reported late must not end a
    // comparison or a recording begun since.
    if (m_phase == Phase::Playing)
        traceRepeater(QStringLiteral("play"), QStringLiteral("stop"));
    else if (m_phase == Phase::ComparingPlayback)
        traceRepeater(QStringLiteral("compare"), QStringLiteral("stop"));
    else
        return;
    idle();
}

void RepeaterSession::idle()
{
    setPhase(Phase::Idle, tx(hasRecording() ? Text::RepeaterIdle : Text::RepeaterStart));
}

bool RepeaterSession::comparing() const
{
    return m_phase == Phase::ComparingSpeech || m_phase == Phase::ComparingWait || m_phase == Phase::ComparingPlayback;
}

bool RepeaterSession::canRecord() const
{
    return m_microphone && (m_phase == Phase::Idle || m_phase == Phase::Recording);
}

bool RepeaterSession::canPlay() const
{
    return hasRecording() && (m_phase == Phase::Idle || m_phase == Phase::Playing);
}

bool RepeaterSession::canCompare() const
{
    return hasRecording() && count() > 0 && (m_phase == Phase::Idle || comparing());
}

void RepeaterSession::setPhase(Phase phase, const QString& status)
{
    m_phase = phase;
    m_status = status;
    emit changed();
}

} // namespace talvora
