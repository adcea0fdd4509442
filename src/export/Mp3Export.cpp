/*
 * Exports a list of scenes, one MP3 per scene plus an optional LRC file, in one of two ways. The
 * fast path, renderScene, synthesizes speech one reading ahead and encodes it straight into the
 * work file. The real-time path records the output mix while the voices speak each reading, driven
 * by the Recorder's activated and deactivated signals, the voices' requestStarted and
 * requestCompleted calls and a single-shot pause timer, then encodes the recorded wave with
 * TLameCoder. Both paths end in finishScene, which tags and publishes the file and starts the next
 * scene; finishing, failure and cancel all report through end.
 */
#include "export/Mp3Export.h"

#include "audio/AudioEngine.h"
#include "audio/Mixer.h"
#include "audio/Recorder.h"
#include "audio/SpeechEngine.h"
#include "audio/SpeechSynthesizer.h"
#include "export/ExportMixer.h"
#include "export/Id3Tags.h"
#include "export/LameCoder.h"
#include "support/Clock.h"
#include "support/TextTable.h"
#include "support/Trace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <deque>

namespace talvora::mp3 {

namespace {

const QString kTraceSource = QStringLiteral("export");

qint64 framesToMs(qint64 frames)
{
    // Truncates toward zero, so a lyric time never lands after the sound it marks.
    return frames * 1000 / audio::kSampleRate;
}

// The folder exists (made with its parents when missing) and takes new files.
bool prepareFolder(const QString& folder)
{
    if (!QDir().mkpath(folder))
        return false;
    // Creating a throwaway file is the write test; it is removed whether or not it opened.
    QFile probe(QDir(folder).filePath(QStringLiteral(".talvora-export-probe")));
    const bool writable = probe.open(QIODevice::WriteOnly);
    probe.remove();
    return writable;
}

} // namespace

Mp3Export::Mp3Export(ExportChoices choices, QList<ExportScene> scenes, ExportVoices* voices, QObject* parent)
    : QObject(parent)
    , m_choices(std::move(choices))
    , m_scenes(std::move(scenes))
    , m_voices(voices)
    , m_readTimer(clock().createTimer(this))
{
    m_readTimer->setSingleShot(true);
    connect(m_readTimer, &ClockTimer::timeout, this, &Mp3Export::readNext);
    // The voices report each reading's start and end to this object through listener.
    if (m_voices)
        m_voices->listener = this;
}

Mp3Export::~Mp3Export()
{
    // Destroyed mid-export: sound stops and the scene's partial files go, without finished being
    // emitted.
    if (m_running) {
        stopSound();
        m_recorder.reset();
        if (m_files)
            m_files->removeAll();
    }
}

void Mp3Export::start()
{
    if (m_running)
        return;
    m_running = true;
    m_cancelled = false;
    m_scene = 0;
    m_written.clear();
    m_audioMs = 0;
    // Runs once per start, before the first scene's files are created.
    ExportFiles::removeLeftovers(m_choices.folder, m_scenes);
    startScene();
}

void Mp3Export::startScene()
{
    const ExportScene& scene = m_scenes.at(m_scene);
    // Files and reading sequence are rebuilt for each scene from its sentence count and the repeat
    // count.
    m_files.emplace(m_choices.folder, scene);
    m_sequence.emplace(static_cast<int>(scene.sentences.size()), m_choices.repeats);
    m_speaking = false;
    emit sceneStarted(m_scene, scene.titleText());
    reportProgress(0);
    // The folder check follows sceneStarted, so listeners see the scene begin before its failure.
    if (!prepareFolder(m_choices.folder)) {
        fail(tx(Text::ExportFolderMissing).arg(QDir::toNativeSeparators(m_choices.folder)));
        return;
    }
    trace::write(kTraceSource, QStringLiteral("start"), scene.titleText());
    m_lyrics.StartLyrics(scene.titleText(), tx(Text::ExportArtist), tx(Text::ExportAlbum));
    // Without voices only the fast path is possible.
    if (m_choices.fast || !m_voices) {
        renderScene();
        return;
    }
    PrepareMixLevels(audio::mixer());
    SelectMixSource(audio::mixer());
    m_recorder = std::make_unique<audio::Recorder>();
    connect(m_recorder.get(), &audio::Recorder::activated, this, &Mp3Export::recordingActive);
    connect(m_recorder.get(), &audio::Recorder::deactivated, this, &Mp3Export::recordingStopped);
    connect(m_recorder.get(), &audio::Recorder::level, this, &Mp3Export::level);
    // Recording starts asynchronously; the first reading is spoken only in recordingActive.
    if (!m_recorder->recordToFile(m_files->wave))
        fail(m_recorder->errorText());
}

void Mp3Export::addLyric(qint64 ms, int sentence)
{
    const QString& text = m_scenes.at(m_scene).sentences.at(sentence);
    m_lyrics.AddLyricLine(ms, text);
    trace::write(kTraceSource, QStringLiteral("line"), QString::number(ms) + u' ' + text);
    emit reading(sentence);
}

// ---- Fast: straight from speech synthesis into the encoder. ----

void Mp3Export::renderScene()
{
    m_state = State::Rendering;
    const QStringList& sentences = m_scenes.at(m_scene).sentences;
    std::optional<LameStream> stream;
    try {
        // Built in place so its ELameError can be caught here; the optional keeps the stream alive
        // until the function returns.
        stream.emplace(m_choices.encoderSettings());
    } catch (const ELameError& e) {
        fail(tx(Text::ExportFailed).arg(QString::fromUtf8(e.what())));
        return;
    }
    QFile out(m_files->work);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        fail(tx(Text::ExportFailed).arg(out.errorString()));
        return;
    }

