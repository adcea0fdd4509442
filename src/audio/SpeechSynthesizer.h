#pragma once
// Japanese speech synthesis: the spoken text of each piece is read into katakana (KanaReader),
// then espeak-ng speaks it. espeak-ng is not reentrant, so one thread of its own runs every
// synthesis in request order; the audio (44.1 kHz stereo) and the word marks flow into a
// stream that the utterance in the mix reads while it is still being written.
#include "audio/SpeechTags.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace talvora::audio {

// A word reaches the listener at `frame` of the stream; position and length are characters of
// the balloon text.
struct WordMark {
    qint64 frame = 0;
    int position = 0;
    int length = 0;
};

class SpeechStream {
public:
    // Reader side.
    qint64 available() const;
    bool isDone() const;
    // Adds frames [from, from + frames) into `mix`; they must be available.
    void addTo(float* mix, qint64 from, int frames) const;
    // Marks at frames before `frame`, from index `next` on; advances `next`.
    std::vector<WordMark> marksBefore(qint64 frame, size_t& next) const;
    void waitUntilDone() const;
    void cancel() { m_cancelled = true; }
    bool isCancelled() const { return m_cancelled; }
    // The whole audio, once done.
    std::vector<float> frames() const;

    // Writer side (the synthesis thread).
    void append(const std::vector<float>& frames);
    void addMarks(const std::vector<WordMark>& marks);
    void finish();

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_doneChanged;
    std::vector<float> m_frames;
    std::vector<WordMark> m_marks;
    bool m_done = false;
    std::atomic<bool> m_cancelled = false;
};

class SpeechSynthesizer {
public:
    static SpeechSynthesizer& instance();
    ~SpeechSynthesizer();

    // Queues `text` for synthesis with the espeak-ng voice `voice`; returns at once.
    std::shared_ptr<SpeechStream> synthesize(SpeechText text, QString voice);

private:
    SpeechSynthesizer();
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The espeak-ng voice of a speech engine mode id (the male voice for an unknown id).
QString voiceForMode(const QString& modeId);

// Speaks `taggedText` with the voice of `modeId` and waits for the whole audio: for tools that
// write speech to a file.
struct RenderedSpeech {
    std::vector<float> frames; // 44.1 kHz stereo, interleaved
    std::vector<WordMark> marks;
    QString balloon;
};
RenderedSpeech renderSpeech(const QString& taggedText, const QString& modeId);

} // namespace talvora::audio