    // Synthesis runs on its own thread one reading ahead of the encoder.
    struct Pending {
        ReadingSequence::Reading reading;
        std::shared_ptr<audio::SpeechStream> speech;
    };
    std::deque<Pending> pending;
    // Takes the next reading, if any, and starts its synthesis, queued in reading order.
    auto request = [&] {
        if (m_sequence->atEnd())
            return;
        const ReadingSequence::Reading r = m_sequence->next();
        const audio::SpeechText text = audio::parseSpeechTags(m_choices.utterance(sentences.at(r.sentence)));
        const QString voice = audio::voiceForMode(r.speakerA ? m_choices.voiceA : m_choices.voiceB);
        pending.push_back({r, audio::SpeechSynthesizer::instance().synthesize(text, voice)});
    };
    request();

    const int channels = stream->channels();
    const int chunkFrames = stream->samplesPerChunk() / channels;
    const float gain = audio::mixer().playbackGain(audio::LineRole::WavePlayback);
    // Silence between readings in frames, e.g. 2 s at a 48000 Hz rate is 96000 frames.
    const qint64 pauseFrames = qint64(m_choices.pauseSeconds) * audio::kSampleRate;
    const int total = m_sequence->count();
    std::vector<qint16> pcm(static_cast<size_t>(chunkFrames) * channels);
    QByteArray mp3;
    qint64 position = 0; // frames encoded so far: this export's clock
    // Once false, encodeFrames stops and the main loop ends; the failure is reported after the
    // loop.
    bool written = true;
    // Encodes `frames` frames of the speech (or silence when null) from `from`.
    auto encodeFrames = [&](const std::vector<float>* speech, qint64 frames) {
        for (qint64 done = 0; done < frames && written;) {
            const int n = static_cast<int>(std::min<qint64>(chunkFrames, frames - done));
            for (int i = 0; i < n; ++i) {
                for (int c = 0; c < channels; ++c) {
                    // Source frames use the engine's channel count; each value is scaled by the
                    // playback gain, clamped to ±1 and scaled to 16 bits: 0.5 gives
                    // lround(16383.5) = 16384. A null speech gives zeros.
                    const float v = speech ? (*speech)[static_cast<size_t>((done + i) * audio::kChannels + c)] * gain : 0.0f;
                    pcm[static_cast<size_t>(i * channels + c)] = static_cast<qint16>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
                }
            }
            mp3.clear();
            written = stream->encode(pcm.data(), n * channels, mp3) == 0 && out.write(mp3) == mp3.size();
            done += n;
        }
        position += frames;
    };

    for (int k = 0; !pending.empty() && written; ++k) {
        Pending p = std::move(pending.front());
        pending.pop_front();
        // The next reading is requested before this one is awaited, so synthesis of reading k + 1
        // overlaps encoding of reading k.
        request();
        m_current = p.reading;
        // The lyric time is the encoded position before this reading's audio, the moment it starts
        // in the MP3.
        addLyric(framesToMs(position), p.reading.sentence);
        p.speech->waitUntilDone();
        const std::vector<float> speech = p.speech->frames();
        encodeFrames(&speech, static_cast<qint64>(speech.size()) / audio::kChannels);
        if (!p.reading.last)
            encodeFrames(nullptr, pauseFrames);
        // E.g. the 3rd of 12 readings reports 25 percent of this scene.
        reportProgress((k + 1) * 100 / total);
        QCoreApplication::processEvents();
        if (m_cancelled) {
            // Cancel is checked only here, after a whole reading; syntheses still queued are
            // cancelled.
            for (Pending& rest : pending)
                rest.speech->cancel();
            out.close();
            m_files->removeAll();
            end(Outcome::Cancelled, {});
            return;
        }
    }
    if (written) {
        mp3.clear();
        stream->flush(mp3);
        written = out.write(mp3) == mp3.size() && out.flush();
    }
    out.close();
    if (!written || out.error() != QFileDevice::NoError) {
        fail(tx(Text::ExportFailed).arg(out.errorString()));
        return;
    }
    m_sceneMs = framesToMs(position);
    finishScene();
}

// ---- Real time: the voices into the output mix, recorded, then encoded. ----

void Mp3Export::recordingActive()
{
    m_state = State::Recording;
    emit recordingStarted();
    // The interval is the gap between one reading's end and the next reading.
    m_readTimer->setInterval(m_choices.pauseSeconds * 1000);
    readNext();
}

void Mp3Export::readNext()
{
    m_readTimer->stop();
    // Also runs from the timer; does nothing while a reading is spoken, after the last one, or
    // once the state has left Recording.
    if (m_state != State::Recording || m_speaking || m_sequence->atEnd())
        return;
    m_current = m_sequence->next();
    // The lyric time is the recorder's position when the reading is requested.
    addLyric(m_recorder->position(), m_current.sentence);
    m_voices->speak(m_current.speakerA, m_choices.utterance(m_scenes.at(m_scene).sentences.at(m_current.sentence)));
    // lines() holds the four header lines from StartLyrics plus one per reading so far, so size −
    // 4 counts the readings started.
    reportProgress(static_cast<int>(m_lyrics.lines().size() - 4) * 100 / std::max(1, m_sequence->count()));
}

void Mp3Export::requestStarted()
{
    // Stopping the voices on a cancel completes their requests: not a reading's end.
    if (m_state != State::Recording || m_cancelled)
        return;
    // The reading has begun; the pause timer must not start the next one meanwhile.
    m_readTimer->stop();
    m_speaking = true;
}

void Mp3Export::requestCompleted()
{
    if (m_state != State::Recording || m_cancelled)
        return;
    m_speaking = false;
    // After the last reading the recording stops; its deactivated signal leads to encode.
    if (m_current.last) {
        m_sceneMs = m_recorder->position();
        m_recorder->stop();
    } else {
        m_readTimer->start();
    }
}

void Mp3Export::recordingStopped()
{
    if (m_state == State::Recording && !m_cancelled)
        encode();
}

void Mp3Export::encode()
{
    m_state = State::Encoding;
    emit encodingStarted();
    // The coder runs on this thread and lets events run after each chunk, so cancel can reach it
    // through m_coder during EncodeFiles.
    TLameCoder coder;
    coder.settings = m_choices.encoderSettings();
    coder.setInputFiles({m_files->wave});
    connect(&coder, &TLameCoder::progress, this, [this](int percent) { reportProgress(percent); });
    bool done = false;
    connect(&coder, &TLameCoder::endProcess, this, [&done] { done = true; });
    m_coder = &coder;
    try {
        coder.EncodeFiles();
    } catch (const ELameError& e) {
        m_coder = nullptr;
        fail(tx(Text::ExportFailed).arg(QString::fromUtf8(e.what())));
        return;
    }
    m_coder = nullptr;
    // done is set only by endProcess, which EncodeFiles skips when cancelled.
    if (!done || m_cancelled) {
        m_files->removeAll();
        end(Outcome::Cancelled, {});
        return;
    }
    // The recorded wave is deleted once the MP3 exists.
    QFile::remove(m_files->wave);
    dropRecorder();
    finishScene();
}

// ---- Common ends. ----

void Mp3Export::finishScene()
{
    WriteTags();
    // Tags go into the work file before publish; a failed publish removes the scene's files
    // through fail.
    if (!m_files->publish()) {
        fail(tx(Text::ExportFailed).arg(QDir::toNativeSeparators(m_files->mp3)));
        return;
    }
    // Totals and the list of written files grow only for published scenes.
    m_audioMs += m_sceneMs;
    m_written << m_files->mp3;
    QString lyricsFile;
    if (m_choices.lyrics) {
        if (!m_lyrics.save(m_files->lyrics, m_choices.lyricEncoding)) {
            // The MP3 is complete and stays; only the lyrics are missing.
            end(Outcome::Failed, tx(Text::ExportLyricsFailed).arg(QDir::toNativeSeparators(m_files->lyrics)));
            return;
        }
        lyricsFile = m_files->lyrics;
        m_written << lyricsFile;
    }
    trace::write(kTraceSource, QStringLiteral("done"), m_files->mp3);
    emit sceneFinished(m_files->mp3, lyricsFile);
    m_files.reset();
    if (++m_scene < m_scenes.size()) {
        startScene();
        return;
    }
    end(Outcome::Done, {});
}

void Mp3Export::WriteTags()
{
    const ExportScene& scene = m_scenes.at(m_scene);
    const QString title = scene.titleText();
    const QString& mp3 = m_files->work;
    // Nothing to tag when the work file was never written.
    if (!QFileInfo::exists(mp3))
        return;
    TID3v1 v1;
    if (v1.ReadTag(mp3)) {
        // The whole title goes into ID3v1 only when its tag bytes fit in 30; otherwise its two
        // parts take title and artist, and the artist text moves to album.
        if (TID3v1::byteLength(title) <= TID3v1::kTextBytes) {
            v1.setTitle(title);
            v1.setArtist(tx(Text::ExportArtist));
            v1.setAlbum(tx(Text::ExportAlbum));
        } else {
            v1.setTitle(scene.smallTitle);
            v1.setArtist(scene.bigTitle);
            v1.setAlbum(tx(Text::ExportArtist));
        }
        v1.setComment(tx(Text::ExportComment));
        v1.WriteTag(mp3);
    }
    TID3v2 v2;
    if (v2.ReadTag(mp3)) {
        v2.setTitle(title);
        v2.setArtist(tx(Text::ExportArtist));
        v2.setAlbum(tx(Text::ExportAlbum));
        v2.setComment(tx(Text::ExportComment));
        v2.WriteTag(mp3);
    }
}

void Mp3Export::cancel()
{
    if (!m_running || m_cancelled)
        return;
    m_cancelled = true;
    trace::write(kTraceSource, QStringLiteral("cancel"));
    stopSound();
    // Encoding and Rendering clean up at their next check point; the other states have none, so
    // cleanup happens here.
    switch (m_state) {
    case State::Encoding:
        // The encoder ends after its chunk and the export cleans up there.
        m_coder->CancelEncoding();
        return;
    case State::Rendering:
        return; // likewise, after the reading in progress
    case State::Recording:
    case State::Idle:
        dropRecorder();
        if (m_files)
            m_files->removeAll();
        end(Outcome::Cancelled, {});
        return;
    }
}

void Mp3Export::stopSound()
{
    m_readTimer->stop();
    // Only the real-time path speaks through the voices.
    if (m_voices && m_state == State::Recording)
        m_voices->stopAll();
    if (m_recorder && m_recorder->isActive())
        m_recorder->stop();
}

void Mp3Export::dropRecorder()
{
    // Its own events may have brought us here.
    if (m_recorder)
        m_recorder.release()->deleteLater();
}

void Mp3Export::fail(const QString& message)
{
    stopSound();
    dropRecorder();
    if (m_files)
        m_files->removeAll();
    end(Outcome::Failed, message);
}

void Mp3Export::end(Outcome outcome, const QString& message)
{
    // Every outcome passes here, leaving the export idle and ready for another start.
    m_state = State::Idle;
    m_running = false;
    m_speaking = false;
    m_files.reset();
    if (outcome == Outcome::Done)
        emit progress(100);
    emit finished(outcome, message);
}

void Mp3Export::reportProgress(int scenePercent)
{
    const int n = std::max<int>(1, static_cast<int>(m_scenes.size()));
    // Overall percent: with m_scene 1 of 4 scenes at 50 percent, (100 + 50) / 4 = 37.
    emit progress((m_scene * 100 + std::clamp(scenePercent, 0, 100)) / n);
}

// ---- Voices of the speech engine. ----

EngineVoices::EngineVoices(const ExportChoices& choices, QObject* parent)
    : QObject(parent)
    , m_voiceA(choices.voiceA)
    , m_voiceB(choices.voiceB)
{
}

void EngineVoices::speak(bool speakerA, const QString& utterance)
{
    // stopAll clears m_utterance first, so the old utterance's finished signal is not taken as
    // this reading's completion.
    stopAll();
    audio::Utterance* u = audio::speechEngine().speak(utterance, speakerA ? m_voiceA : m_voiceB, this);
    m_utterance = u;
    connect(u, &audio::Utterance::started, this, [this] {
        if (listener)
            listener->requestStarted();
    });
    connect(u, &audio::Utterance::finished, this, [this, u] {
        // Every finished utterance is deleted later; only the current one reports completion.
        u->deleteLater();
        if (listener && m_utterance == u)
            listener->requestCompleted();
    });
}

void EngineVoices::stopAll()
{
    if (audio::Utterance* u = m_utterance) {
        m_utterance = nullptr;
        u->stop();
    }
}

} // namespace talvora::mp3
